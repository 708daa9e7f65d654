// The texture, audio and video tabs: their layout on narrow overlays and the mobile idiom, when their lists
// fill, and what the texture tab's memory button changes.
#include "debug/DebugTab_Audio.h"
#include "debug/DebugTab_Texture.h"
#include "debug/DebugTab_Video.h"

#include <memory>

#include "debug/SoundReport.h"
#include "debug/TextureReport.h"
#include "tests/debug/DebugTabFixture.h"
#include "tests/text/TestFont.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "ui/Texture.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/ListBox.h"
#include "ui/widgets/ScrollArea.h"

namespace tarn::test
{
namespace
{

// An object of the engine's video object class.
class VideoStandIn : public lumenui::Object
{
public:
    using Object::Object;
    stratum::String getClassName() const override { return "tarn.VideoObject"; }
};

// The rows are written in a stand-in for the overlay's font "debug".
class ListTabsTest : public DebugTabFixture
{
protected:
    void SetUp() override
    {
        scrib::init();
        auto* font = new TestFont("debug");
        font->addAscii();
        scrib::mainRenderer->registerFont(font, true);
        DebugTabFixture::SetUp();
    }

    void TearDown() override
    {
        DebugTabFixture::TearDown();
        scrib::destroy();
    }

    harray<stratum::String> rows(const char* listBox)
    {
        return find<uiextras::ListBox>(listBox)->getItemTexts();
    }

    static stratum::String rectOf(lumenui::Object* object)
    {
        const planar::Rectangle r = object->getRect();
        return stratum::format("%g %g %g %g", r.x, r.y, r.w, r.h);
    }

    stratum::String text(const char* label) { return find<lumenui::Label>(label)->getText(); }

    // The UI's script asks for the idiom; the answer is read again after the next drawn frame.
    void useIdiom(const char* idiom)
    {
        run(stratum::String("function ui.getUIIdiomOverride() return '") + idiom + "' end");
        ui->draw();
    }

    void addVideoObject(const char* name)
    {
        auto* object = new VideoStandIn(name);
        ui->getChapter()->registerObjects(object);
        ui->getRootObject()->addChild(object);
    }
};

TEST_F(ListTabsTest, TheTextureColumnsScrollSidewaysBelow800Units)
{
    struct Case
    {
        float overlayWidth;
        bool scrolls;
        float contentWidth;
    };
    const Case cases[] = {{700.0f, true, 800.0f}, {799.0f, true, 800.0f}, {800.0f, false, 800.0f},
                          {1200.0f, false, 1200.0f}};
    for (const Case& c : cases)
    {
        makeOverlay(c.overlayWidth, 600.0f);
        DebugTab_Texture tab;
        show(tab);
        lumenui::Object* area = ui->getChapter()->tryGetObject("debugui_texture_scrollarea");
        lumenui::Object* bar = ui->getChapter()->tryGetObject("debugui_texture_scrollbar");
        EXPECT_EQ(area != nullptr, c.scrolls) << c.overlayWidth;
        EXPECT_EQ(bar != nullptr, c.scrolls) << c.overlayWidth;
        if (c.scrolls)
        {
            // The root is 550 high: the area leaves room for the 5-unit bar along its bottom.
            EXPECT_EQ(rectOf(area), "0 0 800 543");
            EXPECT_TRUE(dynamic_cast<lumenui::ScrollArea*>(area)->isAllowDrag());
            EXPECT_EQ(rectOf(bar), stratum::format("2 543 %g 5", c.overlayWidth - 4.0f));
        }
        const float third = c.contentWidth / 3.0f;
        EXPECT_FLOAT_EQ(find<lumenui::Object>("debugui_textures_bg")->getWidth(), third - 5.0f) << c.overlayWidth;
        EXPECT_FLOAT_EQ(find<lumenui::Object>("debugui_textures_stats")->getX(), 2.0f * third) << c.overlayWidth;
    }
}

// A sideways bar whose name the UI dataset already holds is refused: building fails, the object that holds the
// name stays, and the refused bar is deleted (the sanitizer build reports it as a leak otherwise).
TEST_F(ListTabsTest, TheTextureBarWhoseNameIsTakenIsRefusedAndDeleted)
{
    makeOverlay(600.0f, 600.0f);
    auto* existing = new lumenui::Object("debugui_texture_scrollbar");
    ui->getChapter()->registerObjects(existing);
    DebugTab_Texture tab;
    EXPECT_THROW(show(tab), stratum::_Exception);
    EXPECT_EQ(find<lumenui::Object>("debugui_texture_scrollbar"), existing);
}

TEST_F(ListTabsTest, AudioAndVideoContentIsTwiceAsWideOnTheMobileIdiom)
{
    struct Case
    {
        std::unique_ptr<DebugTab> tab;
        const char* scrollArea;
    };
    Case cases[] = {{std::make_unique<DebugTab_Audio>(), "debugui_audio_scrollarea"},
                    {std::make_unique<DebugTab_Video>(), "debugui_video_scrollarea"}};
    for (Case& c : cases)
    {
        useIdiom("pc");
        makeOverlay(900.0f, 700.0f);
        show(*c.tab);
        EXPECT_EQ(ui->getChapter()->tryGetObject(c.scrollArea), nullptr) << c.scrollArea;

        useIdiom("mobile");
        makeOverlay(900.0f, 700.0f);
        show(*c.tab);
        auto* area = find<lumenui::ScrollArea>(c.scrollArea);
        EXPECT_EQ(rectOf(area), "0 0 1800 650");
        EXPECT_TRUE(area->isAllowDrag());
    }
}

TEST_F(ListTabsTest, TheTextureTabFillsAtOnceAndLosesUnloadedTexturesAfterTheMemoryWarning)
{
    lumenui::textureIdleUnloadTime = 0.0f;
    lumen::Texture* platform = renderer.renderSystem->newTexture(false);
    ASSERT_TRUE(platform->create(512, 512, lumen::Color::White, lumen::Image::FORMAT_RGBA));
    auto* idle = new lumenui::Texture("images/idle.png", platform, true);
    ui->getChapter()->registerTexture(idle);
    idle->update(5.0f);

    DebugTab_Texture tab;
    show(tab);
    const harray<stratum::String> before = rows("debugui_textures_listbox");
    EXPECT_TRUE(before.contains("ui/idle.png (5 / 0 s) (1.0 MB)"));
    EXPECT_EQ(before, TextureReport::collect().rows);
    EXPECT_TRUE(text("debugui_textures_stats").contains("Count: [c:FFCC00]" + stratum::String(before.size())));

    click("debugui_textures_memory_btn");
    EXPECT_TRUE(logged("Low memory warning received"));
    tab.update(0.0f);
    EXPECT_FALSE(rows("debugui_textures_listbox").contains("ui/idle.png (5 / 0 s) (1.0 MB)"));
    EXPECT_EQ(rows("debugui_textures_listbox").size(), before.size() - 1);
}

TEST_F(ListTabsTest, TheAudioTabFillsOnTheFirstUpdate)
{
    DebugTab_Audio tab;
    show(tab);
    EXPECT_EQ(text("debugui_audio_stats"), "");
    tab.update(0.0f);
    EXPECT_EQ(text("debugui_audio_stats"), SoundReport::collect().formatStats());
    EXPECT_EQ(text("debugui_audio_stats"), "RAM usage: [c:FFCC00]0.0 MB[/c]\nCount: [c:FFCC00]0[/c]\n");
}

TEST_F(ListTabsTest, TheVideoTabRefreshesTenTimesASecondOfScaledTime)
{
    addVideoObject("first");
    DebugTab_Video tab;
    show(tab);
    EXPECT_EQ(rows("debugui_video_listbox").size(), 1) << "build fills the list at once";
    EXPECT_FLOAT_EQ(tab.getRefreshTimer(), 0.1f);

    addVideoObject("second");
    tab.update(0.06f);
    EXPECT_EQ(rows("debugui_video_listbox").size(), 1);
    tab.update(0.06f);
    EXPECT_EQ(rows("debugui_video_listbox").size(), 2);
    EXPECT_EQ(text("debugui_video_stats"), "RAM usage: [c:FFCC00]0.0 MB[/c]\nCount: [c:FFCC00]2[/c]\n");
    // A long frame refreshes once and the next refresh is a full period away.
    tab.update(1.0f);
    EXPECT_FLOAT_EQ(tab.getRefreshTimer(), 0.1f);
}

} // namespace
} // namespace tarn::test

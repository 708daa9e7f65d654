// The texture tab's report: textures grouped by owner and sorted by size, the load queue, textures decoded but
// not yet uploaded, idle times, and the RAM figure's colour.
#include "debug/TextureReport.h"

#include <filesystem>
#include <memory>

#include "platform/Texture.h"
#include "platform/TextureAsync.h"
#include "tests/TestPaths.h"
#include "tests/debug/DebugTabFixture.h"
#include "tests/platform/HeldTexture.h"
#include "text/Font.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "ui/Texture.h"

namespace tarn::test
{
namespace
{

// A font whose glyph textures the test makes.
class TextureFont : public scrib::Font
{
public:
    // Wraps each texture in a container of its own, in the order given; that order is the number
    // the report shows, as in "Sans texture 3".
    TextureFont(const stratum::String& name, const harray<lumen::Texture*>& textures) : scrib::Font(name)
    {
        for (lumen::Texture* texture : textures)
        {
            auto* container = new scrib::TextureContainer();
            container->texture = texture;
            textureContainers.add(container);
        }
    }
};

// Gives each test its own text renderer and helpers that place a texture with one of the report's
// owners: a UI chapter, a font, or none. The owner decides a row's prefix and colour, and whether
// a waiting texture is listed as queued.
class TextureReportTest : public DebugTabFixture
{
protected:
    void SetUp() override
    {
        DebugTabFixture::SetUp();
        savedRenderer = scrib::mainRenderer;
        text = std::make_unique<scrib::Renderer>();
        scrib::mainRenderer = text.get();
        savedIdleUnloadTime = lumenui::textureIdleUnloadTime;
    }

    // Puts the global renderer pointer back before the test's renderer is destroyed, so it never
    // points at a dead object. The loose textures go before the base TearDown, while the render
    // system that made them is still set up.
    void TearDown() override
    {
        scrib::mainRenderer = savedRenderer;
        text.reset();
        lumenui::textureIdleUnloadTime = savedIdleUnloadTime;
        for (lumen::Texture* texture : looseTextures)
        {
            texture->unload();
            delete texture;
        }
        DebugTabFixture::TearDown();
    }

    // A loaded RGBA texture from no file: width × height × 4 bytes on the device.
    lumen::Texture* solid(int width, int height)
    {
        lumen::Texture* texture = renderer.renderSystem->newTexture(false);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(texture->create(width, height, lumen::Color::White, lumen::Image::FORMAT_RGBA));
        return texture;
    }

    // A texture no owner holds; the test deletes it.
    lumen::Texture* loose(lumen::Texture* texture)
    {
        // TearDown unloads and deletes what is listed here, so a texture handed to a font or to
        // addToUI must not be passed in as well.
        looseTextures.push_back(texture);
        return texture;
    }

    // Registers the texture with the current chapter, which makes it a "ui/" row. The report shows
    // just the last part of the requested name: "images/menu/back.png" becomes "ui/back.png". The
    // result is returned so that a test can advance its idle time.
    lumenui::Texture* addToUI(const stratum::String& requestedName, lumen::Texture* texture, bool managed = false)
    {
        auto* uiTexture = new lumenui::Texture(requestedName, texture, managed);
        ui->getChapter()->registerTexture(uiTexture);
        return uiTexture;
    }

    // Copies one small PNG into the game folder under the given name, so async loads have a real
    // file to decode. Use a new name each time: copy_file without options fails if the target
    // exists.
    stratum::String picture(const std::string& name)
    {
        std::filesystem::copy_file(std::filesystem::path(testpaths::data) / "pngsuite" / "basn6a08.png",
                                   game.path(name));
        return game.path(name).c_str();
    }

    std::unique_ptr<scrib::Renderer> text;
    std::vector<lumen::Texture*> looseTextures;
    scrib::Renderer* savedRenderer = nullptr;
    float savedIdleUnloadTime = 0.0f;
};

TEST_F(TextureReportTest, ListsEveryOwnersTexturesLargestFirst)
{
    // Four bytes per pixel: 1024 × 512 × 4 is exactly 2 MB, and each 128 × 128 texture below is
    // 0.0625 MB, printed as 0.1.
    addToUI("images/menu/back.png", solid(1024, 512));
    // A font with a single texture is listed by its name alone; the "texture n" suffix appears
    // when there are several.
    text->registerFont(new TextureFont("Mono", {solid(512, 512)}), false);
    // Three textures of one font, equal in size: the later one is listed first.
    text->registerFont(new TextureFont("Sans", {solid(128, 128), solid(128, 128), solid(128, 128)}), false);
    loose(solid(512, 256));

    const TextureReport report = TextureReport::collect();
    const harray<stratum::String> expected = {
        "ui/back.png (2.0 MB)",
        "[c:00FFFF]scrib/Mono[/c] (1.0 MB)",
        "[c:AFAFAF]lumen/userTexture[/c] (0.5 MB)",
        "[c:00FFFF]scrib/Sans texture 3[/c] (0.1 MB)",
        "[c:00FFFF]scrib/Sans texture 2[/c] (0.1 MB)",
        "[c:00FFFF]scrib/Sans texture 1[/c] (0.1 MB)",
    };
    EXPECT_EQ(report.rows, expected);
    EXPECT_EQ(report.queued.size(), 0);
    // The 0.1875 is the three small font textures together. The sum is 3.6875 MB, shown as 3.7,
    // and it is the same for RAM and VRAM because every texture here is on the device.
    const float bytes = (2.0f + 1.0f + 0.5f + 0.1875f) * 1048576.0f;
    EXPECT_FLOAT_EQ(report.ramUsage, bytes);
    EXPECT_FLOAT_EQ(report.vram, bytes);
    int blink = 0;
    EXPECT_EQ(report.formatStats(blink), "RAM usage: [c:00FF00FF]3.7 MB[/c]\n"
                                         "RAM budget: [c:FFCC00]128.0 MB[/c]\n"
                                         "VRAM: [c:FFCC00]3.7 MB[/c]\n"
                                         "Count: [c:FFCC00]6[/c]\n");
}

TEST_F(TextureReportTest, ManagedDatasetTexturesShowHowLongTheyWereIdle)
{
    struct Case
    {
        const char* name;
        // Only managed textures show an idle time: "fixed.png" is as idle as "long.png" but gets
        // no bracket. The seconds are cut, not rounded, so 12.7 shows as 12.
        bool managed;
        float idle;
        const char* row;
    };
    const Case cases[] = {
        {"long.png", true, 12.7f, "ui/long.png (12 / 30 s) (0.2 MB)"},
        {"short.png", true, 0.5f, "ui/short.png (0.2 MB)"},
        {"fixed.png", false, 12.7f, "ui/fixed.png (0.2 MB)"},
    };
    // This is the 30 in "(12 / 30 s)". It is a global, which TearDown restores.
    lumenui::textureIdleUnloadTime = 30.0f;
    for (const Case& c : cases)
    {
        addToUI(stratum::String("images/") + c.name, solid(256, 256), c.managed)->update(c.idle);
    }
    const harray<stratum::String> rows = TextureReport::collect().rows;
    for (const Case& c : cases)
    {
        // All three textures have the same size, so the test looks for each row and leaves their
        // order open.
        EXPECT_TRUE(rows.contains(c.row)) << c.row;
    }
}

TEST_F(TextureReportTest, OnlyDatasetTexturesAppearInTheLoadQueue)
{
    // The loader stays busy with a texture whose lock the test holds, so the textures queued after it wait.
    lumen_test::HeldTexture* blocker = lumen_test::HeldTexture::createUnknown(picture("blocker.png"));
    ASSERT_NE(blocker, nullptr);
    // The lock must be taken before the texture is queued, or the loader could finish it and move
    // on to the next ones.
    blocker->textureMutex().lock();
    ASSERT_TRUE(lumen::TextureAsync::queueLoad(blocker));
    addToUI("images/waiting.png",
            renderer.renderSystem->createTexture(false, picture("waiting.png"), lumen::Texture::LOAD_ASYNC));
    // Waits in the same queue as "waiting.png" but belongs to no chapter, so the report must leave
    // it out.
    loose(renderer.renderSystem->createTexture(false, picture("other.png"), lumen::Texture::LOAD_ASYNC));

    const TextureReport report = TextureReport::collect();
    // Unlock only after the report is collected, while the queue is still full, and before the
    // wait, which could not finish with the loader stuck on this lock. The blocker is destroyed
    // last, when the loader no longer uses it.
    blocker->textureMutex().unlock();
    lumen::RenderSystem::waitForAsyncTextures(10.0f);
    lumen_test::HeldTexture::destroyUnknown(blocker);

    EXPECT_EQ(report.queued, harray<stratum::String>{"ui/waiting.png"});
    EXPECT_EQ(report.rows.size(), 0);
}

TEST_F(TextureReportTest, ADecodedTextureWaitingForUploadCountsAsRamOnly)
{
    lumen::Texture* texture = loose(
        renderer.renderSystem->createTexture(false, picture("decoded.png"), lumen::Texture::LOAD_ASYNC_ON_DEMAND));
    ASSERT_NE(texture, nullptr);
    lumen::RenderSystem::waitForAsyncTextures(10.0f);
    // The wait lets the loader finish decoding; the update then has to leave the texture decoded
    // but not uploaded, which the next line makes sure of.
    lumen::TextureAsync::update();
    ASSERT_TRUE(texture->isLoadedAsync());
    // A texture on the device for contrast: at 1 MB it sorts first, which puts the decoded one in
    // row 1, and it alone makes up the VRAM figure.
    loose(solid(512, 512));

    const TextureReport report = TextureReport::collect();
    ASSERT_EQ(report.rows.size(), 2);
    EXPECT_EQ(report.rows[1], "[c:AFAFAF]lumen/" + texture->getFilename() + "[/c] (RAM) (0.0 MB)");
    EXPECT_FLOAT_EQ(report.vram, 1048576.0f);
    EXPECT_FLOAT_EQ(report.ramUsage, 1048576.0f + static_cast<float>(texture->getCurrentAsyncRamSize()));
}

TEST_F(TextureReportTest, TheRamFigureTurnsFromGreenToRedAndBlinksOverTheBudget)
{
    struct Case
    {
        float megabytes;
        lumen::Color color;
    };
    // Green holds up to 85 MB of the 128 MB budget. Then red rises (115 at 96 MB) until the colour
    // is yellow, and after that green falls: 239 at 110 MB, 127 at 118.4 MB and 0 at the budget
    // itself.
    const Case cases[] = {
        {0.0f, lumen::Color(0, 255, 0, 255)},     {85.0f, lumen::Color(0, 255, 0, 255)},
        {96.0f, lumen::Color(115, 255, 0, 255)},  {110.0f, lumen::Color(255, 239, 0, 255)},
        {118.4f, lumen::Color(255, 127, 0, 255)}, {128.0f, lumen::Color(255, 0, 0, 255)},
    };
    int blink = 0;
    for (const Case& c : cases)
    {
        EXPECT_EQ(TextureReport::ramColor(c.megabytes * 1048576.0f, blink).hex(), c.color.hex()) << c.megabytes;
    }
    EXPECT_EQ(blink, 0) << "up to the budget nothing blinks";

    harray<stratum::String> over;
    // Over the budget each call moves the caller's counter on by one, and the counter picks the
    // colour. The indexes below are one less than the call number: over[9] is the tenth call and
    // the first yellow one.
    for (int i = 0; i < 21; ++i)
    {
        over.add(TextureReport::ramColor(129.0f * 1048576.0f, blink).hex());
    }
    EXPECT_EQ(blink, 21);
    // Red for the first nine calls, yellow for the next ten, then red again.
    EXPECT_EQ(over[0], "FF0000FF");
    EXPECT_EQ(over[8], "FF0000FF");
    EXPECT_EQ(over[9], "FFFF00FF");
    EXPECT_EQ(over[18], "FFFF00FF");
    EXPECT_EQ(over[19], "FF0000FF");
}

} // namespace
} // namespace tarn::test

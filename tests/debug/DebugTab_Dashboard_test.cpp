// The dashboard tab: memory sampling with and without the overlay, the graph's scale and lines, the state
// toggles and the Lua time line.
#include "debug/DebugTab_Dashboard.h"

#include <cmath>
#include <memory>

#include "engine/Session.h"
#include "engine/objects/LineObject.h"
#include "platform/Texture.h"
#include "tests/debug/DebugTabFixture.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/TextImageButton.h"

namespace tarn::test
{
namespace
{

// The series are set directly to draw a chosen history.
class HistoryDashboard : public DebugTab_Dashboard
{
public:
    void setTotals(const harray<float>& values)
    {
        totalSamples = values;
        textureSamples = harray<float>(values.size(), 0.0f);
        videoSamples = harray<float>(values.size(), 0.0f);
        audioSamples = harray<float>(values.size(), 0.0f);
    }
};

class DashboardTest : public DebugTabFixture
{
protected:
    // A loaded 512 x 512 RGBA texture: exactly one megabyte.
    void addMegabyteTexture()
    {
        texture.reset(renderer.renderSystem->newTexture(false));
        ASSERT_TRUE(texture->create(512, 512, lumen::Color::White, lumen::Image::FORMAT_RGBA));
    }

    void TearDown() override
    {
        if (texture != nullptr)
        {
            texture->unload();
            texture.reset();
        }
        DebugTabFixture::TearDown();
    }

    // Images of the UI chapter go by their full names.
    stratum::String uiImage(const char* name) { return ui->getChapter()->getName() + "." + name; }

    unsigned int native(const lumen::Color& color) { return renderer.renderSystem->getNativeColorUInt(color); }

    // The horizontal lines of one colour in the line list, by their y.
    harray<float> horizontalLines(LineObject* graph, const lumen::Color& color)
    {
        harray<float> ys;
        const harray<lumen::ColoredVertex>& v = graph->getVertices();
        for (int i = 0; i + 1 < v.size(); i += 2)
        {
            if (v[i].color == native(color) && v[i + 1].color == native(color) && v[i].y == v[i + 1].y &&
                v[i].x != v[i + 1].x)
            {
                ys.add(v[i].y);
            }
        }
        return ys;
    }

    std::unique_ptr<lumen::Texture> texture;
};

const lumen::Color GREY(127, 127, 127, 255);
const lumen::Color GREEN(0, 255, 0, 255);

TEST_F(DashboardTest, SamplesWhileTheOverlayIsClosedSoTheGraphHasHistoryWhenShown)
{
    DebugTab_Dashboard dashboard;
    addMegabyteTexture();
    // A minute of quarter-second frames: every frame after the first passes the interval.
    for (int frame = 0; frame <= 240; ++frame)
    {
        dashboard.updateInactive(0.25f);
    }
    EXPECT_EQ(dashboard.getSampleCount(), 240);
    EXPECT_EQ(dashboard.getTotalSamples().size(), 241);

    show(dashboard);
    auto* graph = find<LineObject>("debugui_dashboard_graph_bg");
    // The fill has two vertices per sample: the history of that minute, plus the sample build takes.
    EXPECT_EQ(graph->getVertices().size(), 2 * 242);
}

// A graph line whose name the UI dataset already holds is refused: building fails, the object that holds the name
// stays, and the refused line is deleted (the sanitizer build reports it as a leak otherwise).
TEST_F(DashboardTest, GraphLineWhoseNameIsTakenIsRefusedAndDeleted)
{
    for (const char* taken : {"debugui_dashboard_graph_bg", "debugui_dashboard_graph"})
    {
        SCOPED_TRACE(taken);
        makeOverlay(900.0f, 700.0f);
        auto* existing = new lumenui::Object(taken);
        ui->getChapter()->registerObjects(existing);
        DebugTab_Dashboard dashboard;
        EXPECT_THROW(show(dashboard), stratum::_Exception);
        EXPECT_EQ(ui->getChapter()->tryGetObject(taken), existing);
        ui->getChapter()->destroyObjects(existing);
    }
}

TEST_F(DashboardTest, TakesOneSamplePerFrameAndCarriesTheRestOver)
{
    struct Case
    {
        harray<float> frames;
        int samples;
    };
    const Case cases[] = {
        {{0.25f}, 0},                  // the interval must be passed, not met
        {{0.3f}, 1},                   //
        {{0.6f}, 1},                   // a long frame still takes one
        {{0.6f, 0.0f}, 2},             // its remainder gives the next frame one
        {{0.6f, 0.0f, 0.0f}, 2},       // and is then used up
        {{1.2f, 0.0f, 0.0f, 0.0f}, 4}, //
    };
    for (const Case& c : cases)
    {
        DebugTab_Dashboard dashboard;
        for (float frame : c.frames)
        {
            dashboard.updateInactive(frame);
        }
        EXPECT_EQ(dashboard.getSampleCount(), c.samples) << c.frames.size() << " frames from " << c.frames[0];
    }
}

TEST_F(DashboardTest, KeepsTheLast256SamplesOfTheMemoryReport)
{
    DebugTab_Dashboard dashboard;
    addMegabyteTexture();
    for (int i = 0; i < 300; ++i)
    {
        dashboard.takeMemorySample();
    }
    EXPECT_EQ(dashboard.getSampleCount(), 300);
    for (const harray<float>* series : {&dashboard.getTotalSamples(), &dashboard.getTextureSamples(),
                                        &dashboard.getVideoSamples(), &dashboard.getAudioSamples()})
    {
        EXPECT_EQ(series->size(), 256);
    }
    // The initial zero is gone with the oldest samples; the texture counts in the textures and the total.
    EXPECT_FLOAT_EQ(dashboard.getTotalSamples().first(), dashboard.getTotalSamples().back());
    EXPECT_GE(dashboard.getTextureSamples().back(), 1.0f);
    EXPECT_FLOAT_EQ(dashboard.getVideoSamples().back(), 0.0f);
    EXPECT_FLOAT_EQ(dashboard.getTotalSamples().back(), dashboard.getTextureSamples().back() +
                                                            dashboard.getAudioSamples().back());
}

TEST_F(DashboardTest, AFlatHistoryIsScaledToAQuarterAboveItsMean)
{
    HistoryDashboard dashboard;
    show(dashboard);
    dashboard.setTotals(harray<float>(256, 40.0f));
    dashboard.redrawMemoryGraph();
    auto* graph = find<LineObject>("debugui_dashboard_graph");
    const float w = graph->getWidth();
    const float h = graph->getHeight();
    // 50 MB on top: the grey lines lie on the bottom and the top edge.
    const harray<float> grid = horizontalLines(graph, GREY);
    ASSERT_EQ(grid.size(), 2);
    EXPECT_FLOAT_EQ(grid[0], h / 2.0f);
    EXPECT_NEAR(grid[1], -h / 2.0f, 1e-3f);
    // The total runs flat at 40 of 50 MB across the whole width, newest on the right edge.
    const harray<float> total = horizontalLines(graph, GREEN);
    ASSERT_EQ(total.size(), 255);
    EXPECT_NEAR(total[0], h / 2.0f - 0.8f * h, 1e-3f);
    const harray<lumen::ColoredVertex>& v = graph->getVertices();
    float right = -w;
    float left = w;
    for (const lumen::ColoredVertex& vertex : v)
    {
        if (vertex.color == native(GREEN))
        {
            right = std::max(right, vertex.x);
            left = std::min(left, vertex.x);
        }
    }
    EXPECT_NEAR(right, w / 2.0f, 1e-3f);
    EXPECT_NEAR(left, -w / 2.0f, 1e-3f);
}

TEST_F(DashboardTest, APeakAboveTheMeanSetsTheScale)
{
    HistoryDashboard dashboard;
    show(dashboard);
    harray<float> totals(10, 10.0f);
    totals.add(60.0f);
    dashboard.setTotals(totals);
    dashboard.redrawMemoryGraph();
    auto* graph = find<LineObject>("debugui_dashboard_graph");
    auto* fill = find<LineObject>("debugui_dashboard_graph_bg");
    const float w = graph->getWidth();
    const float h = graph->getHeight();
    // The newest sample comes first in the fill: the peak on the top edge at the right, then the bottom below it.
    const harray<lumen::ColoredVertex>& strip = fill->getVertices();
    ASSERT_EQ(strip.size(), 22);
    EXPECT_NEAR(strip[0].x, w / 2.0f, 1e-3f);
    EXPECT_NEAR(strip[0].y, -h / 2.0f, 1e-3f);
    EXPECT_NEAR(strip[1].y, h / 2.0f, 1e-3f);
    EXPECT_NEAR(strip[2].y, h / 2.0f - h / 6.0f, 1e-3f);
    // One grey line per 50 MB from the bottom: at 0 and at 50 of 60 MB.
    EXPECT_EQ(horizontalLines(graph, GREY).size(), 2);
}

TEST_F(DashboardTest, GraphsWithoutScaleOrHeightStayFinite)
{
    struct Case
    {
        float overlayHeight;
        float total;
    };
    // All zeros have no scale; an overlay 244 high leaves the graph 0 high.
    const Case cases[] = {{700.0f, 0.0f}, {244.0f, 30.0f}, {244.0f, 0.0f}};
    for (const Case& c : cases)
    {
        makeOverlay(900.0f, c.overlayHeight);
        HistoryDashboard dashboard;
        show(dashboard);
        dashboard.setTotals(harray<float>(20, c.total));
        dashboard.redrawMemoryGraph();
        auto* graph = find<LineObject>("debugui_dashboard_graph");
        for (LineObject* line : {graph, find<LineObject>("debugui_dashboard_graph_bg")})
        {
            for (const lumen::ColoredVertex& vertex : line->getVertices())
            {
                EXPECT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y))
                    << line->getName() << " at overlay height " << c.overlayHeight;
            }
        }
        // The frame is always drawn.
        EXPECT_GE(horizontalLines(graph, lumen::Color(255, 255, 255, 255)).size(), 2);
    }
}

TEST_F(DashboardTest, TheTogglesFollowTheEngineStateOnTheNextFrame)
{
    struct Case
    {
        const char* button;
        bool* flag;
        const char* onText;
        const char* offText;
    };
    const Case cases[] = {
        {"debugui_dashboard_state_label_lock", &tarn::sceneLocked, "[c:FF0000]Scene Locked[/c]", "Scene Unlocked"},
        {"debugui_dashboard_state_label_pause", &tarn::paused, "[c:FF0000]Game Paused[/c]", "Game Unpaused"},
    };
    DebugTab_Dashboard dashboard;
    show(dashboard);
    for (const Case& c : cases)
    {
        auto* button = find<lumenui::TextImageButton>(c.button);
        ASSERT_FALSE(*c.flag);
        EXPECT_EQ(button->getText(), c.offText);

        click(c.button);
        EXPECT_TRUE(*c.flag) << c.button;
        // The handler leaves the button alone; the next frame shows the state.
        EXPECT_EQ(button->getText(), c.offText);
        dashboard.updateInactive(0.0f);
        EXPECT_EQ(button->getText(), c.onText);
        EXPECT_EQ(button->getImageName(), uiImage("0xFFCC00"));
        EXPECT_EQ(button->getHoverImageName(), uiImage("0xFFFF00"));
        EXPECT_EQ(button->getPushedImageName(), uiImage("0x00FF00"));

        click(c.button);
        EXPECT_FALSE(*c.flag) << c.button;
        dashboard.updateInactive(0.0f);
        EXPECT_EQ(button->getText(), c.offText);
        EXPECT_EQ(button->getImageName(), uiImage("0x303030DF"));
        EXPECT_EQ(button->getHoverImageName(), uiImage("0xAFAFAF7F"));
        EXPECT_EQ(button->getPushedImageName(), uiImage("0xFFFFFF7F"));
    }
}

TEST_F(DashboardTest, TheLuaTimeLineIsColouredByItsShare)
{
    struct Case
    {
        float millisecondsPerSecond;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "Lua Update time: [c:FFFFFF]0.0 %[/c]\n"},
        {250.0f, "Lua Update time: [c:FFFFFF]25.0 %[/c]\n"},
        {300.0f, "Lua Update time: [c:FFCC00]30.0 %[/c]\n"},
        {500.0f, "Lua Update time: [c:FFCC00]50.0 %[/c]\n"},
        {600.0f, "Lua Update time: [c:FF0000]60.0 %[/c]\n"},
    };
    DebugTab_Dashboard dashboard;
    show(dashboard);
    auto* label = find<lumenui::Label>("debugui_dashboard_stats_label");
    for (const Case& c : cases)
    {
        statUI->setAvgLuaUpdateTime(c.millisecondsPerSecond);
        dashboard.update(0.0f);
        EXPECT_EQ(label->getText(), c.text);
    }
}

TEST_F(DashboardTest, TheLegendShowsTheLatestSampleAndTheMemoryButtonCleansUp)
{
    DebugTab_Dashboard dashboard;
    addMegabyteTexture();
    show(dashboard);
    const harray<float>& textures = dashboard.getTextureSamples();
    EXPECT_EQ(find<lumenui::Label>("debugui_dashboard_memory_label")->getText(),
              stratum::format("[c:FF7F00]Textures:\302\240%.1f\302\240MB[/c] [c:FFFF00]Audio:\302\240%.1f\302\240MB[/c] "
                              "[c:00FFFF]Video:\302\240%.1f\302\240MB[/c] TOTAL:\302\240%.1f\302\240MB",
                              textures.back(), dashboard.getAudioSamples().back(), 0.0f,
                              dashboard.getTotalSamples().back()));
    log.clear();
    click("debugui_dashboard_state_label_memory");
    EXPECT_TRUE(logged("Low memory warning received"));
    EXPECT_TRUE(logged("cleanMemory() called"));
}

TEST_F(DashboardTest, DeactivationForgetsTheDestroyedObjects)
{
    DebugTab_Dashboard dashboard;
    lumenui::Object* root = show(dashboard);
    EXPECT_EQ(dashboard.getButton()->getName(), "debugui_btn_Dashboard");
    // What the base's deactivation does with the contents it holds.
    ui->getChapter()->destroyObjects(root);
    dashboard.deactivate();
    EXPECT_FALSE(dashboard.isActive());
    // The sampling and the Lua line go on without touching the destroyed objects.
    statUI->setAvgLuaUpdateTime(100.0f);
    dashboard.update(1.0f);
    dashboard.updateInactive(1.0f);
    EXPECT_EQ(dashboard.getSampleCount(), 3);
}

} // namespace
} // namespace tarn::test

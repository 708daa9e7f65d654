/*
 * Shows the game's lock and pause state, a scrolling graph of memory use and the share of time
 * spent in Lua updates. Memory samples are taken on a timer whether or not the tab is showing, so
 * the graph already has a past when the tab is opened. The four sample lists grow and shrink
 * together, and redrawMemoryGraph turns them into vertices from scratch each time. The pointers to
 * the parts are set by build and cleared by deactivate, and the methods that use them later check
 * for null.
 */
#include "debug/DebugTab_Dashboard.h"

#include <cmath>
#include <memory>

#include "debug/DebugTabLayout.h"
#include "engine/MemoryBudget.h"
#include "engine/Session.h"
#include "engine/objects/LineObject.h"
#include "engine/ui/UI.h"
#include "platform/Color.h"
#include "platform/RenderSystem.h"
#include "platform/lumen.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/MemberCallbackEvent.h"
#include "ui/objects/ImageBox.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/TextImageButton.h"

namespace
{

const char* const STATE_LABEL = "debugui_dashboard_state_label";
// The texts of a toggle also record its state: showToggle compares the button's text with the "on"
// text, so the two texts of a pair must differ.
const char* const LOCKED_TEXT = "[c:FF0000]Scene Locked[/c]";
const char* const UNLOCKED_TEXT = "Scene Unlocked";
const char* const PAUSED_TEXT = "[c:FF0000]Game Paused[/c]";
const char* const UNPAUSED_TEXT = "Game Unpaused";

// Megabytes between two horizontal grid lines, and units between two vertical ones.
const float GRID_MB = 50.0f;
const float GRID_STEP = 50.0f;

const lumen::Color GRID_COLOR(127, 127, 127, 255);
const lumen::Color FILL_COLOR(128, 255, 0, 64);
const lumen::Color TEXTURE_COLOR(255, 127, 0, 255);
const lumen::Color VIDEO_COLOR(0, 255, 255, 255);
const lumen::Color AUDIO_COLOR(255, 255, 0, 255);
const lumen::Color TOTAL_COLOR(0, 255, 0, 255);
const lumen::Color FRAME_COLOR(255, 255, 255, 255);

using DashboardEvent = lumenui::MemberCallbackEvent<DebugTab_Dashboard>;

// A toggle shows its state by its text; the yellow set of images while the state is on.
void showToggle(lumenui::TextImageButton* button, bool on, const char* onText, const char* offText)
{
    // Leaves early when the button already shows the state, since this runs each frame while the
    // tab is active. A button with the text "Scene Unlocked" and a scene that is not locked
    // compares false with false, and nothing is set.
    if (button == nullptr || on == (button->getText() == onText))
    {
        return;
    }
    button->setText(on ? onText : offText);
    button->setImageByName(on ? "0xFFCC00" : "0x303030DF");
    button->setHoverImageByName(on ? "0xFFFF00" : "0xAFAFAF7F");
    button->setPushedImageByName(on ? "0x00FF00" : "0xFFFFFF7F");
}

lumenui::TextImageButton* addButton(const stratum::String& name, lumenui::Object* parent,
                                    const planar::Rectangle& rect, const stratum::String& text)
{
    auto* button = new lumenui::TextImageButton(name);
    button->setRect(rect);
    DebugTab::styleButton(button, parent);
    button->setText(text);
    return button;
}

// Owned here until the parent's dataset takes it: a name already in use refuses the registration.
LineObject* addGraphLine(const stratum::String& name, lumen::RenderOperation op, const planar::Rectangle& rect,
                         lumenui::Object* parent)
{
    auto line = std::make_unique<LineObject>(name);
    line->setRect(rect);
    line->setRenderOp(op);
    return parent->adoptChild(std::move(line));
}

// Appends to an array owned by the caller and holds just a reference to it, so the array must
// outlive the writer.
class VertexWriter
{
public:
    explicit VertexWriter(harray<lumen::ColoredVertex>& vertices) : vertices(vertices) {}

    void add(float x, float y, const lumen::Color& color)
    {
        // Vertices carry the colour in the render system's own packing. Without a render system
        // the value is 0.
        const unsigned int native =
            lumen::mainRenderSystem != nullptr ? lumen::mainRenderSystem->getNativeColorUInt(color) : 0;
        vertices.add(lumen::ColoredVertex{x, y, 0.0f, native});
    }
    // Two vertices per segment, as a line list needs; segments do not share their end points.
    void line(float x0, float y0, float x1, float y1, const lumen::Color& color)
    {
        add(x0, y0, color);
        add(x1, y1, color);
    }

private:
    harray<lumen::ColoredVertex>& vertices;
};

} // namespace

// Each list starts with one zero so that it is never empty: redrawMemoryGraph reads the last
// element and divides by the number of samples.
DebugTab_Dashboard::DebugTab_Dashboard() : DebugTab("Dashboard")
{
    totalSamples.add(0.0f);
    textureSamples.add(0.0f);
    videoSamples.add(0.0f);
    audioSamples.add(0.0f);
}

DebugTab_Dashboard::~DebugTab_Dashboard() = default;

lumenui::Object* DebugTab_Dashboard::createButton(float x, float y, float height, lumenui::Object* parent)
{
    button = createTabButton(x, y, height, name, parent);
    return button;
}

// The base destroys the objects these pointers refer to. Clearing them makes the null checks in
// showToggle, update and redrawMemoryGraph hold until the next build.
void DebugTab_Dashboard::deactivate()
{
    DebugTab::deactivate();
    graph = nullptr;
    graphFill = nullptr;
    memoryLabel = nullptr;
    statsLabel = nullptr;
    lockButton = nullptr;
    pauseButton = nullptr;
}

lumenui::Object* DebugTab_Dashboard::build(lumenui::Object* parent)
{
    lumenui::Object* root = DebugTabLayout::addRoot("debugui_dashboard_root", parent);
    const float rw = root->getWidth();
    const float rh = root->getHeight();
    // Two panels fit side by side with margins of 5 and a gap of 4: a root 1000 wide gives panels
    // 493 wide, from 5 to 498 and from 502 to 995. The height is divided in the same way.
    const float w = rw / 2.0f - 7.0f;
    const float h = rh / 2.0f - 7.0f;
    const stratum::String state = STATE_LABEL;

    lumenui::Object* bg1 =
        DebugTabLayout::addBackground("debugui_dashboard_bg1", root, planar::Rectangle(5.0f, 5.0f, w, h), false);
    DebugTabLayout::addTitle(state, bg1, planar::Rectangle(0.0f, 0.0f, w, 30.0f), "State:");
    // The lock and pause buttons share a row. In a panel 493 wide they are 239.5 wide each, from 5
    // to 244.5 and from 249.5 to 489, and the memory button below spans 5 to 489.
    lockButton =
        addButton(state + "_lock", bg1, planar::Rectangle(5.0f, 35.0f, w / 2.0f - 7.0f, 40.0f), UNLOCKED_TEXT);
    // The handler calls back into this tab, so the tab has to outlive the button or at least its
    // clicks.
    lockButton->registerEvent(lumenui::Event::Click, new DashboardEvent(this, &DebugTab_Dashboard::onLockClicked));
    pauseButton = addButton(state + "_pause", bg1, planar::Rectangle(w / 2.0f + 3.0f, 35.0f, w / 2.0f - 7.0f, 40.0f),
                            UNPAUSED_TEXT);
    pauseButton->registerEvent(lumenui::Event::Click,
                               new DashboardEvent(this, &DebugTab_Dashboard::onPauseClicked));
    lumenui::TextImageButton* memoryButton = addButton(
        state + "_memory", bg1, planar::Rectangle(5.0f, 80.0f, w - 9.0f, 40.0f), "Induce memory warning");
    memoryButton->registerEvent(lumenui::Event::Click,
                                new DashboardEvent(this, &DebugTab_Dashboard::onInduceMemoryWarning));

    lumenui::Object* bg2 = DebugTabLayout::addBackground("debugui_dashboard_bg2", root,
                                                         planar::Rectangle(rw / 2.0f + 2.0f, 5.0f, w, h), false);
    DebugTabLayout::addTitle("debugui_dashboard_memory_title_label", bg2, planar::Rectangle(0.0f, 0.0f, w, 30.0f),
                             "Memory usage:");
    memoryLabel = DebugTabLayout::addTitle("debugui_dashboard_memory_label", bg2,
                                           planar::Rectangle(0.0f, h - 60.0f, w, 60.0f), "");
    memoryLabel->setProperty("horz_formatting", "center_wrapped");
    // The graph takes what the title (30) and the memory text (60) leave: in a panel 293 high it
    // runs from 30 to 233. Both line objects get the same rectangle, so coordinates worked out
    // from the size of one fit the other.
    const planar::Rectangle graphRect(0.0f, 30.0f, w, h - 90.0f);
    graphFill = addGraphLine("debugui_dashboard_graph_bg", lumen::RenderOperation::TriangleStrip, graphRect, bg2);
    graph = addGraphLine("debugui_dashboard_graph", lumen::RenderOperation::LineList, graphRect, bg2);

    lumenui::Object* bg3 = DebugTabLayout::addBackground("debugui_dashboard_bg3", root,
                                                         planar::Rectangle(5.0f, rh / 2.0f + 2.0f, w, h), false);
    DebugTabLayout::addTitle("debugui_dashboard_stats_title_label", bg3, planar::Rectangle(0.0f, 0.0f, w, 30.0f),
                             "Stats:");
    statsLabel = DebugTabLayout::addTitle("debugui_dashboard_stats_label", bg3,
                                          planar::Rectangle(0.0f, 35.0f, w, h - 40.0f), "");
    statsLabel->setProperty("horz_formatting", "left_wrapped");
    statsLabel->setProperty("vert_formatting", "top");

    lumenui::Object* bg4 = DebugTabLayout::addBackground(
        "debugui_dashboard_bg4", root, planar::Rectangle(rw / 2.0f + 2.0f, rh / 2.0f + 2.0f, w, h), false);
    DebugTabLayout::addTitle("debugui_dashboard_todo_label", bg4, planar::Rectangle(0.0f, 0.0f, w, 30.0f), "TODO:");

    // The buttons were created with their "off" texts, so they are brought to the real state at
    // once. The extra sample, taken outside the timer, lets the graph and the text start with the
    // present values.
    refreshStateButtons();
    takeMemorySample();
    redrawMemoryGraph();
    return root;
}

void DebugTab_Dashboard::update(float timeStep)
{
    // Sampling and the toggles are shared with the inactive case, so the sample timer advances in
    // both.
    updateInactive(timeStep);
    if (statsLabel == nullptr || tarn::ui == nullptr)
    {
        return;
    }
    // A statistic of 300 gives 30.0 and is shown in yellow. Exactly 25 is still white and exactly
    // 50 still yellow, as both limits are exclusive.
    const float percent = tarn::ui->getDebugStat("avgLuaUpdateTime") / 10.0f;
    const char* color = percent > 50.0f ? "FF0000" : (percent > 25.0f ? "FFCC00" : "FFFFFF");
    statsLabel->setText(stratum::format("Lua Update time: [c:%s]%.1f %%[/c]\n", color, percent));
}

void DebugTab_Dashboard::updateInactive(float timeStep)
{
    sampleTimer += timeStep;
    const bool active = isActive();
    if (active)
    {
        // Done every frame because the lock and the pause are global state that may change without
        // a click on these buttons.
        refreshStateButtons();
    }
    // One sample per frame at most: a long frame leaves the rest of its time for the next ones.
    if (sampleTimer > sampleInterval)
    {
        sampleTimer -= sampleInterval;
        takeMemorySample();
        if (active)
        {
            redrawMemoryGraph();
        }
    }
}

// Changes just the game's state; the button's text and images follow at the next
// refreshStateButtons.
void DebugTab_Dashboard::onLockClicked(lumenui::EventArgs*)
{
    if (tarn::sceneLocked)
    {
        tarn::unlockScene();
    }
    else
    {
        tarn::lockScene();
    }
}

void DebugTab_Dashboard::onPauseClicked(lumenui::EventArgs*)
{
    tarn::setPaused(!tarn::paused);
}

void DebugTab_Dashboard::onInduceMemoryWarning(lumenui::EventArgs*)
{
    if (tarn::ui != nullptr)
    {
        tarn::ui->onLowMemoryWarning();
    }
}

void DebugTab_Dashboard::refreshStateButtons()
{
    showToggle(lockButton, tarn::sceneLocked, LOCKED_TEXT, UNLOCKED_TEXT);
    showToggle(pauseButton, tarn::paused, PAUSED_TEXT, UNPAUSED_TEXT);
}

void DebugTab_Dashboard::takeMemorySample()
{
    const tarn::MemoryUsage usage = tarn::calcMemoryUsage();
    totalSamples.add(usage.total);
    textureSamples.add(usage.textures);
    videoSamples.add(usage.video);
    audioSamples.add(usage.audio);
    // Checking one list is enough, because all four gain and lose a sample together. That keeps
    // index i the same moment in each of them.
    if (totalSamples.size() > maxSamples)
    {
        totalSamples.removeFirst();
        textureSamples.removeFirst();
        videoSamples.removeFirst();
        audioSamples.removeFirst();
    }
    // Counts on after the lists have reached their limit; the graph derives the shift of its
    // vertical grid lines from it.
    ++sampleCount;
}

void DebugTab_Dashboard::redrawMemoryGraph()
{
    if (memoryLabel != nullptr)
    {
        // The bytes \302\240 are a non-breaking space in UTF-8. They keep a name, its figure and
        // the unit together when the label wraps.
        memoryLabel->setText(stratum::format(
            "[c:FF7F00]Textures:\302\240%.1f\302\240MB[/c] [c:FFFF00]Audio:\302\240%.1f\302\240MB[/c] "
            "[c:00FFFF]Video:\302\240%.1f\302\240MB[/c] TOTAL:\302\240%.1f\302\240MB",
            textureSamples.back(), audioSamples.back(), videoSamples.back(), totalSamples.back()));
    }
    if (graph == nullptr || graphFill == nullptr)
    {
        return;
    }
    harray<lumen::ColoredVertex>& lines = graph->getVertices();
    harray<lumen::ColoredVertex>& fill = graphFill->getVertices();
    lines.clear();
    fill.clear();
    VertexWriter lineWriter(lines);
    VertexWriter fillWriter(fill);
    // Vertices are placed relative to the centre of the graph, with y growing downwards: the top
    // edge is -h / 2 and the bottom edge h / 2. With h 200 and top 125, a value of 100 lies at 200
    // - 160 - 100 = -60, which is 160 above the bottom edge.
    const float w = graph->getWidth();
    const float h = graph->getHeight();
    const int n = totalSamples.size();
    // A full list has one gap fewer than samples: 101 samples over a width of 500 would be 5
    // apart. maxSamples must therefore be greater than 1.
    const float step = w / static_cast<float>(maxSamples - 1);

    float top = 0.0f;
    float sum = 0.0f;
    for (float value : totalSamples)
    {
        top = std::max(top, value);
        sum += value;
    }
    const float mean = sum / static_cast<float>(n);
    // Leaves room above a flat curve: with every sample at 100 the top becomes 125 and the curve
    // runs at four fifths of the height. When the samples are 0 and 200 the mean is also 100, but
    // the peak of 200 stays the top.
    if (1.25f * mean > top)
    {
        top = 1.25f * mean;
    }
    // With nothing measured there is no scale: everything lies on the bottom edge.
    auto yOf = [&](float value) { return top > 0.0f ? h - value * h / top - h / 2.0f : h / 2.0f; };
    // The newest sample sits on the right edge and older ones go left by one step each. With w
    // 500, step 5 and three samples, the positions are 240, 245 and 250; a list that is not yet
    // full leaves the left part empty.
    auto xOf = [&](int i) { return w - static_cast<float>(n - 1 - i) * step - w / 2.0f; };

    if (top > 0.0f && h >= 0.0f)
    {
        // The height of 50 MB at the present scale: with h 200 and top 125 it is 80, so lines are
        // drawn at y 200, 120 and 40, counted up from the zero line at the bottom.
        const float spacing = h * GRID_MB / top;
        for (float y = h; y >= 0.0f;)
        {
            lineWriter.line(-w / 2.0f, y - h / 2.0f, w / 2.0f, y - h / 2.0f, GRID_COLOR);
            // A graph without height (or a spacing below the float resolution) would never leave the loop.
            const float next = y - spacing;
            // Written as a negation so that a NaN, for which every comparison is false, ends the
            // loop too.
            if (!(next < y))
            {
                break;
            }
            y = next;
        }
    }
    // Moves the vertical lines left along with the curve. With step 5, 13 samples give 65 / 50 =
    // 1.3, an offset of 15 and a first line at 35; the 14th sample gives an offset of 20 and a
    // line at 30. After a whole grid step the pattern repeats.
    const float elapsed = static_cast<float>(sampleCount) * step / GRID_STEP;
    const float offset = (elapsed - std::floor(elapsed)) * GRID_STEP;
    for (float x = GRID_STEP - offset; x < w; x += GRID_STEP)
    {
        lineWriter.line(x - w / 2.0f, -h / 2.0f, x - w / 2.0f, h / 2.0f, GRID_COLOR);
    }

    if (top > 0.0f)
    {
        // A triangle strip that alternates between a point of the curve and the bottom edge below
        // it. Three samples give six vertices and so four triangles, two for each gap.
        for (int i = n - 1; i >= 0; --i)
        {
            fillWriter.add(xOf(i), yOf(totalSamples[i]), FILL_COLOR);
            fillWriter.add(xOf(i), h / 2.0f, FILL_COLOR);
        }
    }

    // The series are held by pointer, so the samples are not copied. The total comes last and its
    // segments follow the others in the vertex list.
    const std::pair<const harray<float>*, lumen::Color> series[] = {
        {&textureSamples, TEXTURE_COLOR},
        {&videoSamples, VIDEO_COLOR},
        {&audioSamples, AUDIO_COLOR},
        {&totalSamples, TOTAL_COLOR},
    };
    for (const auto& [values, color] : series)
    {
        // Stops at 1 because each segment also reads sample i - 1; a single sample draws no line.
        for (int i = n - 1; i >= 1; --i)
        {
            lineWriter.line(xOf(i), yOf((*values)[i]), xOf(i - 1), yOf((*values)[i - 1]), color);
        }
    }

    lineWriter.line(-w / 2.0f, -h / 2.0f, w / 2.0f, -h / 2.0f, FRAME_COLOR);
    lineWriter.line(w / 2.0f, -h / 2.0f, w / 2.0f, h / 2.0f, FRAME_COLOR);
    lineWriter.line(w / 2.0f, h / 2.0f, -w / 2.0f, h / 2.0f, FRAME_COLOR);
    lineWriter.line(-w / 2.0f, h / 2.0f, -w / 2.0f, -h / 2.0f, FRAME_COLOR);
}

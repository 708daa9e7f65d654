// Scroll bars over a container with a scroll area, on the recording device: linking to the container, the
// skinless slider and its fading, the skin's buttons and their layout, paging, stepping, slider dragging, the
// wheel, and the coasting distances the bars give the area.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/TestPaths.h"
#include "tests/ui/ResourceFolder.h"
#include "tests/ui/UiDeviceFixture.h"
#include "tests/ui/WidgetScene.h"
#include "ui/CallbackEvent.h"
#include "ui/Dataset.h"
#include "ui/EventArgs.h"
#include "ui/Image.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageButton.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/ScrollBarButtons.h"
#include "ui/widgets/ScrollBarH.h"
#include "ui/widgets/ScrollBarV.h"

namespace tarn::test
{
namespace
{

using lumenui::ScrollBar;

struct FilledRect
{
    // The rectangle as drawn, rebuilt from two opposite corners, and below it the colour in the
    // device's packed form, to be compared with getNativeColorUInt.
    planar::Rectangle rect;
    unsigned int color;
};

// A 100 x 250 container holding a 100 x 1000 scroll area and a 20 x 200 vertical bar at its right edge, in a
// dataset whose root is 400 x 400.
class ScrollBarScene : public UiDeviceFixture
{
protected:
    void SetUp() override
    {
        UiDeviceFixture::SetUp();
        // The library starts after the device fixture is up, and TearDown goes the opposite way.
        // The sizes below give the area a scroll range of 1000 - 250 = 750, used by most expected
        // values.
        lumenui::init();
        dataset = new SceneDataset("ui");
        root = new lumenui::Object("root");
        root->setRect(0, 0, 400, 400);
        dataset->registerObjects(root);
        dataset->setRoot(root);
        container = add(new lumenui::Container("list"), root);
        container->setRect(0, 0, 100, 250);
        area = add(new lumenui::ScrollArea("content"), container);
        area->setRect(0, 0, 100, 1000);
        bar = add(new lumenui::ScrollBarV("bar"), container);
        bar->setRect(80, 0, 20, 200);
    }

    void TearDown() override
    {
        // The cursor position belongs to the library and not to this fixture, so it is put back to
        // the origin to keep it from reaching the next test.
        lumenui::setCursorPosition(planar::Vector2());
        lumenui::destroy();
        UiDeviceFixture::TearDown();
    }

    template <typename T> T* add(T* object, lumenui::Object* parent)
    {
        // The object comes back with its own type, so that a test can create, attach and keep it
        // in one expression.
        parent->registerChild(object);
        return object;
    }

    // The skin "sb": a 10 pixel background, a 40 pixel slider, a 30 pixel forward and a 20 pixel backward
    // button, all 20 wide; horizontal names get the lengths across.
    void registerSkin()
    {
        // Of a 200 pixel bar, the 20 pixel backward and 30 pixel forward buttons leave a track of
        // 150 from 20 to 170; the positions expected in the skin tests follow from that.
        const std::pair<const char*, planar::Vector2> images[] = {
            {"v_background", {20, 10}},    {"v_slider_normal", {20, 40}}, {"v_slider_hover", {20, 40}},
            {"v_slider_pushed", {20, 40}}, {"down_normal", {20, 30}},     {"down_hover", {20, 30}},
            {"down_pushed", {20, 30}},     {"up_normal", {20, 20}},       {"up_hover", {20, 20}},
            {"up_pushed", {20, 20}},       {"h_background", {10, 20}},    {"h_slider_normal", {40, 20}},
            {"h_slider_hover", {40, 20}},  {"h_slider_pushed", {40, 20}}, {"right_normal", {30, 20}},
            {"right_hover", {30, 20}},     {"right_pushed", {30, 20}},    {"left_normal", {20, 20}},
            {"left_hover", {20, 20}},      {"left_pushed", {20, 20}},
        };
        for (const auto& [name, size] : images)
        {
            // The images have no texture, so just their names and sizes matter. The dataset is
            // called "ui", which is why the buttons later report names such as "ui.sb/up_normal".
            dataset->registerImage(
                new lumenui::Image(nullptr, stratum::String("sb/") + name, planar::Rectangle(0, 0, size.x, size.y)));
        }
    }

    void frame(float dt = 0.01f)
    {
        // Update goes first, then the events it may have queued, so a test sees both results after
        // one call.
        root->update(dt);
        dataset->processEvents();
    }

    // One frame longer than any motion here brakes for, so the area ends exactly where the motion stops (short
    // frames may rest a pixel early, once the snapped position no longer moves).
    void coast()
    {
        // A motion lasts speed / inertia. The longest request made before a call of this, 500
        // pixels at 2000 px/s², starts at about 1414 px/s and ends after some 0.71 s, well inside
        // 2 s.
        frame(2.0f);
        EXPECT_FALSE(area->isScrolling());
    }

    void moveCursor(planar::Vector2 point)
    {
        lumenui::setCursorPosition(point);
        // The objects remember the child found under the cursor. Clearing this through the whole
        // tree makes the next mouse call look up what lies under the new point instead of using
        // the old hit.
        for (lumenui::BaseObject* node : root->getDescendants())
        {
            if (lumenui::Object* object = dynamic_cast<lumenui::Object*>(node))
            {
                object->clearChildUnderCursor();
            }
        }
        root->clearChildUnderCursor();
    }

    // A press and a release at point, with the events they queue run.
    void click(planar::Vector2 point)
    {
        moveCursor(point);
        root->onMouseDown(1);
        // Run between press and release, so handlers of the press have finished before the release
        // arrives, as they would with a frame in between.
        dataset->processEvents();
        root->onMouseUp(1);
        dataset->processEvents();
    }

    float offset() const { return area->getScrollOffset().y; }

    // The filled rectangles the object drew, read from the recorded four-vertex strips.
    std::vector<FilledRect> drawnRects(lumenui::Object& object)
    {
        // Emptied before and after the draw, so the rectangles returned come from this object
        // alone and later checks start with a clean log.
        setup->log.clear();
        object.draw();
        std::vector<FilledRect> rects;
        for (const host::gfx::CallLog::Draw& draw : setup->log.draws)
        {
            // Four vertices of 16 bytes make 64. Anything else is reported and skipped, since the
            // copies below read fixed positions up to byte 56.
            if (draw.stride != 16 || draw.vertices.size() != 64)
            {
                ADD_FAILURE() << "not a filled rectangle";
                continue;
            }
            float first[2];
            float last[2];
            FilledRect drawn{};
            // The position's x and y are the first 8 bytes of a vertex and the colour starts at
            // byte 12. The last vertex begins at 3 × 16 = 48 and is the corner opposite the first,
            // so the difference is the size.
            std::memcpy(first, draw.vertices.data(), 8);
            std::memcpy(&drawn.color, draw.vertices.data() + 12, 4);
            std::memcpy(last, draw.vertices.data() + 48, 8);
            drawn.rect = planar::Rectangle(first[0], first[1], last[0] - first[0], last[1] - first[1]);
            rects.push_back(drawn);
        }
        setup->log.clear();
        return rects;
    }

    // The distance the area's coasting motion on y still travels from where it started.
    float coastDistance() const
    {
        const float v = area->dragSpeed.y;
        // Distance is v² / (2 × inertia), with the sign turned because the speed runs against the
        // offset: -632.456 at 2000 gives +100. Elapsed time is not considered, so the result
        // counts from the start of the motion. The zero check also keeps 0 / 0 out when the
        // inertia is 0.
        return v == 0.0f ? 0.0f : -(v > 0.0f ? 1.0f : -1.0f) * v * v / (2.0f * area->getInertia());
    }

    SceneDataset* dataset = nullptr;
    lumenui::Object* root = nullptr;
    lumenui::Container* container = nullptr;
    lumenui::ScrollArea* area = nullptr;
    lumenui::ScrollBarV* bar = nullptr;
};

TEST_F(ScrollBarScene, BarsRegisterWithTheirContainerAndWarnUnderAnythingElse)
{
    EXPECT_EQ(container->getScrollBarV(), bar);
    EXPECT_EQ(container->getScrollBarH(), nullptr);
    auto* across = add(new lumenui::ScrollBarH("across"), container);
    EXPECT_EQ(container->getScrollBarH(), across);
    EXPECT_EQ(container->getScrollBarV(), bar);

    // Unregistering comes before the delete, and for the second bar the container is asked between
    // the two: leaving the container is what clears its pointer, not the destruction.
    container->unregisterChild(across);
    delete across;
    EXPECT_EQ(container->getScrollBarH(), nullptr);
    container->unregisterChild(bar);
    EXPECT_EQ(container->getScrollBarV(), nullptr);
    delete bar;
    bar = nullptr;
    // Checked before the stray bar is made, so the warning found later can't stem from a properly
    // attached bar or from detaching one.
    EXPECT_FALSE(log.all().contains("not attached")) << log.all();

    // Under a plain object: a warning, no scrolling and, skinless, nothing drawn.
    auto* plain = add(new lumenui::Object("plain"), root);
    auto* stray = add(new lumenui::ScrollBarV("stray"), plain);
    stray->setRect(0, 0, 20, 200);
    EXPECT_TRUE(log.contains("lumenui", "ScrollBar 'stray' not attached to object of class Container!")) << log.all();
    // Without inertia an accepted request would move the offset at once, so an offset of 0 right
    // after the call proves that the stray bar reaches no area.
    area->setInertia(0.0f);
    stray->addScrollValue(50.0f);
    EXPECT_EQ(offset(), 0.0f);
    EXPECT_EQ(stray->calcPageJump(planar::Vector2(0, 150), planar::Vector2(20, 200)), 0.0f);
    EXPECT_TRUE(stray->isScrollable());
    // Both reasons to hide the slider are switched off, which leaves the missing container as the
    // reason for the empty drawing.
    stray->setUseFading(false);
    stray->setHeightHide(false);
    EXPECT_TRUE(drawnRects(*stray).empty());
}

TEST_F(ScrollBarScene, PropertiesReadBackAndACopyKeepsThemWithoutButtons)
{
    const std::pair<const char*, const char*> defaults[] = {
        {"skin", ""},         {"grid_size", "0.000000"},     {"use_fading", "1"},
        {"height_hide", "1"}, {"use_stretched_slider", "1"}, {"disabled_while_scrolling", "0"},
    };
    for (const auto& [name, value] : defaults)
    {
        EXPECT_EQ(bar->getProperty(name), value) << name;
    }
    // Each row holds the text that is set and the text that is read back. The rows leave the bar
    // with grid_size 0 and disabled_while_scrolling 1, and the copy is compared with these values
    // further down.
    const std::pair<const char*, const char*> sets[][2] = {
        {{"grid_size", "12.5"}, {"grid_size", "12.500000"}},
        {{"grid_size", "wide"}, {"grid_size", "0.000000"}},
        {{"use_fading", "FALSE"}, {"use_fading", "0"}},
        {{"height_hide", "0"}, {"height_hide", "0"}},
        {{"use_stretched_slider", ""}, {"use_stretched_slider", "0"}},
        {{"disabled_while_scrolling", "yes"}, {"disabled_while_scrolling", "1"}},
    };
    for (const auto& set : sets)
    {
        EXPECT_TRUE(bar->setProperty(set[0].first, set[0].second)) << set[0].first;
        EXPECT_EQ(bar->getProperty(set[1].first), set[1].second) << set[0].second;
    }
    EXPECT_FALSE(bar->setProperty("no_such_property", "1"));
    // The size is a property of the base object, so the bar has to pass on names it doesn't know
    // itself.
    EXPECT_TRUE(bar->setProperty("h", "120"));
    EXPECT_EQ(bar->getHeight(), 120.0f);
    const harray<lumenui::PropertyDescription> descriptions = bar->getPropertyDescriptions();
    EXPECT_TRUE(descriptions.contains(lumenui::PropertyDescription("skin", lumenui::PropertyDescription::STRING)));
    EXPECT_TRUE(descriptions.contains(lumenui::PropertyDescription("grid_size", lumenui::PropertyDescription::FLOAT)));
    EXPECT_TRUE(descriptions.contains(lumenui::PropertyDescription("height_hide", lumenui::PropertyDescription::BOOL)));

    registerSkin();
    ASSERT_TRUE(bar->setProperty("skin", "sb"));
    // Made from a bar that has its buttons. The copy knows the skin's name but has no button in
    // the four roles, so the two bars share none.
    std::unique_ptr<lumenui::ScrollBarV> copy(bar->clone());
    EXPECT_EQ(copy->getClassName(), "ScrollBarV");
    EXPECT_EQ(copy->getProperty("skin"), "sb");
    EXPECT_EQ(copy->getProperty("disabled_while_scrolling"), "1");
    EXPECT_EQ(copy->getGridSize(), 0.0f);
    for (ScrollBar::ButtonRole role :
         {ScrollBar::Background, ScrollBar::Slider, ScrollBar::Forward, ScrollBar::Backward})
    {
        EXPECT_EQ(copy->getButton(role), nullptr) << role;
    }
}

TEST_F(ScrollBarScene, TheSkinlessSliderShowsTheVisiblePartAtTheOffset)
{
    struct Case
    {
        const char* label;
        float content;
        float view;
        float barLength;
        float offset;
        planar::Rectangle slider;
    };
    // Length is view / content × bar and top is offset / content × bar: 250 / 1000 × 200 = 50 and
    // 375 / 1000 × 200 = 75. The sliver would be 100 / 10000 × 200 = 2 long. In the 210 pixel bar
    // the top is 0.21 and becomes 0, while the length keeps its fraction.
    const Case cases[] = {
        {"a quarter visible, at the start", 1000, 250, 200, 0, {0, 0, 20, 50}},
        {"a quarter visible, half way", 1000, 250, 200, 375, {0, 75, 20, 50}},
        {"a quarter visible, at the end", 1000, 250, 200, 750, {0, 150, 20, 50}},
        {"a sliver visible: held at 8", 10000, 100, 200, 9900, {0, 198, 20, 8}},
        {"the top truncates toward zero", 1000, 250, 210, 1, {0, 0, 20, 52.5f}},
        {"everything fits: the whole bar", 200, 250, 200, 0, {0, 0, 20, 200}},
    };
    for (const Case& c : cases)
    {
        // View and content are set before the offset, because the offset is clamped against both:
        // 9900 would be cut to 750 under the sizes of the row before.
        container->setHeight(c.view);
        area->setHeight(c.content);
        area->setScrollOffset(0, c.offset);
        bar->setHeight(c.barLength);
        // Measured from the bar's drawing rectangle, whose origin is the pivot.
        const planar::Rectangle whole = bar->getDrawRect();
        const planar::Rectangle slider = bar->calcSliderRect();
        EXPECT_EQ(slider.x - whole.x, c.slider.x) << c.label;
        EXPECT_EQ(slider.y - whole.y, c.slider.y) << c.label;
        EXPECT_EQ(slider.w, c.slider.w) << c.label;
        EXPECT_EQ(slider.h, c.slider.h) << c.label;
    }

    // The horizontal bar measures widths along x.
    container->setRect(0, 0, 250, 100);
    area->setRect(0, 0, 1000, 100);
    // The same proportions as the half-way row above, turned onto x: 375 / 1000 × 200 = 75 and 250
    // / 1000 × 200 = 50. Across the bar the slider fills the full 20 pixels.
    area->setScrollOffset(375, 0);
    auto* across = add(new lumenui::ScrollBarH("across"), container);
    across->setRect(0, 80, 200, 20);
    const planar::Rectangle slider = across->calcSliderRect();
    EXPECT_EQ(slider.x - across->getDrawRect().x, 75.0f);
    EXPECT_EQ(slider.w, 50.0f);
    EXPECT_EQ(slider.y, across->getDrawRect().y);
    EXPECT_EQ(slider.h, 20.0f);
}

TEST_F(ScrollBarScene, TheSkinlessSliderShowsWhileTheAreaMovesAndFadesAfterwards)
{
    const unsigned int white = rs->getNativeColorUInt(lumen::Color(255, 255, 255, 255));
    // At rest from the start: nothing to show.
    EXPECT_TRUE(drawnRects(*bar).empty());

    // A speed alone makes the area count as moving; no frame has to run. The draw shows the slider
    // at once, and the retain time then stands at its full second.
    area->dragSpeed = planar::Vector2(0, -300);
    std::vector<FilledRect> drawn = drawnRects(*bar);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].rect.h, 50.0f);
    EXPECT_EQ(drawn[0].color, white);
    EXPECT_EQ(bar->getRetainTime(), 1.0f);

    // Stopped: shown at full alpha for 0.75 seconds, then fading out over the last quarter second.
    area->dragSpeed = planar::Vector2();
    // The retain time left after the steps is 0.5, 0.25, 0.125 and 0. Alpha is full down to 0.25
    // and then falls in proportion: 0.125 / 0.25 × 255 = 127.5, cut to 127. The value -1 marks a
    // step after which nothing may be drawn.
    const std::pair<float, int> steps[] = {{0.5f, 255}, {0.25f, 255}, {0.125f, 127}, {0.125f, -1}};
    for (const auto& [dt, alpha] : steps)
    {
        root->update(dt);
        drawn = drawnRects(*bar);
        if (alpha < 0)
        {
            EXPECT_TRUE(drawn.empty()) << bar->getRetainTime();
            continue;
        }
        ASSERT_EQ(drawn.size(), 1u) << bar->getRetainTime();
        EXPECT_EQ(drawn[0].color, rs->getNativeColorUInt(lumen::Color(255, 255, 255, alpha))) << bar->getRetainTime();
    }

    // Without fading the slider stays; height_hide hides it only while everything fits.
    bar->setUseFading(false);
    EXPECT_EQ(drawnRects(*bar).size(), 1u);
    // 200 pixels of content fit into the view of 250, so height_hide takes effect. Once it is off,
    // the slider covers the whole 200 pixel bar.
    area->setHeight(200);
    EXPECT_TRUE(drawnRects(*bar).empty());
    bar->setHeightHide(false);
    drawn = drawnRects(*bar);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].rect.h, 200.0f);
}

TEST_F(ScrollBarScene, TheSkinBuildsFourButtonsLaidOutAlongTheBarAndTheEmptySkinRemovesThem)
{
    registerSkin();
    ASSERT_TRUE(bar->setProperty("skin", "sb"));
    struct Expected
    {
        ScrollBar::ButtonRole role;
        const char* prefix;
        const char* className;
        const char* image;
        planar::Rectangle rect;
        // The anchors along the bar. The background holds on to both ends so that it stretches
        // with the bar, the forward button keeps to the bottom and the backward button to the top.
        bool top, bottom;
    };
    // The stretched slider shows the visible quarter of the 150 pixel track.
    const Expected expected[] = {
        {ScrollBar::Background,
         "lumenui::ScrollButtonBackground",
         "ScrollBarButtonBackground",
         "ui.sb/v_background",
         {0, 20, 20, 150},
         true,
         true},
        {ScrollBar::Slider,
         "lumenui::ScrollButtonSlider",
         "ScrollBarButtonSlider",
         "ui.sb/v_slider_normal",
         {0, 20, 20, 37.5f},
         true,
         false},
        {ScrollBar::Forward,
         "lumenui::ScrollButtonForward",
         "ScrollBarButtonForward",
         "ui.sb/down_normal",
         {0, 170, 20, 30},
         false,
         true},
        {ScrollBar::Backward,
         "lumenui::ScrollButtonBackward",
         "ScrollBarButtonBackward",
         "ui.sb/up_normal",
         {0, 0, 20, 20},
         true,
         false},
    };
    // The names are copied out while the buttons exist, since they are needed after the skin has
    // been removed and the buttons can't be asked any more.
    harray<stratum::String> names;
    for (const Expected& e : expected)
    {
        lumenui::ImageButton* button = bar->getSkinnedButton(e.role);
        ASSERT_NE(button, nullptr) << e.className;
        EXPECT_EQ(bar->getButton(e.role), button);
        // Just the start of the name is fixed, so the button is looked up in the dataset by the
        // name it actually got.
        EXPECT_TRUE(button->getName().startsWith(e.prefix)) << button->getName();
        EXPECT_EQ(button->getClassName(), e.className);
        EXPECT_EQ(button->getParent(), bar);
        EXPECT_EQ(dataset->tryGetObject(button->getName()), button);
        EXPECT_EQ(button->getImageName(), e.image);
        EXPECT_EQ(button->getX(), e.rect.x) << e.className;
        EXPECT_EQ(button->getY(), e.rect.y) << e.className;
        EXPECT_EQ(button->getWidth(), e.rect.w) << e.className;
        EXPECT_EQ(button->getHeight(), e.rect.h) << e.className;
        EXPECT_EQ(button->isAnchorTop(), e.top) << e.className;
        EXPECT_EQ(button->isAnchorBottom(), e.bottom) << e.className;
        EXPECT_FALSE(button->isAnchorLeft() || button->isAnchorRight()) << e.className;
        EXPECT_TRUE(button->isVisible());
        names += button->getName();
    }
    lumenui::ImageButton* slider = bar->getSkinnedButton(ScrollBar::Slider);
    EXPECT_EQ(slider->getHoverImageName(), "ui.sb/v_slider_hover");
    EXPECT_EQ(slider->getPushedImageName(), "ui.sb/v_slider_pushed");
    EXPECT_EQ(bar->getSkinnedButton(ScrollBar::Background)->getPushedImageName(), "ui.sb/v_background");

    // Another skin name keeps the buttons; the empty skin takes them out of the bar and the dataset.
    ASSERT_TRUE(bar->setProperty("skin", "sb"));
    // Setting the skin that is already in place returns the very same slider object, so pointers
    // to the buttons survive it.
    EXPECT_EQ(bar->getSkinnedButton(ScrollBar::Slider), slider);
    ASSERT_TRUE(bar->setProperty("skin", ""));
    EXPECT_TRUE(bar->getChildObjects().empty());
    for (const stratum::String& name : names)
    {
        EXPECT_EQ(dataset->tryGetObject(name), nullptr) << name;
    }
    for (ScrollBar::ButtonRole role :
         {ScrollBar::Background, ScrollBar::Slider, ScrollBar::Forward, ScrollBar::Backward})
    {
        EXPECT_EQ(bar->getButton(role), nullptr) << role;
    }
}

// A built button's own handler may take the skin away (a script's, in the game): the button is destroyed through its
// dataset, so the handler still holds valid memory and finds it retired; it is freed at the frame's end.
TEST_F(ScrollBarScene, AButtonsOwnHandlerMayTakeTheSkinAway)
{
    registerSkin();
    ASSERT_TRUE(bar->setProperty("skin", "sb"));
    lumenui::ImageButton* forward = bar->getSkinnedButton(ScrollBar::Forward);
    ASSERT_NE(forward, nullptr);
    // The handler is a lambda without captures, so what it shares with the test has to be static.
    // Statics outlive a run, hence the fresh assignments below.
    static ScrollBar* clicked = nullptr;
    static bool retiredAfter = false;
    clicked = bar;
    retiredAfter = false;
    forward->registerEvent("Click", new lumenui::CallbackEvent(
                                        [](lumenui::EventArgs* args)
                                        {
                                            clicked->setProperty("skin", "");
                                            // Read after the skin is gone, through the event's own
                                            // arguments: the button must still be valid memory
                                            // here and already be marked as retired.
                                            retiredAfter = args->baseObject->isRetired();
                                        }));
    ASSERT_TRUE(forward->triggerEvent("Click"));
    // Triggering just queues the event, so the handler runs here and the checks on its result have
    // to come after this call.
    dataset->processEvents();
    EXPECT_TRUE(retiredAfter);
    EXPECT_TRUE(bar->getChildObjects().empty());
    EXPECT_EQ(bar->getButton(ScrollBar::Forward), nullptr);
    // The bar has let go of the button, but the dataset still holds it until freeRetiredObjects
    // runs; the two checks around that call tell removal from the bar apart from the actual
    // freeing.
    EXPECT_TRUE(dataset->hasRetired());
    lumenui::freeRetiredObjects();
    EXPECT_FALSE(dataset->hasRetired());
}

TEST_F(ScrollBarScene, TheHorizontalSkinLaysOutAlongX)
{
    registerSkin();
    container->setRect(0, 0, 250, 100);
    area->setRect(0, 0, 1000, 100);
    auto* across = add(new lumenui::ScrollBarH("across"), container);
    across->setRect(0, 80, 200, 20);
    ASSERT_TRUE(across->setProperty("skin", "sb"));
    lumenui::ImageButton* background = across->getSkinnedButton(ScrollBar::Background);
    lumenui::ImageButton* forward = across->getSkinnedButton(ScrollBar::Forward);
    ASSERT_NE(background, nullptr);
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(background->getImageName(), "ui.sb/h_background");
    // The same split as on the vertical bar, now on x: 20 pixels for the backward button, 150 for
    // the track and 30 for the forward button, which therefore begins at 170.
    EXPECT_EQ(background->getX(), 20.0f);
    EXPECT_EQ(background->getWidth(), 150.0f);
    EXPECT_EQ(background->getHeight(), 20.0f);
    EXPECT_TRUE(background->isAnchorLeft() && background->isAnchorRight());
    EXPECT_FALSE(background->isAnchorTop() || background->isAnchorBottom());
    EXPECT_EQ(forward->getImageName(), "ui.sb/right_normal");
    EXPECT_EQ(forward->getX(), 170.0f);
    EXPECT_TRUE(forward->isAnchorRight());
    area->setScrollOffset(750, 0);
    // Called directly in place of a frame, because setting the offset alone is not relied on to
    // move the slider.
    across->updateBar();
    lumenui::ImageButton* slider = across->getSkinnedButton(ScrollBar::Slider);
    EXPECT_EQ(slider->getWidth(), 37.5f);
    EXPECT_EQ(slider->getX(), 133.0f); // 20 + 112.5, to the nearest whole pixel
}

TEST_F(ScrollBarScene, TheBuiltSliderFollowsTheOffset)
{
    registerSkin();
    ASSERT_TRUE(bar->setProperty("skin", "sb"));
    lumenui::ImageButton* slider = bar->getSkinnedButton(ScrollBar::Slider);
    struct Case
    {
        const char* label;
        float content;
        float offset;
        bool stretched;
        float y, length;
    };
    // Stretched: the top is 20 + offset / content × 150, to the nearest whole pixel, so 76.25
    // becomes 76 and 132.5 becomes 133. With the image's length of 40 the slider has 150 - 40 =
    // 110 pixels to travel, and half of that gives 20 + 55 = 75. For a content of 25000 the length
    // would be 1.5.
    const Case cases[] = {
        {"stretched, half way", 1000, 375, true, 76, 37.5f},  {"stretched, at the end", 1000, 750, true, 133, 37.5f},
        {"image length, half way", 1000, 375, false, 75, 40}, {"stretched, held at 8", 25000, 0, true, 20, 8},
        {"stretched, content fits", 200, 0, true, 20, 150},   {"image length, content fits", 200, 0, false, 20, 40},
    };
    for (const Case& c : cases)
    {
        area->setHeight(c.content);
        area->setScrollOffset(0, c.offset);
        bar->setUseStretchedSlider(c.stretched);
        // The slider is brought into line by the update, so a frame has to pass between the
        // changes and the checks.
        frame();
        EXPECT_EQ(slider->getY(), c.y) << c.label;
        EXPECT_EQ(slider->getHeight(), c.length) << c.label;
    }
}

TEST_F(ScrollBarScene, APlacedSliderReplacesTheBuiltOneAndIsNeverResized)
{
    registerSkin();
    ASSERT_TRUE(bar->setProperty("skin", "sb"));
    // Valid just until the skin is emptied further down; after that the test asks the bar for its
    // built slider again instead of using this pointer.
    lumenui::ImageButton* built = bar->getSkinnedButton(ScrollBar::Slider);
    auto* thumb = add(new lumenui::ScrollBarButtonSlider("thumb"), bar);
    thumb->setRect(0, 0, 20, 30);
    EXPECT_EQ(bar->getButton(ScrollBar::Slider), thumb);
    EXPECT_EQ(bar->getPlacedButton(ScrollBar::Slider), thumb);
    // The built slider is hidden and not removed, which lets it come back as soon as the placed
    // one leaves.
    EXPECT_FALSE(built->isVisible());

    // A slider 30 long has 150 - 30 = 120 pixels to travel on the track: half the range gives 20 +
    // 60 = 80 and the end 20 + 120 = 140. Its own height must not change, even with stretching on.
    const std::pair<float, float> cases[] = {{0, 20}, {375, 80}, {750, 140}};
    for (const auto& [at, y] : cases)
    {
        area->setScrollOffset(0, at);
        frame();
        EXPECT_EQ(thumb->getY(), y) << at;
        EXPECT_EQ(thumb->getHeight(), 30.0f) << at;
    }
    // Centred while everything fits.
    area->setHeight(200);
    frame();
    // The middle of the track: 20 + (150 - 30) / 2 = 80.
    EXPECT_EQ(thumb->getY(), 80.0f);

    // The skinless look leaves the drawing to a placed slider.
    ASSERT_TRUE(bar->setProperty("skin", ""));
    // A moving area and height_hide switched off rule out both fading and fitting content as
    // reasons, so the empty drawing is due to the placed slider.
    area->dragSpeed = planar::Vector2(0, -300);
    bar->setHeightHide(false);
    EXPECT_TRUE(drawnRects(*bar).empty());
    area->dragSpeed = planar::Vector2();

    ASSERT_TRUE(bar->setProperty("skin", "sb"));
    // A skin built while a placed slider is present has to hide its own slider from the start, and
    // not just when one is added later.
    EXPECT_FALSE(bar->getSkinnedButton(ScrollBar::Slider)->isVisible());
    bar->unregisterChild(thumb);
    delete thumb;
    EXPECT_EQ(bar->getPlacedButton(ScrollBar::Slider), nullptr);
    EXPECT_EQ(bar->getButton(ScrollBar::Slider), bar->getSkinnedButton(ScrollBar::Slider));
    EXPECT_TRUE(bar->getSkinnedButton(ScrollBar::Slider)->isVisible());
}

TEST_F(ScrollBarScene, WithoutInertiaTheBarsMoveTheContentDirectly)
{
    area->setInertia(0.0f);
    struct Case
    {
        float from;
        float value;
        float to;
    };
    // The value is added to the offset and the result clamped to 0 to 750: 740 + 32 stops at 750
    // and 10 - 32 at 0. Fractions are kept.
    const Case cases[] = {{0, 32, 32}, {740, 32, 750}, {10, -32, 0}, {300, 0.5f, 300.5f}};
    for (const Case& c : cases)
    {
        area->setScrollOffset(0, c.from);
        bar->addScrollValue(c.value);
        EXPECT_EQ(offset(), c.to) << c.from << " + " << c.value;
    }

    // One wheel step is 32 pixels in whole pixels, on the bar's own axis.
    const float moves[][3] = {{0, 1, 32}, {0, -1, -32}, {0, 1.4f, 45}, {0, -1.4f, -45}, {3, 0, 0}};
    for (const auto& move : moves)
    {
        EXPECT_EQ(bar->calcScrollMove(move[0], move[1]), move[2]) << move[0] << ", " << move[1];
    }
    lumenui::ScrollBarH across("across");
    EXPECT_EQ(across.calcScrollMove(1, 5), 32.0f);

    // A wheel step over the container scrolls through the bar.
    area->setScrollOffset(0, 0);
    // The cursor is over the content and not over the bar, so the wheel has to find its way
    // through the container.
    moveCursor(planar::Vector2(50, 100));
    EXPECT_TRUE(root->onMouseScroll(0, 1));
    EXPECT_EQ(offset(), 32.0f);
}

TEST_F(ScrollBarScene, WithInertiaTheBarsGiveTheAreaASpeedThatTravelsTheDistance)
{
    // 100 pixels at 2000 px/s² need sqrt(400000) px/s against the motion of the offset.
    bar->addScrollValue(100);
    // The speed is sqrt(2 × 2000 × 100), negative because a growing offset moves the content up.
    EXPECT_NEAR(area->dragSpeed.y, -632.456f, 0.01f);
    coast();
    EXPECT_EQ(offset(), 100.0f);

    // A second request before the motion ends adds to what it still has to travel.
    bar->addScrollValue(100);
    // The second request arrives with no frame in between. Starting from 100, both distances must
    // be travelled, which ends at 300; replacing the first motion would end at 200.
    bar->addScrollValue(100);
    coast();
    EXPECT_EQ(offset(), 300.0f);

    // Backward, and never past the start.
    bar->addScrollValue(-500);
    coast();
    EXPECT_EQ(offset(), 0.0f);

    // With a grid, a short request still moves one cell; without inertia it moves exactly.
    bar->setGridSize(50);
    // 10 pixels are less than a cell of 50, so the motion is lengthened to one full cell. The same
    // request without inertia adds exactly 10, giving 60, which lies off the grid.
    bar->addScrollValue(10);
    coast();
    EXPECT_EQ(offset(), 50.0f);
    area->setInertia(0.0f);
    bar->addScrollValue(10);
    EXPECT_EQ(offset(), 60.0f);

    // A request after the offset was set directly starts from where the content stands.
    area->setInertia(2000.0f);
    bar->setGridSize(0);
    // This moves the content behind the bar's back. The next request has to count from 400 and not
    // from where the last motion was to end.
    area->setScrollOffset(0, 400);
    bar->addScrollValue(50);
    coast();
    EXPECT_EQ(offset(), 450.0f);
}

TEST_F(ScrollBarScene, SnappingEndsTheMotionOnAGridLine)
{
    bar->setGridSize(50);
    struct Case
    {
        const char* label;
        float view;
        float start;
        float travel;
        float snapped;
    };
    // Start plus snapped travel is a multiple of the 50 pixel grid in each row, for example 10 +
    // 40 = 50 and 110 - 110 = 0. In the paging rows the view is as long as one cell, and there
    // even a short travel from a line goes on to the next.
    const Case cases[] = {
        {"on a line, to the nearest line", 250, 0, 70, 50},
        {"off a line, to the nearest line", 250, 10, 70, 40},
        {"backward to the nearest line", 250, 110, -80, -110},
        {"paging, from a line: a full cell", 50, 0, 20, 50},
        {"paging, too short: back to the line", 50, 10, 5, -10},
        {"paging, against the offset: back", 50, 10, -20, -10},
        {"paging, on to the next line", 50, 10, 20, 40},
        {"paging, backward to the next line", 50, 40, -20, -40},
    };
    for (const Case& c : cases)
    {
        container->setHeight(c.view);
        area->setScrollOffset(0, c.start);
        // The area remembers its last offset and the time spent in a motion. Both are reset so
        // that a row does not start with what the row before left behind.
        area->lastScrollOffset = planar::Vector2(0, c.start);
        area->dragTimer = planar::Vector2();
        // The speed of a motion that travels c.travel pixels of offset.
        const float sign = c.travel > 0 ? -1.0f : 1.0f;
        // The inverse of coastDistance: a travel of 70 needs sqrt(2 × 2000 × 70), about 529 px/s.
        // snapToGrid then changes this speed, and the new distance is read back from it.
        area->dragSpeed = planar::Vector2(0, sign * std::sqrt(2.0f * area->getInertia() * std::fabs(c.travel)));
        bar->snapToGrid();
        // Compared with a tolerance because the distance passes through a square root and is
        // squared again in float.
        EXPECT_NEAR(coastDistance(), c.snapped, 0.01f) << c.label;
    }
}

TEST_F(ScrollBarScene, PagesGoAPageTowardTheClickButNotPastTheEnds)
{
    // Paging needs a slider to work with.
    EXPECT_EQ(bar->calcPageJump(planar::Vector2(0, 75), planar::Vector2(20, 150)), 0.0f);
    registerSkin();
    ASSERT_TRUE(bar->setProperty("skin", "sb"));
    struct Case
    {
        float offset;
        float clickY;
        float jump;
    };
    // The 150 pixel background maps onto the 1000 pixel content; a page is the container's 250.
    const Case cases[] = {
        {0, 75, 250}, {0, 0, 250}, {600, 150, 150}, {600, 15, -250}, {100, 0, -100}, {100, 15, 250},
    };
    for (const Case& c : cases)
    {
        area->setScrollOffset(0, c.offset);
        EXPECT_EQ(bar->calcPageJump(planar::Vector2(10, c.clickY), planar::Vector2(20, 150)), c.jump)
            << c.offset << " @ " << c.clickY;
    }

    // A click on the background below the slider pages forward.
    area->setInertia(0.0f);
    area->setScrollOffset(0, 0);
    // Places the slider at 20 to 57.5 for offset 0, so that the click at 150 meets the background
    // and not the slider.
    frame();
    click(planar::Vector2(90, 150));
    EXPECT_EQ(offset(), 250.0f);
}

TEST_F(ScrollBarScene, StepButtonsMoveAStepOfTheGridOrThirtyTwoPixels)
{
    registerSkin();
    ASSERT_TRUE(bar->setProperty("skin", "sb"));
    area->setInertia(0.0f);
    frame();
    // In the root's coordinates the bar covers x from 80 to 100; y = 185 lies in the forward
    // button, which covers 170 to 200, and y = 10 in the backward button, which covers 0 to 20.
    click(planar::Vector2(90, 185));
    EXPECT_EQ(offset(), 32.0f);
    click(planar::Vector2(90, 185));
    EXPECT_EQ(offset(), 64.0f);
    click(planar::Vector2(90, 10));
    EXPECT_EQ(offset(), 32.0f);
    // The sign of the grid is dropped: the step is 100, from 32 to 132.
    bar->setGridSize(-100);
    click(planar::Vector2(90, 185));
    EXPECT_EQ(offset(), 132.0f);
    // A grid smaller than 32 does not shorten the step; the larger of the two counts, so 132 goes
    // back by 32 to 100.
    bar->setGridSize(20);
    click(planar::Vector2(90, 10));
    EXPECT_EQ(offset(), 100.0f);
}

TEST_F(ScrollBarScene, TheSliderDragsTheContentAndIgnoresNothingWhileTheAreaCoasts)
{
    registerSkin();
    ASSERT_TRUE(bar->setProperty("skin", "sb"));
    ASSERT_TRUE(bar->setProperty("disabled_while_scrolling", "1"));
    // Without inertia the offset follows each call at once and can be checked without running
    // frames.
    area->setInertia(0.0f);
    frame();
    // Grabbed 10 pixels below its top; half the 112.5 pixel travel is half the 750 pixel range.
    moveCursor(planar::Vector2(90, 30));
    root->onMouseDown(1);
    dataset->processEvents();
    // The pointer has moved 86.25 - 30 = 56.25 pixels. Where the slider was grabbed doesn't
    // matter, just the distance from there; the slider itself comes to rest at 20 + 56.25, shown
    // at 76.
    moveCursor(planar::Vector2(90, 86.25f));
    root->onMouseMove();
    EXPECT_EQ(offset(), 375.0f);
    EXPECT_EQ(bar->getSkinnedButton(ScrollBar::Slider)->getY(), 76.0f);
    // The slider follows the pointer outside the bar too, and stops at the end.
    moveCursor(planar::Vector2(300, 390));
    root->onMouseMove();
    EXPECT_EQ(offset(), 750.0f);
    root->onMouseUp(1);
    dataset->processEvents();
    // After the release a move over the bar must change nothing, which shows that the slider has
    // let go of the pointer.
    moveCursor(planar::Vector2(90, 100));
    root->onMouseMove();
    EXPECT_EQ(offset(), 750.0f);

    // While the area coasts, the step and background buttons do nothing, the slider still drags.
    area->setScrollOffset(0, 0);
    frame();
    // The speed alone makes the area count as coasting. The clicks run events but no update, so
    // the -200 has to be found unchanged afterwards.
    area->dragSpeed = planar::Vector2(0, -200);
    click(planar::Vector2(90, 185));
    click(planar::Vector2(90, 150));
    EXPECT_EQ(offset(), 0.0f);
    EXPECT_EQ(area->dragSpeed.y, -200.0f);
    moveCursor(planar::Vector2(90, 30));
    root->onMouseDown(1);
    dataset->processEvents();
    // 11.25 pixels are a tenth of the 112.5 the slider can travel, so the offset is a tenth of
    // 750.
    moveCursor(planar::Vector2(90, 41.25f));
    root->onMouseMove();
    EXPECT_EQ(offset(), 75.0f);
}

// A bar declared in a dataset file: the skin builds its buttons in the dataset while it loads, and a slider
// declared inside the bar takes the built one's place.
class ScrollBarDataset : public UiDeviceFixture
{
protected:
    void SetUp() override
    {
        UiDeviceFixture::SetUp();
        lumenui::init();
    }
    void TearDown() override
    {
        lumenui::destroy();
        UiDeviceFixture::TearDown();
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the working directory
    // is the temporary folder for as long as the library runs.
    ResourceFolder folder;
};

TEST_F(ScrollBarDataset, TheSkinIsBuiltWhileLoadingAndADeclaredSliderTakesItsPlace)
{
    // Read as binary so that the bytes of the picture are copied unchanged. It is stored under the
    // name the Texture element asks for, because the dataset needs a file that can be loaded.
    std::ifstream picture(testpaths::fixtures() + "/halves.png", std::ios::binary);
    folder.write("data/sb.png", std::string(std::istreambuf_iterator<char>(picture), {}));
    folder.write("data/ui.dts", R"(<Dataset>
  <Texture filename="sb">
    <Image name="v_background" rect="0,0,20,10"/>
    <Image name="v_slider_normal" rect="0,0,20,40"/>
    <Image name="v_slider_hover" rect="0,0,20,40"/>
    <Image name="v_slider_pushed" rect="0,0,20,40"/>
    <Image name="down_normal" rect="0,0,20,30"/>
    <Image name="down_hover" rect="0,0,20,30"/>
    <Image name="down_pushed" rect="0,0,20,30"/>
    <Image name="up_normal" rect="0,0,20,20"/>
    <Image name="up_hover" rect="0,0,20,20"/>
    <Image name="up_pushed" rect="0,0,20,20"/>
  </Texture>
  <Object type="Container" name="list" rect="0,0,100,250">
    <Object type="ScrollArea" name="content" rect="0,0,100,1000"/>
    <Object type="ScrollBarV" name="bar" rect="80,0,20,200" skin="sb" grid_size="25">
      <Object type="ScrollBarButtonSlider" name="thumb" rect="0,0,20,30"/>
    </Object>
  </Object>
</Dataset>)");
    // The path is relative to the resources' working directory, which the folder member has
    // pointed at the temporary folder.
    lumenui::Dataset* ui = new lumenui::Dataset("data/ui.dts");
    ui->load();
    auto* container = ui->getObject<lumenui::Container*>("list");
    auto* area = ui->getObject<lumenui::ScrollArea*>("content");
    auto* bar = ui->getObject<lumenui::ScrollBarV*>("bar");
    auto* thumb = ui->getObject<lumenui::ScrollBarButtonSlider*>("thumb");
    EXPECT_EQ(container->getScrollArea(), area);
    EXPECT_EQ(container->getScrollBarV(), bar);
    EXPECT_EQ(bar->getGridSize(), 25.0f);
    EXPECT_EQ(bar->getButton(ScrollBar::Slider), thumb);
    lumenui::ImageButton* built = bar->getSkinnedButton(ScrollBar::Slider);
    // The built slider has to exist even though a declared one took its role; it is kept hidden,
    // just as when a slider is added in code.
    ASSERT_NE(built, nullptr);
    EXPECT_FALSE(built->isVisible());
    for (ScrollBar::ButtonRole role : {ScrollBar::Background, ScrollBar::Forward, ScrollBar::Backward})
    {
        lumenui::ImageButton* button = bar->getButton(role);
        ASSERT_NE(button, nullptr) << role;
        // The buttons aren't named in the file, so finding them by name shows that they were
        // registered in this dataset while it loaded.
        EXPECT_EQ(ui->tryGetObject(button->getName()), button);
        EXPECT_TRUE(button->isVisible());
    }
    lumenui::ImageButton* background = bar->getButton(ScrollBar::Background);
    EXPECT_EQ(background->getY(), 20.0f);
    EXPECT_EQ(background->getHeight(), 150.0f);

    area->setScrollOffset(0, 750);
    // Updating the container is enough to reach the bar inside it. At the end of the range the
    // declared slider stands at 20 + (150 - 30) = 140 with its own height.
    container->update(0.01f);
    EXPECT_EQ(thumb->getY(), 140.0f);
    EXPECT_EQ(thumb->getHeight(), 30.0f);
}

} // namespace
} // namespace tarn::test

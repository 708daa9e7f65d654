// The container's scroll references and the scroll area: offset clamping, properties, dragging with its
// threshold, the claim of a press over a child, coasting, and the resize and copy rules.
#include <gtest/gtest.h>

#include <cmath>

#include "../base/LogCapture.h"
#include "tests/ui/WidgetScene.h"
#include "ui/objects/ImageButton.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/ScrollArea.h"

using lumenui::Container;
using lumenui::ScrollArea;

namespace
{

// A 100 x 100 container at the root's origin holding a 100 x 1000 area.
class ScrollAreaTest : public tarn::test::WidgetScene
{
protected:
    void SetUp() override
    {
        // The base scene has to be up before add is used. The sizes chosen below leave 1000 - 100
        // = 900 pixels of scroll range on y and none on x, which the expected offsets in the tests
        // rest on.
        WidgetScene::SetUp();
        container = add(new Container("box"));
        container->setRect(0, 0, 100, 100);
        area = add(new ScrollArea("area"), container);
        area->setRect(0, 0, 100, 1000);
    }

    // Presses at start, moves to end over frames of 0.01 s, releases there and lets it coast for a second.
    void drag(planar::Vector2 start, planar::Vector2 end, int steps = 1)
    {
        press(start);
        // A frame with the pointer still at the press position, so the travel of the steps that
        // follow is counted from start.
        frame(start);
        for (int i = 1; i <= steps; ++i)
        {
            // Steps are equal parts of the way, so the step count sets the release speed: 80
            // pixels in 2 steps puts 40 pixels into the last frame.
            frame(start + (end - start) * ((float)i / steps));
        }
        // Ends with the release and runs no further frames; a test that wants the coasting calls
        // coast itself.
        release(end);
    }
    void coast(float seconds)
    {
        // Rounded instead of truncated, because a float quotient such as 0.35 / 0.01 can land just
        // below the whole number and would lose a frame.
        for (int i = 0; i < (int)std::lround(seconds / 0.01f); ++i)
        {
            // The pointer stays where it was left, so these frames bring no movement of their own
            // into the motion.
            frame(lumenui::getCursorPosition());
        }
    }

    Container* container = nullptr;
    ScrollArea* area = nullptr;
};

TEST_F(ScrollAreaTest, TheAttachedAreaAndOnlyItIsTheContainersScrollArea)
{
    EXPECT_EQ(container->getScrollArea(), area);
    // Removing detaches the area without destroying it, which is why the same pointer can be added
    // again below.
    container->removeChild(area);
    EXPECT_EQ(container->getScrollArea(), nullptr);
    container->addChild(area);
    EXPECT_EQ(container->getScrollArea(), area);
    // Destroying the area with the container still alive must not leave the container pointing at it.
    dataset->destroyObjects(area);
    EXPECT_EQ(container->getScrollArea(), nullptr);
}

TEST_F(ScrollAreaTest, ContainerCopiesStartWithoutScrollReferences)
{
    container->setDebugColor(lumen::Color(1, 2, 3, 4));
    // Cloned while the area is still attached, so the empty child list and the null scroll area
    // show what the copy leaves out.
    std::unique_ptr<Container> copy(container->clone());
    EXPECT_EQ(copy->getClassName(), "Container");
    EXPECT_EQ(copy->getScrollArea(), nullptr);
    EXPECT_TRUE(copy->getChildObjects().empty());
    EXPECT_EQ(copy->getDebugColor(), lumen::Color(1, 2, 3, 4));
    // The default colour differs from the one set above, so the copy's 1, 2, 3, 4 can't have come
    // from a fresh construction.
    EXPECT_EQ(Container("fresh").getDebugColor(), lumen::Color(255, 0, 0, 32));
}

TEST_F(ScrollAreaTest, OffsetIsClampedToTheContentThatDoesNotFit)
{
    struct Case
    {
        planar::Vector2 content;
        planar::Vector2 requested;
        planar::Vector2 expected;
    };
    // The range on each axis is the content minus the container's 100, but at least 0: a content
    // of 1000 gives 0 to 900, 250 gives 0 to 150, and 80 or 50 give 0 alone.
    const Case cases[] = {
        {{100, 1000}, {0, 250.5f}, {0, 250.5f}}, // not brought to whole pixels
        {{100, 1000}, {0, 900}, {0, 900}},
        {{100, 1000}, {0, 901}, {0, 900}},
        {{100, 1000}, {0, -5}, {0, 0}},
        {{100, 1000}, {30, 10}, {0, 10}}, // fits horizontally: that axis stays 0
        {{250, 80}, {200, 40}, {150, 0}},
        {{50, 50}, {-10, 10}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        area->setSize(c.content.x, c.content.y);
        area->setScrollOffset(c.requested);
        EXPECT_EQ(area->getScrollOffset(), c.expected) << c.content.x << "x" << c.content.y;
        // The offset is realised as the area's position with the sign turned: at offset 250.5 the
        // area stands at y = -250.5 in its container.
        EXPECT_EQ(area->getPosition(), -c.expected);
    }
    // Without a container there is nothing to measure a range against, so even a negative offset
    // is kept as given.
    ScrollArea loose("loose");
    loose.setScrollOffset(-7, 5000);
    EXPECT_EQ(loose.getScrollOffset(), planar::Vector2(-7, 5000));
}

TEST_F(ScrollAreaTest, ShrinkingTheContentPullsTheOffsetBackInside)
{
    area->setScrollOffset(0, 900);
    // No new offset is requested here; the resize itself must clamp. 400 - 100 leaves 300, and 60
    // is smaller than the container, which leaves 0.
    area->setHeight(400);
    EXPECT_EQ(area->getScrollOffset(), planar::Vector2(0, 300));
    area->setHeight(60);
    EXPECT_EQ(area->getScrollOffset(), planar::Vector2(0, 0));
}

TEST_F(ScrollAreaTest, Properties)
{
    EXPECT_EQ(area->getProperty("allow_drag"), "0");
    EXPECT_EQ(area->getProperty("inertia"), "2000.000000");
    EXPECT_EQ(area->getProperty("drag_threshold"), "16.000000");
    EXPECT_EQ(area->getProperty("drag_max_speed"), "0.000000");
    EXPECT_EQ(area->getProperty("swap_scroll_wheels"), "0");
    EXPECT_TRUE(area->isClip());
    EXPECT_EQ(area->getDebugColor(), lumen::Color(255, 255, 0, 32));
    struct Case
    {
        const char* name;
        const char* value;
        const char* readBack;
    };
    // Rows run in order on one area, so a later row for the same name replaces the earlier value.
    // Text that is no number reads as 0, and a negative inertia is stored without clamping.
    const Case cases[] = {
        {"allow_drag", "yes", "1"},       {"allow_drag", "FALSE", "0"},         {"allow_drag", "", "0"},
        {"inertia", "-3.5", "-3.500000"}, {"inertia", "fast", "0.000000"},      {"drag_threshold", "4", "4.000000"},
        {"drag_max_speed", "900", "900.000000"}, {"swap_scroll_wheels", "1", "1"},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(area->setProperty(c.name, c.value)) << c.name;
        EXPECT_EQ(area->getProperty(c.name), c.readBack) << c.name << " = '" << c.value << "'";
    }
    harray<stratum::String> names;
    for (const lumenui::PropertyDescription& description : area->getPropertyDescriptions())
    {
        names.add(description.name);
    }
    // The area adds five descriptions to those of a plain object; index -1 reads the last element
    // of an harray.
    EXPECT_EQ(names.size(), lumenui::Object("o").getPropertyDescriptions().size() + 5);
    EXPECT_EQ(names[-1], "swap_scroll_wheels");
    // A name the area doesn't add itself still has to reach the base class, and an unknown one
    // must be refused with exactly one log line.
    EXPECT_TRUE(area->setProperty("visible", "0"));
    EXPECT_FALSE(area->isVisible());
    tarn::test::LogCapture log;
    EXPECT_FALSE(area->setProperty("no_such", "1"));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains("Could not set property 'no_such'")) << log.lines()[0];
}

TEST_F(ScrollAreaTest, PointerTravelMustReachTheThresholdToStartADrag)
{
    area->setProperty("allow_drag", "1");
    press({50, 50});
    frame({50, 50});
    // Each axis has moved 15 pixels, one short of the default threshold of 16. The diagonal is
    // about 21.2 pixels, so a check on the straight distance would already start a drag here.
    frame({35, 35});
    EXPECT_FALSE(area->isDragging());
    EXPECT_EQ(area->getScrollOffset(), planar::Vector2(0, 0));
    // Exactly 16 pixels on y: reaching the threshold is enough, it need not be exceeded.
    frame({50, 34});
    ASSERT_TRUE(area->isDragging());
    // No dead zone: the content follows the pointer from the press position.
    EXPECT_EQ(area->getScrollOffset(), planar::Vector2(0, 16));
    frame({50, 10});
    EXPECT_EQ(area->getScrollOffset(), planar::Vector2(0, 40));
    release({50, 10});
    EXPECT_FALSE(area->isDragging());
}

TEST_F(ScrollAreaTest, ContentThatFitsNeverDrags)
{
    area->setProperty("allow_drag", "1");
    // Content as large as the container leaves a range of 0, so 80 pixels of travel, well over the
    // threshold, still must not start a motion.
    area->setSize(100, 100);
    drag({50, 90}, {50, 10}, 4);
    EXPECT_EQ(area->getScrollOffset(), planar::Vector2(0, 0));
    EXPECT_FALSE(area->isScrolling());
}

TEST_F(ScrollAreaTest, AChildButtonClicksUnlessTheContentIsDragged)
{
    area->setProperty("allow_drag", "1");
    lumenui::ImageButton* button = add(new lumenui::ImageButton("button"), area);
    button->setRect(0, 0, 100, 100);
    listen(button, "Click");
    listen(button, "MouseDown");

    // 5 pixels on each axis stay below the threshold, so the press remains the button's and its
    // release counts as a click.
    drag({50, 50}, {55, 45});
    frame({55, 45});
    EXPECT_EQ(journal, harray<stratum::String>({"button MouseDown", "button Click"}));
    EXPECT_EQ(area->getScrollOffset(), planar::Vector2(0, 0));

    journal.clear();
    // 40 pixels pass the threshold. The button has had its MouseDown by then, so the area can just
    // withhold the Click, and the button must not stay pushed.
    drag({50, 60}, {50, 20});
    frame({50, 20});
    EXPECT_EQ(journal, harray<stratum::String>({"button MouseDown"}));
    EXPECT_FALSE(button->isPushed());
    EXPECT_GT(area->getScrollOffset().y, 0.0f);
}

TEST_F(ScrollAreaTest, AFlingCoastsItsBrakingDistanceOnWholePixels)
{
    // 1000 px/s against the default 2000 px/s²: 0.5 s and 250 pixels.
    area->dragSpeed = planar::Vector2(0, -1000);
    // The speed is written straight into the area without a press or release, so this call has to
    // follow by hand before the first frame.
    area->_adjustDragSpeed();
    coast(0.2f);
    EXPECT_TRUE(area->isScrolling());
    EXPECT_EQ(area->getScrollOffset(), planar::Vector2(0, 160)); // 1000 × 0.2 − 2000 × 0.2² / 2
    // 0.2 + 0.35 = 0.55 s in total, a little more than the 0.5 s the braking takes, so the motion
    // has ended by itself and its timer is back at 0.
    coast(0.35f);
    EXPECT_FALSE(area->isScrolling());
    EXPECT_EQ(area->getScrollOffset(), planar::Vector2(0, 250));
    EXPECT_EQ(area->dragTimer, planar::Vector2(0, 0));
}

TEST_F(ScrollAreaTest, CoastingStopsAtTheContentEdge)
{
    area->setScrollOffset(0, 850);
    area->dragSpeed = planar::Vector2(0, -1000);
    area->_adjustDragSpeed();
    // In 0.2 s this speed would cover 160 pixels, but 50 remain below 850. The motion must end at
    // the edge at once and not stay active for the rest of its 0.5 s.
    coast(0.2f);
    EXPECT_EQ(area->getScrollOffset(), planar::Vector2(0, 900));
    EXPECT_FALSE(area->isScrolling());
}

TEST_F(ScrollAreaTest, ReleasedDragCoastsWithThePointersLastSpeed)
{
    area->setProperty("allow_drag", "1");
    // 40 pixels up in the last frame of 0.01 s: 4000 px/s, which brakes over 4000² / 4000 = 4000 pixels, more
    // than the content has: it ends at the bottom edge.
    drag({50, 90}, {50, 10}, 2);
    // The speed is the pointer's and runs against the offset: moving up gives a negative speed and
    // a growing offset.
    EXPECT_EQ(area->dragSpeed, planar::Vector2(0, -4000));
    EXPECT_EQ(area->getScrollOffset(), planar::Vector2(0, 80));
    coast(1.0f);
    EXPECT_EQ(area->getScrollOffset(), planar::Vector2(0, 900));
    EXPECT_FALSE(area->isScrolling());

    struct Case
    {
        const char* inertia;
        const char* maxSpeed;
        planar::Vector2 speed;
        float rest;
    };
    // Both rows drag down 80 pixels from 900 and so release at 820. With the cap, 1000² / (2 ×
    // 2000) = 250 more pixels lead to 570. Without inertia the speed is still recorded as 4000,
    // though nothing moves by it.
    const Case cases[] = {
        {"0", "0", {0, 4000}, 820},       // no coasting: stops dead where released
        {"2000", "1000", {0, 1000}, 570}, // capped to 1000 px/s: 250 pixels more
    };
    for (const Case& c : cases)
    {
        area->setScrollOffset(0, 900);
        area->setProperty("inertia", c.inertia);
        area->setProperty("drag_max_speed", c.maxSpeed);
        drag({50, 10}, {50, 90}, 2);
        EXPECT_EQ(area->dragSpeed, c.speed) << c.inertia;
        coast(1.0f);
        EXPECT_EQ(area->getScrollOffset(), planar::Vector2(0, c.rest)) << c.inertia;
    }
}

TEST_F(ScrollAreaTest, APressStopsACoastingMotionInPlace)
{
    area->setProperty("allow_drag", "1");
    area->dragSpeed = planar::Vector2(0, -1000);
    area->_adjustDragSpeed();
    coast(0.1f);
    const planar::Vector2 caught = area->getScrollOffset();
    press({50, 50});
    // The pointer rests for two frames before the release, so the release has no pointer speed to
    // pass on and the content stays where it was caught.
    frame({50, 50});
    frame({50, 50});
    release({50, 50});
    coast(0.5f);
    EXPECT_EQ(area->getScrollOffset(), caught);
    EXPECT_FALSE(area->isScrolling());
}

TEST_F(ScrollAreaTest, WithoutInertiaALaterPressOnAChildIsAClickNotADrag)
{
    area->setProperty("allow_drag", "1");
    area->setProperty("inertia", "0");
    lumenui::ImageButton* button = add(new lumenui::ImageButton("button"), area);
    // As tall as the whole content, so the button is still under the pointer after the first drag
    // has scrolled by 80 pixels.
    button->setRect(0, 0, 100, 1000);
    listen(button, "Click");
    drag({50, 90}, {50, 10}, 2);
    frame({50, 10});
    EXPECT_FALSE(area->isScrolling());
    // A press without travel. The speed left over from the first release must not turn it into a
    // drag, and the single Click in the journal also shows that the first drag gave none.
    drag({50, 50}, {50, 50});
    frame({50, 50});
    EXPECT_EQ(journal, harray<stratum::String>({"button Click"}));
}

TEST_F(ScrollAreaTest, ANestedScrollableAreaKeepsItsOwnPress)
{
    area->setProperty("allow_drag", "1");
    Container* inner = add(new Container("inner"), area);
    inner->setRect(0, 0, 100, 50);
    ScrollArea* innerArea = add(new ScrollArea("inner_area"), inner);
    // 500 pixels of content in a 50 pixel container can scroll, so the inner area has a use for
    // the press and the outer one must not take it.
    innerArea->setRect(0, 0, 100, 500);
    innerArea->setProperty("allow_drag", "1");
    lumenui::Object* content = add(new lumenui::Object("content"), innerArea);
    content->setRect(0, 0, 100, 500);

    press({50, 25});
    EXPECT_TRUE(innerArea->isPushed());
    EXPECT_FALSE(area->isPushed());
    release({50, 25});

    // Once the inner content fits, the press over it belongs to the outer area.
    innerArea->setHeight(50);
    content->setHeight(50);
    press({50, 25});
    EXPECT_TRUE(area->isPushed());
    release({50, 25});
}

TEST_F(ScrollAreaTest, TheWheelIsNotConsumedWithoutBars)
{
    // The pointer is over scrollable content, so the refusal comes from the missing bars and not
    // from a miss.
    lumenui::setCursorPosition({50, 50});
    EXPECT_FALSE(root->onMouseScroll(0, 1));
    EXPECT_EQ(area->getScrollOffset(), planar::Vector2(0, 0));
}

TEST_F(ScrollAreaTest, ACopyKeepsThePropertiesButNotTheMotion)
{
    area->setProperty("allow_drag", "1");
    area->setProperty("inertia", "500");
    area->setProperty("drag_threshold", "3");
    area->setProperty("drag_max_speed", "70");
    area->setProperty("swap_scroll_wheels", "1");
    area->dragSpeed = planar::Vector2(0, -1000);
    // Pressed before cloning, so that the copy is made in the middle of an interaction: it takes
    // over the pushed state but starts with a speed of 0.
    press({50, 50});
    std::unique_ptr<ScrollArea> copy(area->clone());
    EXPECT_EQ(copy->getClassName(), "ScrollArea");
    for (const char* name : {"allow_drag", "inertia", "drag_threshold", "drag_max_speed", "swap_scroll_wheels"})
    {
        EXPECT_EQ(copy->getProperty(name), area->getProperty(name)) << name;
    }
    EXPECT_TRUE(copy->isPushed());
    EXPECT_EQ(copy->dragSpeed, planar::Vector2(0, 0));
    EXPECT_FALSE(copy->isScrolling() && copy->isDragging());
    release({50, 50});
}

} // namespace

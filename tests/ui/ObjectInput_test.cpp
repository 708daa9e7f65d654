// Input routing down the object tree and hit testing.
#include <gtest/gtest.h>

#include <functional>

#include "ui/Dataset.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

using lumenui::Object;

namespace
{

// Sends input events into small object trees and checks who hears them, in what order, and which
// object lies under a point. Each Receiver hook writes a line to the shared journal and answers
// with its switch, so a test reads the route back from the journal and the outcome from the return
// value. The routing fixture clears the journal before each test, since it outlives them. The hit
// tests ignore the journal and use receivers only for their rectangles. The cursor position is
// also shared state, so tests that move it set it back at the end.
harray<stratum::String> journal;

// Journals every hook call as "<hook> <name>" and consumes what its switches say.
class Receiver : public Object
{
public:
    // The default area makes "root", "low" and "high" cover the same 100 by 100 square.
    explicit Receiver(const stratum::String& name, planar::Rectangle area = planar::Rectangle(0, 0, 100, 100))
        : Object(name)
    {
        rect = area;
    }
    // Only the dataset pointer matters to the focus.
    void joinDataset(lumenui::Dataset* owner) { dataset = owner; }

    // All switches start off, so by default an event travels on past this receiver. Press and
    // release have their own switches; the other hooks that return a result share one.
    bool consumeDown = false;
    bool consumeUp = false;
    bool consumeOthers = false;

protected:
    // The line is added before the result is returned, so a hook that declines still shows up:
    // with consumeDown off, a press on "low" adds "down low" and returns false.
    bool record(const char* hook, bool result)
    {
        journal.add(stratum::String(hook) + " " + name);
        return result;
    }
    bool _onMouseDown(int) override { return record("down", consumeDown); }
    bool _onMouseUp(int) override { return record("up", consumeUp); }
    // A cancel has no result, so no receiver can end its journey.
    void _onMouseCancel(int) override { record("cancel", false); }
    bool _onMouseMove() override { return record("move", consumeOthers); }
    bool _onMouseScroll(float, float) override { return record("scroll", consumeOthers); }
    bool _onKeyDown(int) override { return record("keydown", consumeOthers); }
    bool _onKeyUp(int) override { return record("keyup", consumeOthers); }
    bool _onChar(int) override { return record("char", consumeOthers); }
    bool _onTouch(const harray<planar::Vector2>&) override { return record("touch", consumeOthers); }
    bool _onButtonDown(int) override { return record("buttondown", consumeOthers); }
    bool _onButtonUp(int) override { return record("buttonup", consumeOthers); }
};

// A root with two overlapping children, "low" (drawn first) and "high" (drawn on top).
class InputRouting : public testing::Test
{
protected:
    // "high" is attached last, which puts it on top and makes it the first to be asked.
    void SetUp() override
    {
        journal.clear();
        root.addChild(&low);
        root.addChild(&high);
    }
    // The children are fixture members, not heap objects, so they are only detached here, never
    // deleted.
    void TearDown() override
    {
        for (lumenui::BaseObject* child : root.getChildren())
        {
            root.removeChild(child);
        }
    }
    Receiver root{"root"}, low{"low"}, high{"high"};
};

// Takes away one consumer per round, so the route grows by one receiver each time. Parents are
// asked after their children, and the press returns false only once "root" has declined too.
TEST_F(InputRouting, TopmostConsumerEndsThePress)
{
    low.consumeDown = high.consumeDown = true;
    EXPECT_TRUE(root.onMouseDown(1));
    EXPECT_EQ(journal, harray<stratum::String>({"down high"}));
    journal.clear();
    high.consumeDown = false;
    EXPECT_TRUE(root.onMouseDown(1));
    EXPECT_EQ(journal, harray<stratum::String>({"down high", "down low"}));
    journal.clear();
    low.consumeDown = false;
    EXPECT_FALSE(root.onMouseDown(1));
    EXPECT_EQ(journal, harray<stratum::String>({"down high", "down low", "down root"}));
}

// "high" declines the release and "low" takes it, so "root" never hears "up". The cancel then goes
// to everyone except the consumer, parent first, including "root", which was not asked about the
// release.
TEST_F(InputRouting, ReleaseConsumedBelowCancelsTheOthers)
{
    low.consumeUp = true;
    EXPECT_TRUE(root.onMouseUp(1));
    EXPECT_EQ(journal, harray<stratum::String>({"up high", "up low", "cancel root", "cancel high"}));
}

// Cancel skips the visibility and enabled checks that stop other events. It runs parent first,
// then the topmost child, and returns false when nobody consumes.
TEST_F(InputRouting, CancelReachesHiddenAndDisabledObjects)
{
    high.setVisible(false);
    low.setEnabled(false);
    EXPECT_FALSE(root.onMouseCancel(1));
    EXPECT_EQ(journal, harray<stratum::String>({"cancel root", "cancel high", "cancel low"}));
}

// One way of changing "high", with the events expected to get through afterwards. The expectation
// holds for "high" and for its child alike.
struct GateCase
{
    const char* name;
    std::function<void(Object& high)> change;
    // Which events still reach "high": the pointer events, the others.
    bool pointer;
    bool others;
};

class InputGates : public InputRouting, public testing::WithParamInterface<GateCase>
{
};

// Nothing consumes here, so an event that misses a receiver was stopped by the gate and not by
// another receiver. The change is made to "high" alone; its child shows whether the gate closes
// the whole branch.
TEST_P(InputGates, DecideWhoHearsWhat)
{
    Receiver child("child");
    high.addChild(&child);
    GetParam().change(high);
    root.onMouseDown(1);
    root.onMouseUp(1);
    root.onMouseMove();
    root.onMouseScroll(0, 1);
    root.onKeyDown(5);
    root.onKeyUp(5);
    root.onChar('a');
    // An empty touch list is still delivered, as the "Plain" case expects "touch high".
    root.onTouch({});
    root.onButtonDown(11);
    root.onButtonUp(11);
    const stratum::String names[] = {"high", "child"};
    for (const stratum::String& who : names)
    {
        EXPECT_EQ(journal.contains("down " + who), GetParam().pointer) << who;
        EXPECT_EQ(journal.contains("up " + who), GetParam().pointer) << who;
        // Move, scroll and touch count among the others, so DisabledRecursive does not stop them
        // although they come from a pointer.
        for (const char* hook : {"move", "scroll", "keydown", "keyup", "char", "touch", "buttondown", "buttonup"})
        {
            EXPECT_EQ(journal.contains(stratum::String(hook) + " " + who), GetParam().others) << hook << " " << who;
        }
    }
    // The child is local to this test while "high" lives until the fixture ends, so the link must
    // go before the child does.
    high.removeChild(&child);
}

// "Plain" is the control case. The names given here become the test name suffixes.
INSTANTIATE_TEST_SUITE_P(
    Gates, InputGates,
    testing::Values(GateCase{"Plain", [](Object&) {}, true, true},
                    GateCase{"Invisible", [](Object& o) { o.setVisible(false); }, false, false},
                    GateCase{"Transparent", [](Object& o) { o.setAlpha(0); }, false, false},
                    GateCase{"Disabled", [](Object& o) { o.setEnabled(false); }, false, false},
                    GateCase{"HitTestDisabled", [](Object& o) { o.setHitTest(Object::Disabled); }, true, true},
                    GateCase{"HitTestDisabledRecursive", [](Object& o) { o.setHitTest(Object::DisabledRecursive); },
                             false, true}),
    [](const testing::TestParamInfo<GateCase>& info) { return info.param.name; });

// "focused" is not in the tree; it shares only the dataset with "root". A key press leaves the
// focus alone, and so does a mouse press while "root" has hit testing disabled. The same press
// clears it once "root" is hit-testable.
TEST_F(InputRouting, PressRemovesTheDatasetFocusAtTheFirstHitTestableObject)
{
    lumenui::Dataset dataset("", "input");
    Receiver focused("focused");
    root.joinDataset(&dataset);
    focused.joinDataset(&dataset);
    dataset.focus(&focused);
    root.setHitTest(Object::Disabled);
    root.onKeyDown(1);
    EXPECT_EQ(dataset.getFocusedObject(), &focused);
    root.onMouseDown(1);
    EXPECT_EQ(dataset.getFocusedObject(), &focused);
    root.setHitTest(Object::Enabled);
    root.onMouseDown(1);
    EXPECT_EQ(dataset.getFocusedObject(), nullptr);
    // "root" belongs to the fixture and outlives the local dataset, so its pointer must be cleared
    // here.
    root.joinDataset(nullptr);
    focused.joinDataset(nullptr);
}

TEST(HitTest, TopmostEnabledObjectUnderThePoint)
{
    Receiver root("root", planar::Rectangle(0, 0, 200, 200));
    Receiver low("low", planar::Rectangle(10, 10, 50, 50));
    Receiver high("high", planar::Rectangle(30, 30, 50, 50));
    Receiver inner("inner", planar::Rectangle(0, 0, 10, 10));
    root.addChild(&low);
    root.addChild(&high);
    high.addChild(&inner);
    struct Case
    {
        planar::Vector2 point;
        Object* expected;
    };
    // Child rectangles are relative to the parent: "inner" covers 30 to 40 in root coordinates,
    // "low" 10 to 60 and "high" 30 to 80. So 35,35 lies in all of them and the deepest topmost one
    // wins, while 45,45 has left "inner". At 200,100 the point is on the right edge of "root" and
    // hits nothing.
    const Case cases[] = {
        {{35, 35}, &inner}, {{45, 45}, &high}, {{15, 15}, &low}, {{150, 150}, &root}, {{200, 100}, nullptr},
        // The left and top edges are inside, the right and bottom edges outside.
        {{10, 10}, &low}, {{79.99f, 79.99f}, &high}, {{80, 80}, &root}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(root.getChildUnderPoint(c.point), c.expected) << c.point.x << "," << c.point.y;
    }
    // Disabled takes out only "high" itself: its child is still hit, and beside the child the
    // point falls through to "low". DisabledRecursive takes the child out too.
    high.setHitTest(Object::Disabled);
    EXPECT_EQ(root.getChildUnderPoint(35, 35), &inner);
    EXPECT_EQ(root.getChildUnderPoint(45, 45), &low);
    high.setHitTest(Object::DisabledRecursive);
    EXPECT_EQ(root.getChildUnderPoint(35, 35), &low);
    high.setHitTest(Object::Enabled);
    // Being disabled does not hide an object from hit testing, though it stops input events from
    // reaching it.
    high.setEnabled(false);
    EXPECT_EQ(root.getChildUnderPoint(45, 45), &high);
    // Zero alpha removes the whole branch. Alpha is restored before the next step so that the zero
    // vertical scale alone explains the miss.
    high.setAlpha(0);
    EXPECT_EQ(root.getChildUnderPoint(35, 35), &low);
    high.setAlpha(255);
    high.setScale(planar::Vector2(1, 0));
    EXPECT_EQ(root.getChildUnderPoint(45, 45), &low);
    high.removeChild(&inner);
    root.removeChild(&low);
    root.removeChild(&high);
}

// The child spans 40 to 80 and its parent ends at 50. Unclipped, 60,60 hits the overhanging part;
// clipped, only the overlap from 40 to 50 counts.
TEST(HitTest, ClippedChildIsNotHitOutsideItsParent)
{
    Receiver parent("parent", planar::Rectangle(0, 0, 50, 50));
    Receiver child("child", planar::Rectangle(40, 40, 40, 40));
    parent.addChild(&child);
    EXPECT_TRUE(child.isPointInside(planar::Vector2(60, 60)));
    child.setClip(true);
    EXPECT_FALSE(child.isPointInside(planar::Vector2(60, 60)));
    EXPECT_TRUE(child.isPointInside(planar::Vector2(45, 45)));
    parent.removeChild(&child);
}

// The pivot is the centre, at 120,110 in the parent. A quarter turn swaps the extents to 110 to
// 130 across and 90 to 130 down, so 120,125 is inside only because of the turn and 135,110 outside
// only because of it.
TEST(HitTest, RotatedObjectsAndTheCallback)
{
    Receiver object("o", planar::Rectangle(100, 100, 40, 20));
    object.setPivot(planar::Vector2(20, 10));
    object.setAngle(90);
    EXPECT_TRUE(object.isPointInside(planar::Vector2(120, 125)));
    EXPECT_FALSE(object.isPointInside(planar::Vector2(135, 110)));
    // The callback replaces the geometric test in both directions: it accepts a point far outside
    // and refuses one that was a hit above.
    object.setIsPointInsideCallback([](Object*, const planar::Vector2& point) { return point.x < 0; });
    EXPECT_TRUE(object.isPointInside(planar::Vector2(-1, 500)));
    EXPECT_FALSE(object.isPointInside(planar::Vector2(120, 125)));
}

// The first answer is kept while the cursor moves, until update() or clearChildUnderCursor() drops
// it. "Nothing under the cursor" is remembered as well: after the cursor returns to 50,50 the
// answer stays null until cleared.
TEST(HitTest, CursorAnswerIsRememberedUntilCleared)
{
    Receiver root("root", planar::Rectangle(0, 0, 100, 100));
    lumenui::setCursorPosition(planar::Vector2(50, 50));
    EXPECT_EQ(root.getChildUnderCursor(), &root);
    lumenui::setCursorPosition(planar::Vector2(500, 500));
    EXPECT_EQ(root.getChildUnderCursor(), &root);
    root.update(0.0f);
    EXPECT_EQ(root.getChildUnderCursor(), nullptr);
    lumenui::setCursorPosition(planar::Vector2(50, 50));
    EXPECT_EQ(root.getChildUnderCursor(), nullptr);
    root.clearChildUnderCursor();
    EXPECT_EQ(root.getChildUnderCursor(), &root);
    lumenui::setCursorPosition(planar::Vector2());
}

TEST(HitTest, ARemovedBranchIsForgottenUnderTheCursor)
{
    Receiver root("root", planar::Rectangle(0, 0, 100, 100));
    Receiver panel("panel", planar::Rectangle(0, 0, 50, 50));
    Receiver button("button", planar::Rectangle(10, 10, 20, 20));
    root.addChild(&panel);
    panel.addChild(&button);
    lumenui::setCursorPosition(planar::Vector2(15, 15));
    // Both lookups must run before the removal, so that "root" and "panel" each hold a remembered
    // answer that could go stale.
    ASSERT_EQ(root.getChildUnderCursor(), &button);
    ASSERT_EQ(panel.getChildUnderCursor(), &button);
    // Every ancestor forgets it, not only the parent.
    panel.removeChild(&button);
    EXPECT_EQ(root.getChildUnderCursor(), &panel);
    EXPECT_EQ(panel.getChildUnderCursor(), &panel);
    root.removeChild(&panel);
    EXPECT_EQ(root.getChildUnderCursor(), &root);
    lumenui::setCursorPosition(planar::Vector2());
}

} // namespace

// The animation shortcuts, destruction and the derived geometry of the "object" namespace.
#include <gtest/gtest.h>

#include "tests/engine/BindingFixture.h"
#include "ui/Animator.h"

namespace tarn::test
{
namespace
{

// A Lua chunk that must fail, paired with the exact error text, so a reworded message breaks the
// test as surely as a missing check.
struct Failure
{
    const char* code;
    const char* message;
};

// Gives the tests a door that is both an object of the "intro" chapter and attached to the active
// scene. Scripts can then reach it by the bare name 'door', while the C++ side inspects the same
// object through the pointer.
class ObjectAnimationTest : public BindingFixture
{
protected:
    void SetUp() override
    {
        BindingFixture::SetUp();
        start();
        door = chapter("intro")->getObject("door");
        Scene::attachObject(door);
    }

    // Runs the dynamic animators of the door for three seconds.
    void animate()
    {
        // Thirty steps of 0.1 add up to about three seconds, so a shortcut delayed by one second
        // still has two left to reach its target. A case with a longer delay needs more steps
        // here.
        for (int i = 0; i < 30; ++i)
        {
            door->update(0.1f);
        }
    }

    lumenui::Object* door = nullptr;
};

TEST_F(ObjectAnimationTest, ShortcutsReachTheirTargets)
{
    // One script call and the full state expected of the door afterwards. The properties the call
    // doesn't name are listed too, so a shortcut that disturbs a second property fails.
    struct Case
    {
        const char* code;
        const char* rect;
        planar::Vector2 scale;
        float angle;
        int alpha;
    };
    // The start values differ from the target in each row, so a shortcut that did nothing would be
    // noticed. Inside this test the local name hides the fixture's start() method.
    const planar::Rectangle start(10.0f, 20.0f, 30.0f, 40.0f);
    const char* const unmoved = "10,20,30,40";
    const planar::Vector2 one(1.0f, 1.0f);
    const Case cases[] = {
        {"object.moveX('door', 100, 1)", "100,20,30,40", one, 0.0f, 100},
        {"object.moveX('door', 100, 2, 1)", "100,20,30,40", one, 0.0f, 100},
        {"object.moveY('door', 50, 1)", "10,50,30,40", one, 0.0f, 100},
        {"object.move('door', 1, 2, 1)", "1,2,30,40", one, 0.0f, 100},
        {"object.move('door', 1, 2, 1, 0)", "1,2,30,40", one, 0.0f, 100},
        {"object.resizeX('door', 60, 1)", "10,20,60,40", one, 0.0f, 100},
        {"object.resizeY('door', 70, 1)", "10,20,30,70", one, 0.0f, 100},
        {"object.resize('door', 5, 6, 1)", "10,20,5,6", one, 0.0f, 100},
        {"object.resize('door', 5, 6, 1, 0.5)", "10,20,5,6", one, 0.0f, 100},
        {"object.scaleX('door', 2, 1)", unmoved, {2.0f, 1.0f}, 0.0f, 100},
        {"object.scaleY('door', 3, 1)", unmoved, {1.0f, 3.0f}, 0.0f, 100},
        {"object.scale('door', 4, 1)", unmoved, {4.0f, 4.0f}, 0.0f, 100},
        {"object.scale('door', 4, 1, 1)", unmoved, {4.0f, 4.0f}, 0.0f, 100},
        {"object.rotate('door', 90, 1)", unmoved, one, 90.0f, 100},
        {"object.rotate('door', 90, 1, 0.5)", unmoved, one, 90.0f, 100},
        {"object.fade('door', 50, 1)", unmoved, one, 0.0f, 50},
        {"object.fade('door', 50, 1, 1)", unmoved, one, 0.0f, 50},
        // Alpha targets outside a byte clamp instead of wrapping round.
        {"object.fade('door', 300, 1)", unmoved, one, 0.0f, 255},
        {"object.fade('door', 256, 1)", unmoved, one, 0.0f, 255},
        {"object.fade('door', -1, 1)", unmoved, one, 0.0f, 0},
        {"object.fade('door', -1, 1, 1)", unmoved, one, 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        // The rows share one door, so the four properties are put back before each call. Without
        // this, the 100 reached by the first moveX would still be the x found by the moveY row,
        // which expects 10.
        door->setRect(start);
        door->setScale(one);
        door->setAngle(0.0f);
        door->setAlpha(100);
        run(c.code);
        animate();
        EXPECT_EQ(text(door->getRect()), c.rect) << c.code;
        EXPECT_EQ(door->getScale(), c.scale) << c.code;
        EXPECT_FLOAT_EQ(door->getAngle(), c.angle) << c.code;
        EXPECT_EQ(door->getAlpha(), c.alpha) << c.code;
        // A finished animator must also be gone: reaching the target is not enough if the door
        // still counts as animated.
        EXPECT_EQ(run("return object.isAnimated('door')"), "false") << c.code;
    }
}

TEST_F(ObjectAnimationTest, NoDelayReplacesTheRunningAnimatorsOfItsKindADelayQueues)
{
    // Counts queued and running animators alike, since a delayed one is already in the door's
    // dynamic list.
    const auto running = [this] { return door->getDynamicAnimators().size(); };
    run("object.moveX('door', 100, 1)");
    EXPECT_EQ(run("return object.isAnimated('door')"), "true");
    // A delay of 1 leaves the first moveX in place and adds a second, which makes 2. The explicit
    // delay of 0 below acts like no delay: it clears both and leaves just the move to 300.
    run("object.moveX('door', 200, 1, 1)");
    EXPECT_EQ(running(), 2);
    run("object.moveX('door', 300, 1, 0)");
    EXPECT_EQ(running(), 1);
    // Scaling in x and in y are separate kinds, so neither replaces the other or the move: 1 + 2 =
    // 3. Repeating scaleY then swaps just its own animator and the count stays 3.
    run("object.scaleX('door', 2, 1)");
    run("object.scaleY('door', 3, 1)");
    EXPECT_EQ(running(), 3);
    run("object.scaleY('door', 4, 1)");
    EXPECT_EQ(running(), 3);
    // The uniform scale covers both axes. It takes the place of the scaleX and scaleY animators
    // instead of joining them, so the count is still 3.
    run("object.scale('door', 5, 1)");
    EXPECT_EQ(running(), 3);
    // In Lua 0 / 0 is NaN, which compares false with any number. The fade must still be added
    // despite such a delay, bringing the count to 4.
    run("object.fade('door', 0, 1, 0 / 0)");
    EXPECT_EQ(running(), 4);
    // Of the move targets 100, 200 and 300, the last one wins, and the uniform 5 wins over the
    // earlier scales of 2, 3 and 4, which shows that the replaced animators no longer act.
    animate();
    EXPECT_EQ(door->getRect().x, 300.0f);
    EXPECT_EQ(door->getScale(), planar::Vector2(5.0f, 5.0f));
}

TEST_F(ObjectAnimationTest, ShortcutsRefuseAnimatorsAndWrongArguments)
{
    // Positions in the messages count the object as argument 1, so the text '2' in the moveX row
    // is argument 3. It is refused although it reads as a number. The 'slide' rows show that an
    // animator can't itself be the target.
    const Failure failures[] = {
        {"object.fade('slide', 1, 1)", "Trying to animate object type 'MoverX', animator types cannot be animated."},
        {"object.moveX('door', 1, '2')", "Error calling object.moveX(object, number, number, [number]), passed "
                                         "argument 3 as a string, expected number"},
        {"object.move('door', 1, 2)", "Error calling object.move(object, number, number, number, [number]) with 3 "
                                      "arguments, function expects 4 to 5 arguments)"},
        {"object.destroyChildren('slide')", "Trying to animate object type 'MoverX', animator types cannot be "
                                            "animated."},
    };
    for (const Failure& failure : failures)
    {
        EXPECT_EQ(failureOf(failure.code), failure.message) << failure.code;
    }
    // A refusal has to come before anything is added to the door, or a failed call would leave an
    // animator behind.
    EXPECT_TRUE(door->getDynamicAnimators().empty());
}

TEST_F(ObjectAnimationTest, DestroyRemovesObjectsAndAnimators)
{
    // The animator must vanish from two places, the door's child list and the chapter's lookup by
    // name.
    run("object.destroy('slide')");
    EXPECT_TRUE(door->getChildAnimators().empty());
    EXPECT_EQ(chapter("intro")->tryGetAnimator("slide"), nullptr);
    // One object and one animator are created because getChildren() holds both kinds. The count is
    // exactly 2 since 'slide' was destroyed above.
    run("object.create('ImageBox', 'knob', 'door', {}) object.create('MoverY', 'bob', 'door', {})");
    EXPECT_EQ(door->getChildren().size(), 2);
    run("object.destroyChildren('door')");
    EXPECT_TRUE(door->getChildren().empty());
    EXPECT_EQ(run("return object.exists('knob') or object.exists('bob')"), "false");
    // Here the target is a handle instead of a name. The fixture's door pointer must not be used
    // after this call.
    run("object.destroy(object.getObject('door'))");
    EXPECT_EQ(chapter("intro")->tryGetObject("door"), nullptr);
    EXPECT_EQ(failureOf("object.destroy('door')"), "Scene object 'door' not found.");
}

TEST_F(ObjectAnimationTest, DerivedGeometryUpToAnAncestorOrTheRoot)
{
    lumenui::Object* root = tarn::activeScene->getRoot();
    root->setScale(planar::Vector2(2.0f, 3.0f));
    root->setAlpha(128);
    door->setAlpha(200);
    // Stored as a Lua global on purpose: the later run() calls are separate chunks and could not
    // see a local.
    run("root = object.getObject('" + root->getFullName() + "')");
    // Joins the four fields of the returned rectangle with commas, the form text() gives, so the
    // script's answer can be compared directly with the C++ one.
    const auto rectOf = [this](const stratum::String& arguments)
    {
        return run("local r = object.getBoundingRect(" + arguments + ") "
                   "return r.x .. ',' .. r.y .. ',' .. r.w .. ',' .. r.h");
    };
    EXPECT_EQ(rectOf("'door', root"), text(door->getBoundingRect(root)));
    EXPECT_EQ(rectOf("'door'"), text(door->getBoundingRect()));
    // An animator as ancestor counts as the root.
    EXPECT_EQ(rectOf("'door', 'slide'"), text(door->getBoundingRect()));
    // The chain ends below the ancestor.
    EXPECT_EQ(run("local s = object.getDerivedScale('door') return s.x .. ',' .. s.y"), "2,3");
    // The root's scale of (2, 3) is left out when the root is the named ancestor, and the door's
    // own scale of (1, 1) remains.
    EXPECT_EQ(run("local s = object.getDerivedScale('door', root) return s.x .. ',' .. s.y"), "1,1");
    // The door inherits the scene root's alpha: 200 * 128 / 255, truncated.
    EXPECT_EQ(run("return object.getDerivedAlpha('door')"), "100");
    // With the root as ancestor its 128 is not multiplied in. Naming the door as its own ancestor
    // also gives 200, so the object's own alpha counts even then.
    EXPECT_EQ(run("return object.getDerivedAlpha('door', root)"), "200");
    EXPECT_EQ(run("return object.getDerivedAlpha('door', 'door')"), "200");
    // Without inheritance the answer is the door's own 200, even though the chain up to the root
    // is asked for.
    door->setInheritAlpha(false);
    EXPECT_EQ(run("return object.getDerivedAlpha('door')"), "200");
}

} // namespace
} // namespace tarn::test

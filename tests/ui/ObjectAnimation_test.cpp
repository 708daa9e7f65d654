// Dynamic animators: one-call moves, scales, resizes, turns and fades, queued and stopped, removed when done.
#include <gtest/gtest.h>

#include "ui/Animator.h"
#include "ui/objects/Object.h"

using lumenui::Object;

namespace
{

// The time is cut into equal updates, so an animation advances over several frames. Float steps
// may not add up exactly, which is why values on the way are compared with a tolerance.
void run(Object& object, float seconds, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        object.update(seconds / steps);
    }
}

TEST(DynamicAnimators, MoveReachesTheTargetExactlyAndIsRemoved)
{
    Object object("o");
    // The speed is the reciprocal of the duration: 2 means half a second, so 0.25 seconds bring x
    // to 50.
    object.moveX(100, 2);
    ASSERT_EQ(object.getDynamicAnimators().size(), 1);
    EXPECT_TRUE(object.getDynamicAnimators()[0]->getName().startsWith("dynamic_animator_"));
    EXPECT_EQ(object.getDynamicAnimators()[0]->getParent(), &object);
    run(object, 0.25f, 5);
    EXPECT_NEAR(object.getX(), 50, 0.01f);
    EXPECT_TRUE(object.isAnimated());
    run(object, 0.25f, 5);
    EXPECT_FLOAT_EQ(object.getX(), 100);
    EXPECT_TRUE(object.getDynamicAnimators().empty());
    EXPECT_FALSE(object.isAnimated());
}

TEST(DynamicAnimators, ImmediateFormReplacesWaitingAndRunningOnes)
{
    Object object("o");
    object.moveXQueue(50, 1, 2);
    object.moveY(10, 1);
    EXPECT_TRUE(object.isWaitingAnimation());
    // This removes the waiting x animator but not the y one, so with the new one there are two.
    object.moveX(100, 1);
    ASSERT_EQ(object.getDynamicAnimators().size(), 2);
    run(object, 1.0f, 4);
    EXPECT_FLOAT_EQ(object.getX(), 100);
    EXPECT_FLOAT_EQ(object.getY(), 10);
}

TEST(DynamicAnimators, QueuedWithoutDelayRunsBesideTheRunningOne)
{
    Object object("o");
    object.moveX(50, 1);
    object.moveXQueue(100, 1, 0);
    ASSERT_EQ(object.getDynamicAnimators().size(), 2);
    run(object, 1.0f, 4);
    // Both write x; the later one writes last.
    EXPECT_FLOAT_EQ(object.getX(), 100);
}

TEST(DynamicAnimators, DelayedStartTakesTheValueFoundWhenTheDelayEnds)
{
    Object object("o");
    // The first two seconds are the delay. The start value is read when it ends, so x runs from
    // the 40 set meanwhile: half a second later it is 40 + 60 x 0.5 = 70.
    object.moveXQueue(100, 1, 2);
    run(object, 1.0f, 4);
    EXPECT_FLOAT_EQ(object.getX(), 0);
    object.setX(40);
    run(object, 1.0f, 4);
    EXPECT_NEAR(object.getX(), 40, 0.01f);
    run(object, 0.5f, 2);
    EXPECT_NEAR(object.getX(), 70, 0.01f);
    run(object, 0.5f, 2);
    EXPECT_FLOAT_EQ(object.getX(), 100);
    EXPECT_TRUE(object.getDynamicAnimators().empty());
}

TEST(DynamicAnimators, EveryDrivenValue)
{
    Object object("o");
    // All four channels get known start values, each different from the end value its fade aims
    // at.
    object.setColor(lumen::Color(0, 0, 0, 255));
    object.scaleX(2, 1);
    object.scaleY(3, 1);
    object.resizeX(40, 1);
    object.resizeY(20, 1);
    object.rotate(90, 1);
    object.fadeAlpha(0, 1);
    object.fadeRed(128, 1);
    object.fadeGreen(255, 1);
    object.fadeBlue(10, 1);
    run(object, 1.0f, 8);
    EXPECT_EQ(object.getScale(), planar::Vector2(2, 3));
    EXPECT_EQ(object.getSize(), planar::Vector2(40, 20));
    EXPECT_FLOAT_EQ(object.getAngle(), 90);
    EXPECT_EQ(object.getColor(), lumen::Color(128, 255, 10, 0));
    EXPECT_TRUE(object.getDynamicAnimators().empty());
}

TEST(DynamicAnimators, FastFadeEndsOnTime)
{
    Object object("o");
    object.fadeAlpha(0, 4);
    // Speed 4 takes 0.25 seconds, the five steps of 0.05 run here; by the last one alpha must be 0
    // and the animator gone.
    run(object, 0.25f, 5);
    EXPECT_EQ(object.getAlpha(), 0);
    EXPECT_TRUE(object.getDynamicAnimators().empty());
}

TEST(DynamicAnimators, StopsRemoveOnlyTheirKinds)
{
    Object object("o");
    object.fadeRed(1, 1);
    object.fadeGreen(1, 1);
    object.fadeBlue(1, 1);
    object.fadeAlphaQueue(1, 1, 3);
    object.move(5, 5, 1);
    object.scaleQueue(2, 2, 1, 0);
    object.rotateQueue(5, 1, 1);
    object.resizeXQueue(5, 1, 1);
    object.resizeYQueue(5, 1, 1);
    // Four colour fades, two animators each for move and scale, one turn and two resizes make 11.
    // Stopping the colours takes four, the waiting alpha fade included, and leaves 7; scale, turn
    // and resize take five more.
    ASSERT_EQ(object.getDynamicAnimators().size(), 11);
    object.stopChangeColor();
    EXPECT_EQ(object.getDynamicAnimators().size(), 7);
    object.stopScale();
    object.stopRotate();
    object.stopResize();
    EXPECT_EQ(object.getDynamicAnimators().size(), 2);
    object.stopMoveX();
    EXPECT_EQ(object.getDynamicAnimators().size(), 1);
    object.stopMove();
    EXPECT_TRUE(object.getDynamicAnimators().empty());
}

TEST(DynamicAnimators, NamesGrowAndCopiesDriveTheCopy)
{
    Object object("o");
    object.moveX(10, 1);
    object.moveY(10, 1);
    const stratum::String first = object.getDynamicAnimators()[0]->getName();
    const stratum::String second = object.getDynamicAnimators()[1]->getName();
    // The prefix is 17 characters long. The numbers behind it are compared as integers, since as
    // text "10" would come before "9".
    EXPECT_LT(first.substring(17, -1).toInt(), second.substring(17, -1).toInt());
    std::unique_ptr<Object> copy(object.clone());
    ASSERT_EQ(copy->getDynamicAnimators().size(), 2);
    EXPECT_EQ(copy->getDynamicAnimators()[0]->getParent(), copy.get());
    // Only the copy is updated: its animators must write to the copy and leave the original at 0.
    run(*copy, 1.0f, 2);
    EXPECT_FLOAT_EQ(copy->getX(), 10);
    EXPECT_FLOAT_EQ(object.getX(), 0);
}

TEST(DynamicAnimators, AnimateYSlidesAlongASineQuarter)
{
    // Stands in for the cross-promotion screen, which is an object of the game shell.
    Object screen("screen");
    // y follows 100 + 50 x sine, and a quarter period ends at the peak, 150. The animator's speed
    // is in periods per second, 0.25 x 2 = 0.5, so the slide takes 0.25 / 0.5 = half a second.
    screen.animateY(100, 50, 2, 0, 0.25f, 0);
    ASSERT_EQ(screen.getDynamicAnimators().size(), 1);
    lumenui::Animator* animator = screen.getDynamicAnimators()[0];
    EXPECT_EQ(animator->getFunction(), lumenui::Animator::Sine);
    EXPECT_FLOAT_EQ(animator->getSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(animator->getPeriods(), 0.25f);
    run(screen, 0.5f, 5);
    EXPECT_NEAR(screen.getY(), 150, 0.01f);
    EXPECT_TRUE(screen.getDynamicAnimators().empty());
    // The finished animator is gone, so the new one is at index 0. A period count of -1 is kept as
    // given, and the fourth argument, 0.5, shows up as the timer's start.
    screen.animateY(0, 10, 1, 0.5f, -1, 0);
    EXPECT_FLOAT_EQ(screen.getDynamicAnimators()[0]->getPeriods(), -1);
    EXPECT_FLOAT_EQ(screen.getDynamicAnimators()[0]->getTimer(), 0.5f);
}

} // namespace

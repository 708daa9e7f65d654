// Visual objects: anchor layout, derived values, coordinate transforms, bounding rectangles and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/RenderSystem.h"
#include "tests/ui/UiDeviceFixture.h"
#include "ui/Event.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

using lumenui::Object;

namespace
{

// Counts Resized notifications.
class SizeProbe : public Object
{
public:
    using Object::Object;
    // Counts first and then forwards to the base class, so the object still handles the event as
    // it would without the probe.
    void notifyEvent(const stratum::String& type, lumenui::EventArgs* args) override
    {
        resized += type == lumenui::Event::Resized ? 1 : 0;
        Object::notifyEvent(type, args);
    }
    int resized = 0;
};

struct Anchors
{
    bool left, right, top, bottom;
};

struct HorizontalCase
{
    // Becomes the suffix of the generated test name through the lambda below, so it must be unique
    // and hold no spaces or punctuation.
    const char* name;
    Anchors anchors;
    // The parent starts 100 wide, so the change the child sees is this value minus 100.
    float newParentWidth;
    planar::Rectangle expected;
    // The child's pivot starts at x = 4 in a width of 20. It keeps that proportion when the child
    // stretches and stays 4 when the child merely moves.
    float expectedPivotX;
};

class AnchorLayout : public testing::TestWithParam<HorizontalCase>
{
};

// Gives the child its rectangle, pivot and anchors before it joins the parent, so that the
// parent's later width change is the one layout step under test.
TEST_P(AnchorLayout, MovesOrStretchesTheChild)
{
    const HorizontalCase& c = GetParam();
    Object parent("parent");
    parent.setRect(0, 0, 100, 50);
    SizeProbe child("child");
    child.setRect(10, 5, 20, 10);
    child.setPivot(planar::Vector2(4, 2));
    child.setAnchorLeft(c.anchors.left);
    child.setAnchorRight(c.anchors.right);
    child.setAnchorTop(c.anchors.top);
    child.setAnchorBottom(c.anchors.bottom);
    parent.addChild(&child);
    // Drops the notifications caused by the setup above, leaving the count to the parent's resize
    // alone.
    child.resized = 0;
    parent.setWidth(c.newParentWidth);
    EXPECT_FLOAT_EQ(child.getX(), c.expected.x);
    EXPECT_FLOAT_EQ(child.getY(), c.expected.y);
    EXPECT_FLOAT_EQ(child.getWidth(), c.expected.w);
    EXPECT_FLOAT_EQ(child.getHeight(), c.expected.h);
    EXPECT_FLOAT_EQ(child.getPivot().x, c.expectedPivotX);
    // A moved child gets no Resized. Of the cases below, just the stretched one changes its width
    // from 20 and expects a single notification.
    EXPECT_EQ(child.resized, c.expected.w != 20.0f ? 1 : 0);
    // Both objects live on the stack and the child, declared later, is destroyed first, so it is
    // detached while both still exist.
    parent.removeChild(&child);
}

// Widening from 100 to 150 adds 50. A right anchor shifts x by the full 50 (10 to 60), no anchor
// shifts it by half (10 to 35), and both anchors put it into the width (20 to 70), which scales
// the pivot to 4 * 70 / 20 = 14. The last two cases bracket the smallest change that counts:
// 0.00005 is ignored, 0.0002 moves the child. The float comparison near 10 is fine enough to tell
// them apart.
INSTANTIATE_TEST_SUITE_P(
    Widened, AnchorLayout,
    testing::Values(HorizontalCase{"LeftOnlyStays", {true, false, true, false}, 150, {10, 5, 20, 10}, 4},
                    HorizontalCase{"RightOnlyFollows", {false, true, true, false}, 150, {60, 5, 20, 10}, 4},
                    HorizontalCase{"NeitherCentres", {false, false, true, false}, 150, {35, 5, 20, 10}, 4},
                    HorizontalCase{"BothStretch", {true, true, true, false}, 150, {10, 5, 70, 10}, 14},
                    HorizontalCase{"TinyChangeIgnored", {false, true, true, false}, 100.00005f, {10, 5, 20, 10}, 4},
                    HorizontalCase{"SmallChangeMoves", {false, true, true, false}, 100.0002f, {10.0002f, 5, 20, 10}, 4}),
    [](const testing::TestParamInfo<HorizontalCase>& info) { return info.param.name; });

TEST(ObjectLayout, VerticalAnchorsMirrorTheHorizontalOnes)
{
    Object parent("parent");
    parent.setRect(0, 0, 50, 100);
    Object bottom("bottom"), centred("centred"), stretched("stretched");
    for (Object* child : {&bottom, &centred, &stretched})
    {
        child->setRect(5, 10, 10, 20);
        // The top anchor is on unless cleared, so it is switched off for the three children and
        // given back below to the stretched one.
        child->setAnchorTop(false);
        parent.addChild(child);
    }
    bottom.setAnchorBottom(true);
    stretched.setAnchorTop(true);
    stretched.setAnchorBottom(true);
    // Height grows by 50: the bottom child moves from 10 to 60, the centred one by half to 35, and
    // the stretched one keeps y = 10 while its height goes from 20 to 70.
    parent.setHeight(150);
    EXPECT_FLOAT_EQ(bottom.getY(), 60);
    EXPECT_FLOAT_EQ(centred.getY(), 35);
    EXPECT_FLOAT_EQ(stretched.getY(), 10);
    EXPECT_FLOAT_EQ(stretched.getHeight(), 70);
    for (Object* child : {&bottom, &centred, &stretched})
    {
        parent.removeChild(child);
    }
}

// A pivot normally scales with the size, but a previous width of zero gives no proportion to scale
// by. The pivot is then placed in the middle, 40 / 2 = 20.
TEST(ObjectLayout, ZeroWidthParentGetsACentredPivot)
{
    Object parent("parent");
    parent.setWidth(40);
    EXPECT_FLOAT_EQ(parent.getPivot().x, 20);
}

TEST(ObjectLayout, RetainedAspectGrowsTheOtherDirection)
{
    Object parent("parent");
    parent.setRect(0, 0, 100, 100);
    Object child("child");
    child.setRect(10, 30, 20, 10);
    child.setPivot(planar::Vector2(10, 5));
    // Left and top are anchored by default, so adding right and bottom makes the child stretch in
    // both directions.
    child.setAnchorRight(true);
    child.setAnchorBottom(true);
    child.setRetainAnchorAspect(true);
    parent.addChild(&child);
    // The child gains the parent's 20 and doubles from 20 to 40 wide, so its height doubles from
    // 10 to 20 although the parent's height is unchanged. The extra 10 is shared by both sides,
    // which moves y from 30 to 25 and keeps the vertical centre at 35. The pivot doubles too.
    parent.setWidth(120);
    EXPECT_FLOAT_EQ(child.getWidth(), 40);
    EXPECT_FLOAT_EQ(child.getHeight(), 20);
    EXPECT_FLOAT_EQ(child.getY(), 25);
    EXPECT_FLOAT_EQ(child.getPivot().x, 20);
    EXPECT_FLOAT_EQ(child.getPivot().y, 10);
    parent.removeChild(&child);
}

// Stretching a child of zero width (or height) with a retained aspect has no aspect to keep: the other side stays.
TEST(ObjectLayout, RetainedAspectOfAZeroSizedChildStaysFinite)
{
    Object parent("parent");
    parent.setRect(0, 0, 100, 100);
    Object flat("flat"), thin("thin");
    flat.setRect(0, 0, 0, 10);
    thin.setRect(0, 0, 10, 0);
    for (Object* child : {&flat, &thin})
    {
        child->setAnchorRight(true);
        child->setAnchorBottom(true);
        child->setRetainAnchorAspect(true);
        parent.addChild(child);
    }
    // One child is attached at a time, so the width change reaches just the flat child and the
    // height change just the thin one. Each is stretched along its zero side, where the old size
    // would be the divisor of the aspect.
    parent.removeChild(&thin);
    parent.setWidth(130);
    parent.removeChild(&flat);
    parent.addChild(&thin);
    parent.setHeight(120);
    parent.removeChild(&thin);
    for (Object* child : {&flat, &thin})
    {
        for (float value : {child->getX(), child->getY(), child->getWidth(), child->getHeight(), child->getPivot().x,
                            child->getPivot().y})
        {
            // A division by the zero side would show up as infinity or NaN, possibly in the
            // position or pivot and not just in the size.
            EXPECT_TRUE(std::isfinite(value)) << child->getName();
        }
    }
    // The zero side takes the parent's growth, 130 - 100 = 30 here and 120 - 100 = 20 for the thin
    // child, while the other side keeps its 10.
    EXPECT_FLOAT_EQ(flat.getWidth(), 30);
    EXPECT_FLOAT_EQ(flat.getHeight(), 10);
    EXPECT_FLOAT_EQ(thin.getWidth(), 10);
    EXPECT_FLOAT_EQ(thin.getHeight(), 20);
}

TEST(ObjectLayout, EverySizeSetterNotifiesResizedAlsoWithoutChange)
{
    SizeProbe object("o");
    object.setRect(0, 0, 10, 10);
    object.setWidth(10);
    object.setHeight(10);
    object.setSize(10, 10);
    // One from setRect and one from each of the three calls after it, although those leave the
    // size at 10 x 10. Code that listens for Resized therefore can't take it as proof of a change.
    EXPECT_EQ(object.resized, 4);
    object.setPosition(5, 5);
    object.setX(7);
    EXPECT_EQ(object.resized, 4);
}

TEST(ObjectDerived, AlphaAngleAndScaleFollowTheChain)
{
    Object root("root"), middle("middle"), leaf("leaf");
    root.addChild(&middle);
    middle.addChild(&leaf);
    root.setAlpha(128);
    middle.setAlpha(128);
    leaf.setAlpha(255);
    // Alphas multiply as fractions of 255: 128 * 128 / 255 is 64.25, stored as 64. The leaf's 255
    // leaves that value as it is.
    EXPECT_EQ(middle.getDerivedAlpha(), 64);
    EXPECT_EQ(leaf.getDerivedAlpha(), 64);
    // The chain stops below the ancestor.
    EXPECT_EQ(leaf.getDerivedAlpha(&middle), 255);
    EXPECT_EQ(leaf.getDerivedAlpha(&leaf), 255);
    // The middle object now starts the product afresh from its own 128, and the leaf below it
    // follows, so the root's alpha no longer reaches either of them.
    middle.setInheritAlpha(false);
    EXPECT_EQ(middle.getDerivedAlpha(), 128);
    EXPECT_EQ(leaf.getDerivedAlpha(), 128);

    root.setAngle(10), middle.setAngle(20), leaf.setAngle(30);
    // Angles add up, 10 + 20 + 30, and naming the middle object as ancestor leaves just the leaf's
    // own 30.
    EXPECT_FLOAT_EQ(leaf.getDerivedAngle(), 60);
    EXPECT_FLOAT_EQ(leaf.getDerivedAngle(&middle), 30);
    root.setScale(planar::Vector2(2, 3)), middle.setScale(planar::Vector2(0.5f, 2));
    // Scales multiply per axis: 2 * 0.5 = 1 and 3 * 2 = 6.
    EXPECT_EQ(leaf.getDerivedScale(), planar::Vector2(1, 6));
    EXPECT_EQ(leaf.getDerivedScale(&middle), planar::Vector2(1, 1));

    middle.removeChild(&leaf);
    root.removeChild(&middle);
}

TEST(ObjectDerived, DrawColourHalvesTheAlphaWhileDisabled)
{
    Object parent("parent"), child("child");
    parent.addChild(&child);
    parent.setAlpha(128);
    child.setColor(lumen::Color(10, 20, 30, 200));
    // The colour's alpha is combined with the parent's: 200 * 128 / 255 gives 100. Red, green and
    // blue stay as set.
    EXPECT_EQ(child.getDrawColor(), lumen::Color(10, 20, 30, 100));
    // Disabling the parent is enough to dim the child, from 100 to 50, unless the child opts out
    // of the disabled alpha as it does next.
    parent.setEnabled(false);
    EXPECT_EQ(child.getDrawColor(), lumen::Color(10, 20, 30, 50));
    child.setUseDisabledAlpha(false);
    EXPECT_EQ(child.getDrawColor(), lumen::Color(10, 20, 30, 100));
    parent.removeChild(&child);
}

TEST(ObjectDerived, VisibilityNeedsEveryAncestor)
{
    Object parent("parent"), child("child");
    parent.addChild(&child);
    EXPECT_TRUE(child.isDerivedVisible());
    parent.setAlpha(0);
    EXPECT_FALSE(child.isDerivedVisible());
    // The lowest alpha that still counts as visible, restored so that the next check fails on the
    // visible flag alone.
    parent.setAlpha(1);
    parent.setVisible(false);
    EXPECT_FALSE(child.isDerivedVisible());
    parent.removeChild(&child);
}

// Rotations go through sine and cosine in floats, so results that should be round numbers, zero
// above all, need an absolute tolerance.
void expectNear(const planar::Vector2& actual, const planar::Vector2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 0.001f);
    EXPECT_NEAR(actual.y, expected.y, 0.001f);
}

TEST(ObjectTransform, AncestorSpaceAppliesPivotScaleAngleAndPosition)
{
    Object root("root"), child("child");
    root.setRect(100, 50, 200, 200);
    child.setRect(10, 20, 40, 20);
    child.setPivot(planar::Vector2(20, 10));
    child.setAngle(90);
    child.setScale(planar::Vector2(2, 1));
    root.addChild(&child);
    // The corner (0, 0) is (-20, -10) from the pivot, scaled to (-40, -10), turned by 90 degrees to (-10, 40).
    expectNear(child.transformToAncestorSpace(planar::Vector2(0, 0), &child), planar::Vector2(20, 70));
    // Adding the position (10, 20) and pivot (20, 10) to (-10, 40) gives (20, 70) above. Without
    // an ancestor the root's transform applies as well, and as it is neither turned nor scaled it
    // just adds (100, 50).
    expectNear(child.transformToAncestorSpace(planar::Vector2(0, 0)), planar::Vector2(120, 120));
    expectNear(child.getDerivedPosition(), planar::Vector2(120, 120));
    // The pivot is the fixed point of the child's turn and scale, so it lands at position plus
    // pivot, (30, 30), moved by the root's (100, 50).
    expectNear(child.getDerivedPivot(), planar::Vector2(130, 80));
    root.removeChild(&child);
}

// Mixes negative and uneven scales, turns and off-corner pivots on three levels, so that undoing
// the steps in the wrong order would not return the starting points. Two of the points lie outside
// the leaf, which the transforms must not clamp.
TEST(ObjectTransform, LocalSpaceInvertsAncestorSpace)
{
    Object root("root"), middle("middle"), leaf("leaf");
    root.setRect(30, -20, 300, 200);
    root.setAngle(-33);
    root.setScale(planar::Vector2(1.5f, 0.75f));
    root.setPivot(planar::Vector2(150, 100));
    middle.setRect(12, 7, 80, 60);
    middle.setAngle(71);
    middle.setPivot(planar::Vector2(40, 30));
    leaf.setRect(-5, 9, 10, 10);
    leaf.setScale(planar::Vector2(-2, 3));
    root.addChild(&middle);
    middle.addChild(&leaf);
    const harray<planar::Vector2> points = {planar::Vector2(0, 0), planar::Vector2(3.5f, -8), planar::Vector2(100, 40)};
    // The null ancestor runs through the whole chain and the middle one through a part of it. Both
    // directions must be given the same ancestor to cancel out.
    for (const Object* ancestor : {static_cast<const Object*>(nullptr), static_cast<const Object*>(&middle)})
    {
        harray<planar::Vector2> back = leaf.transformToLocalSpace(leaf.transformToAncestorSpace(points, ancestor), ancestor);
        ASSERT_EQ(back.size(), points.size());
        for (int i = 0; i < points.size(); ++i)
        {
            expectNear(back[i], points[i]);
        }
    }
    middle.removeChild(&leaf);
    root.removeChild(&middle);
}

TEST(ObjectTransform, BoundingRectOfAQuarterTurnSwapsTheSides)
{
    Object object("o");
    object.setRect(100, 100, 40, 20);
    object.setPivot(planar::Vector2(20, 10));
    object.setAngle(90);
    // The centre (120, 110) stays put while the sides swap to 20 x 40, so the corner is (120 - 10,
    // 110 - 20).
    const planar::Rectangle bounds = object.getBoundingRect();
    EXPECT_NEAR(bounds.x, 110, 0.001f);
    EXPECT_NEAR(bounds.y, 90, 0.001f);
    EXPECT_NEAR(bounds.w, 20, 0.001f);
    EXPECT_NEAR(bounds.h, 40, 0.001f);
}

// Records the render state it finds when asked to draw its content.
class DrawProbe : public Object
{
public:
    using Object::Object;
    int draws = 0;
    planar::Matrix4x4 modelview;
    planar::Rectangle ortho, viewport;

protected:
    // Copies the state at the moment of drawing, because draw() puts the modelview matrix,
    // projection and viewport back before a test could look at them.
    void _draw() override
    {
        ++draws;
        modelview = lumen::mainRenderSystem->getModelviewMatrix();
        ortho = lumen::mainRenderSystem->getOrthoProjection();
        viewport = lumen::mainRenderSystem->getViewport();
    }
};

class ObjectDraw : public tarn::test::UiDeviceFixture
{
};

// Treats the point as (x, y, 0, 1) and the matrix as column-major, with the translation in
// elements 12 and 13.
planar::Vector2 apply(const planar::Matrix4x4& m, const planar::Vector2& p)
{
    return planar::Vector2(m.m[0] * p.x + m.m[4] * p.y + m.m[12], m.m[1] * p.x + m.m[5] * p.y + m.m[13]);
}

// Compares exactly, since the matrix should be given back as it was and not computed anew.
bool same(const planar::Matrix4x4& a, const planar::Matrix4x4& b)
{
    return std::equal(std::begin(a.m), std::end(a.m), std::begin(b.m));
}

// Turns a rectangle into something that gtest can compare by value and print on failure.
std::vector<float> values(const planar::Rectangle& r)
{
    return {r.x, r.y, r.w, r.h};
}

TEST_F(ObjectDraw, ContentFrameHasItsOriginAtThePivot)
{
    DrawProbe root("root"), child("child");
    root.setRect(100, 50, 300, 300);
    child.setRect(10, 20, 40, 20);
    child.setPivot(planar::Vector2(20, 10));
    child.setAngle(90);
    child.setScale(planar::Vector2(2, 1));
    root.addChild(&child);
    const planar::Matrix4x4 before = rs->getModelviewMatrix();
    root.draw();
    ASSERT_EQ(child.draws, 1);
    // The frame maps draw-rectangle points onto the screen as the ancestor transform maps local points.
    for (const planar::Vector2& local : {planar::Vector2(0, 0), planar::Vector2(40, 20), planar::Vector2(7, 3)})
    {
        // The local point is taken relative to the pivot because the frame's origin lies there:
        // corner (0, 0) goes in as (-20, -10) and must come out at (120, 120).
        expectNear(apply(child.modelview, local - child.getPivot()), child.transformToAncestorSpace(local));
    }
    EXPECT_TRUE(same(rs->getModelviewMatrix(), before));
    root.removeChild(&child);
}

TEST_F(ObjectDraw, HiddenTransparentAndFlattenedSubtreesAreSkipped)
{
    DrawProbe root("root"), child("child");
    root.addChild(&child);
    // Each cause of skipping is undone before the next is set, so the three draws test flattening,
    // zero alpha and the visible flag separately. The sum also covers the child, which is reached
    // through the root alone.
    root.setScale(planar::Vector2(0.00001f, 1));
    root.draw();
    root.setScale(planar::Vector2(1, 1));
    root.setAlpha(0);
    root.draw();
    root.setAlpha(255);
    root.setVisible(false);
    root.draw();
    EXPECT_EQ(root.draws + child.draws, 0);
    root.setVisible(true);
    root.draw();
    EXPECT_EQ(root.draws + child.draws, 2);
    root.removeChild(&child);
}

TEST_F(ObjectDraw, ClippingNarrowsProjectionAndViewportToTheParent)
{
    DrawProbe root("root"), child("child");
    root.setRect(100, 50, 200, 100);
    // On screen the child spans (50, 0) to (450, 400) and overhangs the parent on all four sides,
    // so what remains must be the parent's rectangle.
    child.setRect(-50, -50, 400, 400);
    child.setClip(true);
    root.addChild(&child);
    const planar::Rectangle ortho = rs->getOrthoProjection();
    const planar::Rectangle viewport = rs->getViewport();
    root.draw();
    ASSERT_EQ(child.draws, 1);
    EXPECT_EQ(values(child.viewport), values(planar::Rectangle(100, 50, 200, 100)));
    // The projection keeps the viewport's size of 200 x 100, so clipping cuts the content without
    // scaling it.
    EXPECT_EQ(values(child.ortho), values(planar::Rectangle(-100, -50, 200, 100)));
    EXPECT_EQ(values(rs->getOrthoProjection()), values(ortho));
    EXPECT_EQ(values(rs->getViewport()), values(viewport));

    // A parent wholly outside the viewport: nothing of the clipped subtree is drawn, the state is untouched.
    root.setPosition(2000, 50);
    root.draw();
    EXPECT_EQ(child.draws, 1);
    EXPECT_EQ(values(rs->getOrthoProjection()), values(ortho));
    EXPECT_EQ(values(rs->getViewport()), values(viewport));
    root.removeChild(&child);
}

TEST_F(ObjectDraw, DebugDrawingOutlinesByHitTestMode)
{
    Object object("o");
    object.setRect(0, 0, 10, 10);
    lumenui::debugEnabled = true;
    // Empties the record so that the count below covers this one draw.
    setup->log.clear();
    object.draw();
    // The flag is global, so it is switched back before the check, where a failure could not leave
    // it on for later tests.
    lumenui::debugEnabled = false;
    // The fill, the outline and the two pivot marks.
    EXPECT_EQ(setup->log.draws.size(), 4u);
}

} // namespace

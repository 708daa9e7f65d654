// Tests of the sampled spline: construction, length table, positions, tangents and normals.
#include "base/planar/Spline.h"

#include <gtest/gtest.h>

#include "tests/base/PlanarPrinters.h"

using planar::Spline;
using planar::Vector2;

namespace
{

const Vector2 kNone(0.0f, 0.0f);

void expectNear(const Vector2& actual, const Vector2& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

double build(Spline& spline, const harray<Vector2>& points, bool closed = false)
{
    return spline.setControlPoints(points, closed, 0.5, kNone, kNone);
}

} // namespace

TEST(SplineTest, EmptySplineGivesZeroEverywhere)
{
    Spline fresh;
    EXPECT_EQ(fresh.getTotalLength(), 0.0);
    EXPECT_EQ(fresh.calcPosition(0.5), kNone);
    EXPECT_EQ(fresh.calcTangent(0.5), kNone);

    Spline spline;
    build(spline, {{0.0f, 0.0f}, {100.0f, 0.0f}});
    EXPECT_EQ(build(spline, {}), 0.0);
    EXPECT_EQ(spline.getTotalLength(), 0.0);
    EXPECT_EQ(spline.calcPosition(0.3), kNone);
    EXPECT_EQ(spline.calcPosition(1.0), kNone);
    EXPECT_EQ(spline.calcTangent(0.3), kNone);
    EXPECT_EQ(spline.calcNormal(0.3), kNone);
}

TEST(SplineTest, CollinearPointsGiveTheirDistanceAsLength)
{
    Spline spline;
    const double length = build(spline, {{0.0f, 0.0f}, {10.0f, 0.0f}, {40.0f, 0.0f}});
    EXPECT_NEAR(length, 40.0, 1e-4);
    EXPECT_EQ(spline.getTotalLength(), length);
}

TEST(SplineTest, PositionFollowsTheLengthFractionAcrossSegments)
{
    // Segments of length 10 and 30: the second one starts at a quarter of the length, and within it the
    // curve parameter grows in proportion to the fraction.
    Spline spline;
    build(spline, {{0.0f, 0.0f}, {10.0f, 0.0f}, {40.0f, 0.0f}});
    struct Case
    {
        double t;
        Vector2 expected;
    };
    const Case cases[] = {
        {0.0, {0.0f, 0.0f}},
        {0.25, {10.0f, 0.0f}},
        // Catmull-Rom through (0,0), (10,0), (40,0), (40,0) at u = 0.5.
        {0.625, {25.625f, 0.0f}},
        {1.625, {25.625f, 0.0f}},
        {-0.2, {0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        expectNear(spline.calcPosition(c.t), c.expected);
    }
}

TEST(SplineTest, OpenSplinePassesThroughItsPointsAndEndsAtTheLast)
{
    Spline spline;
    build(spline, {{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 100.0f}});
    EXPECT_EQ(spline.calcPosition(0.0), Vector2(0.0f, 0.0f));
    expectNear(spline.calcPosition(0.5), Vector2(100.0f, 0.0f));
    EXPECT_EQ(spline.calcPosition(1.5), spline.calcPosition(0.5));
    // The end of an open path is its last point, never a jump back to the first.
    EXPECT_EQ(spline.calcPosition(1.0), Vector2(100.0f, 100.0f));
    expectNear(spline.calcPosition(0.99999), Vector2(100.0f, 100.0f), 0.01f);
    // Whole numbers above 1 wrap to the start.
    EXPECT_EQ(spline.calcPosition(2.0), Vector2(0.0f, 0.0f));
}

TEST(SplineTest, ClosedSplineReturnsToItsStart)
{
    Spline spline;
    const double length = build(spline, {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}, {0.0f, 10.0f}}, true);
    EXPECT_GT(length, 40.0);
    expectNear(spline.calcPosition(0.25), Vector2(10.0f, 0.0f));
    expectNear(spline.calcPosition(0.5), Vector2(10.0f, 10.0f));
    expectNear(spline.calcPosition(0.75), Vector2(0.0f, 10.0f));
    expectNear(spline.calcPosition(1.0), Vector2(0.0f, 0.0f));
    expectNear(spline.calcPosition(0.99999), Vector2(0.0f, 0.0f), 0.01f);
}

TEST(SplineTest, EndTangentsBecomeTheCurveDerivative)
{
    // With derivatives (0, 30) at the start and (0, -20) at the end, the Hermite midpoint of
    // (0,0)-(100,0) is 0.5 p0 + 0.125 m0 + 0.5 p1 - 0.125 m1.
    Spline spline;
    spline.setControlPoints({{0.0f, 0.0f}, {100.0f, 0.0f}}, false, 0.5, Vector2(0.0f, 30.0f), Vector2(0.0f, -20.0f));
    expectNear(spline.calcPosition(0.5), Vector2(50.0f, 6.25f));
    const Vector2 start = spline.calcTangent(0.0);
    EXPECT_GT(start.y, 0.99f);
    // Tangents are ignored for a closed spline, which wraps around instead.
    Spline closed;
    closed.setControlPoints({{0.0f, 0.0f}, {100.0f, 0.0f}}, true, 0.5, Vector2(0.0f, 30.0f), Vector2(0.0f, -20.0f));
    expectNear(closed.calcPosition(0.25), Vector2(50.0f, 0.0f), 1.0f);
}

TEST(SplineTest, CoincidentPointsStayOnTheFirstPoint)
{
    Spline spline;
    EXPECT_EQ(build(spline, {{5.0f, 5.0f}, {5.0f, 5.0f}, {5.0f, 5.0f}}), 0.0);
    for (double t : {0.0, 0.3, 1.0})
    {
        EXPECT_EQ(spline.calcPosition(t), Vector2(5.0f, 5.0f));
    }

    Spline single;
    EXPECT_EQ(single.setControlPoints({{3.0f, 4.0f}}, false, 0.5, Vector2(1.0f, 1.0f), Vector2(1.0f, 1.0f)), 0.0);
    EXPECT_EQ(single.calcPosition(0.5), Vector2(3.0f, 4.0f));
    EXPECT_EQ(single.setControlPoints({{3.0f, 4.0f}}, true, 0.5, kNone, kNone), 0.0);
    EXPECT_EQ(single.calcPosition(1.0), Vector2(3.0f, 4.0f));
}

TEST(SplineTest, RepeatedPointDoesNotStopTheMovementBeforeIt)
{
    // (10, 0) twice: the middle segment has no length and must not take over the stretch of the first.
    // Within a segment the curve parameter, not the distance, follows the fraction: hence the tolerance.
    Spline spline;
    build(spline, {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 0.0f}});
    struct Case
    {
        double t;
        float x;
    };
    const Case cases[] = {{0.0, 0.0f}, {0.25, 5.0f}, {0.5, 10.0f}, {0.75, 15.0f}, {1.0, 20.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        expectNear(spline.calcPosition(c.t), Vector2(c.x, 0.0f), 1.0f);
    }
}

TEST(SplineTest, TangentNearTheEndOfAnOpenPathKeepsTheLastDirection)
{
    Spline spline;
    build(spline, {{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 100.0f}});
    // Right after construction the last tangent is the start direction.
    const Vector2 startDirection = (spline.calcPosition(0.01) - spline.calcPosition(0.0)).normalized();
    EXPECT_EQ(spline.calcTangent(0.995), startDirection);

    // Halfway along the turn from (100,0) up to (100,100) the curve still leans back a little.
    const Vector2 middle = spline.calcTangent(0.75);
    expectNear(middle, Vector2(-0.1f, 0.995f), 0.02f);
    EXPECT_NEAR(middle.x * middle.x + middle.y * middle.y, 1.0f, 1e-5f);
    EXPECT_EQ(spline.calcTangent(0.995), middle);
}

TEST(SplineTest, NormalIsTheTangentTurnedByAQuarter)
{
    Spline spline;
    build(spline, {{0.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 0.0f}});
    expectNear(spline.calcTangent(0.5), Vector2(1.0f, 0.0f), 1e-6f);
    expectNear(spline.calcNormal(0.5), Vector2(0.0f, 1.0f), 1e-6f);

    Spline down;
    build(down, {{0.0f, 0.0f}, {0.0f, 10.0f}, {0.0f, 20.0f}});
    expectNear(down.calcNormal(0.5), Vector2(-1.0f, 0.0f), 1e-6f);
}

// Tests of the 2D vector: arithmetic, compound operators, normalisation and rotation.
#include "base/planar/Vector2.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/base/PlanarPrinters.h"

using planar::Vector2;

namespace
{

// Checks the vector's operators, normalisation and rotation on small hand-computed values. The
// arithmetic cases compare exactly, while normalised and rotated vectors go through this
// per-component tolerance because their results are rounded. Most tests build their own vectors
// and share no state, so they can run in any order.
void expectVectorNear(const Vector2& actual, const Vector2& expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

} // namespace

TEST(Vector2Test, ArithmeticIsComponentWise)
{
    const Vector2 a(1.0f, 2.0f);
    const Vector2 b(6.0f, 8.0f);
    EXPECT_EQ(a + b, Vector2(7.0f, 10.0f));
    EXPECT_EQ(b - a, Vector2(5.0f, 6.0f));
    EXPECT_EQ(a * b, Vector2(6.0f, 16.0f));
    EXPECT_EQ(b / Vector2(2.0f, 4.0f), Vector2(3.0f, 2.0f));
    EXPECT_EQ(a * 3.0f, Vector2(3.0f, 6.0f));
    EXPECT_EQ(a / 4.0f, Vector2(0.25f, 0.5f));
    EXPECT_EQ(Vector2(), Vector2(0.0f, 0.0f));
}

TEST(Vector2Test, DivisionByFloatMultipliesByTheReciprocal)
{
    // 1/3 rounded to float, times 3, differs in the last bit from 3/3 computed directly.
    const float reciprocal = 1.0f / 3.0f;
    EXPECT_EQ((Vector2(0.7f, 5.0f) / 3.0f).x, 0.7f * reciprocal);
    // For 5 the two routes round to different floats, so an implementation that divides directly
    // would fail here; EXPECT_EQ allows no rounding difference.
    EXPECT_EQ((Vector2(0.7f, 5.0f) / 3.0f).y, 5.0f * reciprocal);
}

TEST(Vector2Test, UnaryMinusFlipsTheSignBits)
{
    const Vector2 negated = -Vector2(0.0f, -2.0f);
    // Computing 0 - x would give +0 here, and EXPECT_EQ could not tell, since -0.0f == 0.0f; only
    // the sign bit shows the flip.
    EXPECT_TRUE(std::signbit(negated.x));
    EXPECT_EQ(negated.y, 2.0f);
}

TEST(Vector2Test, CompoundOperatorsChangeInPlaceAndReturnTheNewValue)
{
    Vector2 v(1.0f, 2.0f);
    // Each line starts from the value the previous one stored, so an operator that returned the
    // right result without changing v would fail on the next step.
    EXPECT_EQ(v += Vector2(1.0f, 1.0f), Vector2(2.0f, 3.0f));
    EXPECT_EQ(v -= Vector2(0.5f, 1.0f), Vector2(1.5f, 2.0f));
    EXPECT_EQ(v *= Vector2(2.0f, 3.0f), Vector2(3.0f, 6.0f));
    EXPECT_EQ(v /= Vector2(3.0f, 2.0f), Vector2(1.0f, 3.0f));
    EXPECT_EQ(v *= 4.0f, Vector2(4.0f, 12.0f));
    EXPECT_EQ(v /= 8.0f, Vector2(0.5f, 1.5f));
    EXPECT_EQ(v, Vector2(0.5f, 1.5f));
    v.set(-1.0f, 7.0f);
    EXPECT_EQ(v, Vector2(-1.0f, 7.0f));
}

TEST(Vector2Test, EqualityComparesBothComponents)
{
    EXPECT_TRUE(Vector2(1.0f, 2.0f) == Vector2(1.0f, 2.0f));
    EXPECT_FALSE(Vector2(1.0f, 2.0f) != Vector2(1.0f, 2.0f));
    // Each unequal pair differs in one component only, which catches a comparison that looks at
    // just x or just y.
    EXPECT_TRUE(Vector2(1.0f, 2.0f) != Vector2(1.0f, 3.0f));
    EXPECT_TRUE(Vector2(1.0f, 2.0f) != Vector2(0.0f, 2.0f));
    EXPECT_FALSE(Vector2(1.0f, 2.0f) == Vector2(0.0f, 2.0f));
}

TEST(Vector2Test, NormalizedHasUnitLengthAndLeavesZeroAlone)
{
    expectVectorNear(Vector2(3.0f, 4.0f).normalized(), Vector2(0.6f, 0.8f));
    expectVectorNear(Vector2(0.0f, -5.0f).normalized(), Vector2(0.0f, -1.0f));
    // Dividing by a zero length would give NaN, which compares unequal even to itself.
    EXPECT_EQ(Vector2(0.0f, 0.0f).normalized(), Vector2(0.0f, 0.0f));
}

TEST(Vector2Test, PositiveAnglesTurnXTowardsY)
{
    struct Case
    {
        Vector2 start;
        float degrees;
        Vector2 expected;
    };
    const Case cases[] = {
        {{1.0f, 0.0f}, 90.0f, {0.0f, 1.0f}},
        {{1.0f, 0.0f}, -90.0f, {0.0f, -1.0f}},
        {{0.0f, 1.0f}, 90.0f, {-1.0f, 0.0f}},
        {{2.0f, 3.0f}, 180.0f, {-2.0f, -3.0f}},
        {{1.0f, 0.0f}, 45.0f, {0.70710678f, 0.70710678f}},
        {{1.0f, 1.0f}, 360.0f, {1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        expectVectorNear(c.start.rotated(c.degrees), c.expected);
        Vector2 inPlace = c.start;
        inPlace.rotate(c.degrees);
        // Compared exactly: the in-place and the copying form must agree fully, even where both
        // are only near the expected value.
        EXPECT_EQ(inPlace, c.start.rotated(c.degrees));
    }
}

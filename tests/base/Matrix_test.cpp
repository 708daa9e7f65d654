// Tests of the 3D vector and the 3x3 and 4x4 matrices: known values and composition order.
#include "base/planar/Matrix3x3.h"
#include "base/planar/Matrix4x4.h"
#include "base/planar/Rectangle.h"
#include "base/planar/Vector3.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/base/PlanarPrinters.h"

using planar::Matrix3x3;
using planar::Matrix4x4;
using planar::Rectangle;
using planar::Vector3;

namespace
{

// A point (x, y, z, 1) through a column-major matrix.
Vector3 transformPoint(const Matrix4x4& m, const Vector3& p)
{
    // Elements 12 to 14 hold the translation and count in full, since the fourth coordinate is 1.
    // The bottom row (3, 7, 11, 15) is not used and nothing is divided, so this suits matrices
    // without perspective only.
    const float* e = m.m;
    return Vector3(e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12], e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13],
                   e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14]);
}

// A tolerance of zero demands exactly equal values. NaN fails at any tolerance.
void expectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// In a 4x4 matrix the diagonal is at 0, 5, 10 and 15, the multiples of 5.
void expectIdentity(const Matrix4x4& m)
{
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(m.m[i], i % 5 == 0 ? 1.0f : 0.0f) << "element " << i;
    }
}

} // namespace

TEST(Vector3Test, ArithmeticAndNormalisation)
{
    const Vector3 a(1.0f, 2.0f, 3.0f);
    expectNear(a + Vector3(1.0f, 1.0f, 1.0f), Vector3(2.0f, 3.0f, 4.0f), 0.0f);
    expectNear(a - Vector3(1.0f, 1.0f, 1.0f), Vector3(0.0f, 1.0f, 2.0f), 0.0f);
    expectNear(a * 2.0f, Vector3(2.0f, 4.0f, 6.0f), 0.0f);

    Vector3 sum = a;
    // The first check looks at what += returns, the second at the variable itself, so both the
    // result and the change in place are covered.
    expectNear(sum += Vector3(0.5f, 0.5f, 0.5f), Vector3(1.5f, 2.5f, 3.5f), 0.0f);
    expectNear(sum, Vector3(1.5f, 2.5f, 3.5f), 0.0f);

    // The length is 5, giving 3/5 and 4/5. Neither is exact in a float, hence the small tolerance.
    expectNear(Vector3(0.0f, 3.0f, 4.0f).normalized(), Vector3(0.0f, 0.6f, 0.8f), 1e-6f);
    expectNear(Vector3(2.0f, 0.0f, 0.0f).normalized(), Vector3(1.0f, 0.0f, 0.0f), 0.0f);
    // A zero vector stays zero; dividing by its length would give NaN.
    expectNear(Vector3().normalized(), Vector3(), 0.0f);
}

TEST(Matrix4x4Test, StartsAsIdentityAndSetIdentityResets)
{
    Matrix4x4 m;
    expectIdentity(m);
    // These two calls disturb the matrix first, so that setIdentity has something to clear.
    m.translate(3.0f, 4.0f, 5.0f);
    m.scale(2.0f, 2.0f, 2.0f);
    m.setIdentity();
    expectIdentity(m);
}

TEST(Matrix4x4Test, OrthoProjectionMapsTheRectangleToClipSpaceWithYDown)
{
    Matrix4x4 m;
    // x maps to 2x/800 - 1 and y to 1 - 2y/600, so the centre (400, 300) lands on (0, 0) and y = 0
    // is the top edge.
    m.setOrthoProjection(Rectangle(0.0f, 0.0f, 800.0f, 600.0f));
    expectNear(transformPoint(m, Vector3(0.0f, 0.0f, 0.0f)), Vector3(-1.0f, 1.0f, 0.0f));
    expectNear(transformPoint(m, Vector3(800.0f, 600.0f, 0.0f)), Vector3(1.0f, -1.0f, 0.0f));
    expectNear(transformPoint(m, Vector3(400.0f, 300.0f, 0.0f)), Vector3(0.0f, 0.0f, 0.0f));
    // The points above all have z = 0 and can't show the depth scale, so it is checked directly.
    EXPECT_EQ(m.m[10], -2.0f);
    EXPECT_EQ(m.m[15], 1.0f);
    // Everything except the diagonal and the x and y offsets at 12 and 13.
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 11, 14})
    {
        EXPECT_EQ(m.m[i], 0.0f) << "element " << i;
    }

    // The rectangle's position is added before mapping: (-x, -y) lands on the top-left corner.
    m.setOrthoProjection(Rectangle(10.0f, 20.0f, 800.0f, 600.0f));
    // x = -10 gives 2(-10 + 10)/800 - 1 = -1. The matrix still held the first projection, so these
    // corners also show that the call replaces the old content and does not multiply with it.
    expectNear(transformPoint(m, Vector3(-10.0f, -20.0f, 0.0f)), Vector3(-1.0f, 1.0f, 0.0f));
    expectNear(transformPoint(m, Vector3(790.0f, 580.0f, 0.0f)), Vector3(1.0f, -1.0f, 0.0f));
}

TEST(Matrix4x4Test, TranslateAndScaleComposeOnTheRight)
{
    Matrix4x4 m;
    m.translate(5.0f, 0.0f, 0.0f);
    EXPECT_EQ(m.m[12], 5.0f);
    m.scale(2.0f, 2.0f, 1.0f);
    // The shift of 5 passes through the scale of 2 and adds 10 to the 5 already there, which gives
    // 15.
    m.translate(5.0f, 0.0f, 0.0f);
    // The later translation is scaled by the earlier scale.
    EXPECT_EQ(m.m[12], 15.0f);
    EXPECT_EQ(m.m[0], 2.0f);
    EXPECT_EQ(m.m[5], 2.0f);
    EXPECT_EQ(m.m[10], 1.0f);
    // 2 * 1 + 15 = 17 for x. These small whole numbers are exact in floats, so no tolerance is
    // needed.
    expectNear(transformPoint(m, Vector3(1.0f, 1.0f, 1.0f)), Vector3(17.0f, 2.0f, 1.0f), 0.0f);
}

TEST(Matrix4x4Test, RotateAboutZTurnsXTowardsY)
{
    Matrix4x4 m;
    // rotate takes the axis first and the angle in degrees last; setRotation takes the angle
    // first.
    m.rotate(0.0f, 0.0f, 1.0f, 90.0f);
    // The cosine of 90 degrees comes out as a tiny value and not as zero, so it needs a tolerance.
    // The sine rounds to exactly 1.
    EXPECT_NEAR(m.m[0], 0.0f, 1e-7f);
    EXPECT_EQ(m.m[1], 1.0f);
    EXPECT_EQ(m.m[4], -1.0f);
    EXPECT_NEAR(m.m[5], 0.0f, 1e-7f);
    EXPECT_EQ(m.m[10], 1.0f);
    EXPECT_EQ(m.m[15], 1.0f);
}

TEST(Matrix4x4Test, RotateAppliesBeforeTheExistingTransform)
{
    // translate then rotate: points are turned first, then moved, so the pivot is the translated origin.
    Matrix4x4 m;
    m.translate(5.0f, 7.0f, 0.0f);
    m.rotate(0.0f, 0.0f, 1.0f, 90.0f);
    // (1, 0) turns to (0, 1) and moves to (5, 8); on the next line (0, 2) turns to (-2, 0) and
    // moves to (3, 7).
    expectNear(transformPoint(m, Vector3(1.0f, 0.0f, 0.0f)), Vector3(5.0f, 8.0f, 0.0f));
    expectNear(transformPoint(m, Vector3(0.0f, 2.0f, 0.0f)), Vector3(3.0f, 7.0f, 0.0f));
    EXPECT_EQ(m.m[12], 5.0f);
    EXPECT_EQ(m.m[13], 7.0f);
}

TEST(Matrix4x4Test, SetRotationReplacesEverythingAndMatchesTheThreeByThree)
{
    // None of the axes has length 1, so both classes must normalise them, and in the same way.
    const Vector3 axes[] = {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 5.0f}, {-2.0f, 0.5f, 3.0f}};
    for (const Vector3& axis : axes)
    {
        Matrix4x4 m4;
        // Leaves values at 12 to 14, which would show below if setRotation kept the old
        // translation.
        m4.translate(9.0f, 9.0f, 9.0f);
        m4.setRotation(33.0f, axis);
        Matrix3x3 m3;
        m3.setRotation(33.0f, axis);
        for (int col = 0; col < 3; ++col)
        {
            for (int row = 0; row < 3; ++row)
            {
                // Both are stored by columns: column 2, row 1 is element 9 here and element 7 in
                // the smaller matrix. The comparison is exact, so the two must compute their
                // values alike to the last bit.
                EXPECT_EQ(m4.m[4 * col + row], m3.m[3 * col + row]);
            }
        }
        for (int i : {3, 7, 11, 12, 13, 14})
        {
            EXPECT_EQ(m4.m[i], 0.0f) << "element " << i;
        }
        EXPECT_EQ(m4.m[15], 1.0f);
    }
}

TEST(Matrix3x3Test, RotationKnownValues)
{
    struct Case
    {
        Vector3 axis;
        float degrees;
        Vector3 input;
        Vector3 expected;
    };
    // Positive angles turn x to y, y to z and z to x. The third of a turn therefore moves each
    // coordinate one place on, (2, 3, 4) to (4, 2, 3), and -45 degrees takes x to (cos 45, -sin
    // 45).
    const Case cases[] = {
        {{0.0f, 0.0f, 1.0f}, 90.0f, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        // The axis is normalised first.
        {{0.0f, 0.0f, 7.0f}, 90.0f, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {{1.0f, 0.0f, 0.0f}, 90.0f, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {{0.0f, 1.0f, 0.0f}, 90.0f, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
        // A third of a turn about the diagonal cycles the axes.
        {{1.0f, 1.0f, 1.0f}, 120.0f, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {{1.0f, 1.0f, 1.0f}, 120.0f, {2.0f, 3.0f, 4.0f}, {4.0f, 2.0f, 3.0f}},
        {{0.0f, 0.0f, 1.0f}, -45.0f, {1.0f, 0.0f, 0.0f}, {0.70710678f, -0.70710678f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.axis.x << "," << c.axis.y << "," << c.axis.z << " by " << c.degrees);
        Matrix3x3 m;
        m.setRotation(c.degrees, c.axis);
        expectNear(m * c.input, c.expected);
    }
}

TEST(Matrix3x3Test, ZeroAxisLeavesOnlyTheCosineOnTheDiagonal)
{
    Matrix3x3 m;
    m.setRotation(60.0f, Vector3());
    // With a zero axis the terms built from the axis vanish and the cosine alone remains, 0.5 for
    // 60 degrees. It is computed in double and then narrowed, because the checks below compare
    // exactly.
    const float cosine = static_cast<float>(std::cos(60.0 * 0.017453292519943295));
    for (int i = 0; i < 9; ++i)
    {
        // The diagonal of a 3x3 matrix is at 0, 4 and 8.
        EXPECT_EQ(m.m[i], i % 4 == 0 ? cosine : 0.0f) << "element " << i;
    }
    Matrix4x4 m4;
    m4.setRotation(60.0f, Vector3());
    // The same result inside the 4x4 matrix, whose rotation block has its diagonal at 0, 5 and 10.
    for (int i : {0, 5, 10})
    {
        EXPECT_EQ(m4.m[i], cosine);
    }
    for (int i : {1, 2, 4, 6, 8, 9})
    {
        EXPECT_EQ(m4.m[i], 0.0f) << "element " << i;
    }
}

TEST(Matrix3x3Test, StartsAsIdentity)
{
    const Matrix3x3 m;
    expectNear(m * Vector3(2.0f, -3.0f, 4.0f), Vector3(2.0f, -3.0f, 4.0f), 0.0f);
}

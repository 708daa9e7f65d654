// Tests of the rectangle: corners, clipping and offsets.
#include "base/planar/Rectangle.h"

#include <gtest/gtest.h>

using planar::Rectangle;
using planar::Vector2;

namespace
{

// Compares exactly, which works because the tests here use small whole numbers.
void expectRectangle(const Rectangle& actual, const Rectangle& expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.w, expected.w);
    EXPECT_EQ(actual.h, expected.h);
}

} // namespace

TEST(RectangleTest, ConstructorsAndCorners)
{
    // The second vector is the size, not the opposite corner: the bottom right is 10 + 4 and 20 +
    // 6, the centre 10 + 2 and 20 + 3.
    const Rectangle r(Vector2(10.0f, 20.0f), Vector2(4.0f, 6.0f));
    expectRectangle(r, Rectangle(10.0f, 20.0f, 4.0f, 6.0f));
    EXPECT_EQ(r.getPosition(), Vector2(10.0f, 20.0f));
    EXPECT_EQ(r.getSize(), Vector2(4.0f, 6.0f));
    EXPECT_EQ(r.getCenter(), Vector2(12.0f, 23.0f));
    EXPECT_EQ(r.getBottomRight(), Vector2(14.0f, 26.0f));
}

TEST(RectangleTest, ClippedKeepsTheOverlapWithoutClampingTheSize)
{
    struct Case
    {
        Rectangle rect;
        Rectangle against;
        Rectangle expected;
    };
    // The overlap starts at the greater of the two starts and ends at the lesser of the two ends.
    // In the third case that is 10 - 8 = 2 by 10 - 6 = 4. In the last one x starts at 20 and ends
    // at 10, so callers must expect a width of -10.
    const Case cases[] = {
        // Larger on every side.
        {{-5.0f, -5.0f, 20.0f, 20.0f}, {0.0f, 0.0f, 10.0f, 10.0f}, {0.0f, 0.0f, 10.0f, 10.0f}},
        // Inside: unchanged.
        {{2.0f, 2.0f, 3.0f, 3.0f}, {0.0f, 0.0f, 10.0f, 10.0f}, {2.0f, 2.0f, 3.0f, 3.0f}},
        // Overhanging right and bottom only.
        {{8.0f, 6.0f, 5.0f, 7.0f}, {0.0f, 0.0f, 10.0f, 10.0f}, {8.0f, 6.0f, 2.0f, 4.0f}},
        // Disjoint: the width goes negative.
        {{0.0f, 0.0f, 10.0f, 10.0f}, {20.0f, 0.0f, 5.0f, 5.0f}, {20.0f, 0.0f, -10.0f, 5.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rect.x << "," << c.rect.y << "," << c.rect.w << "," << c.rect.h);
        // clipped returns the result and leaves its rectangle alone, while clip changes it in
        // place; both must agree.
        expectRectangle(c.rect.clipped(c.against), c.expected);
        Rectangle inPlace = c.rect;
        inPlace.clip(c.against);
        expectRectangle(inPlace, c.expected);
    }
}

TEST(RectangleTest, OffsetsMoveAndScalingResizes)
{
    const Rectangle r(1.0f, 1.0f, 4.0f, 5.0f);
    // Multiplying scales the width and height only; the position stays at (1, 1).
    expectRectangle(r * Vector2(2.0f, 3.0f), Rectangle(1.0f, 1.0f, 8.0f, 15.0f));
    expectRectangle(r + Vector2(2.0f, -1.0f), Rectangle(3.0f, 0.0f, 4.0f, 5.0f));
    expectRectangle(r - Vector2(2.0f, -1.0f), Rectangle(-1.0f, 2.0f, 4.0f, 5.0f));

    Rectangle moved = r;
    expectRectangle(moved += Vector2(1.0f, 2.0f), Rectangle(2.0f, 3.0f, 4.0f, 5.0f));
    // Works on the rectangle already moved to (2, 3), so it ends at (-1, 0).
    expectRectangle(moved -= Vector2(3.0f, 3.0f), Rectangle(-1.0f, 0.0f, 4.0f, 5.0f));
    expectRectangle(moved, Rectangle(-1.0f, 0.0f, 4.0f, 5.0f));
}

TEST(RectangleTest, InequalityLooksAtEveryField)
{
    const Rectangle r(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_FALSE(r != Rectangle(1.0f, 2.0f, 3.0f, 4.0f));
    // Each check from here on differs in a single field, so a field left out of the comparison
    // would show.
    EXPECT_TRUE(r != Rectangle(0.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_TRUE(r != Rectangle(1.0f, 0.0f, 3.0f, 4.0f));
    EXPECT_TRUE(r != Rectangle(1.0f, 2.0f, 0.0f, 4.0f));
    EXPECT_TRUE(r != Rectangle(1.0f, 2.0f, 3.0f, 0.0f));
}

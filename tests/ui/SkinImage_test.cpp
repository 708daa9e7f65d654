// Nine-patch images on the recording device: the vertex grid, the patches a destination keeps, rotation, rebuilds.
#include "ImageFixture.h"
#include "ui/SkinImage.h"

namespace lumenui_test
{

using lumenui::SkinImage;
using Rect = planar::Rectangle;

class SkinImageTest : public ImageFixture
{
};

// Every case builds a new image, so no grid from an earlier destination can affect the count, and
// only the texture is shared. With skin (10, 10, 10, 10) in a 30 x 30 region, each border is 10
// wide, since 30 - 10 - 10 = 10. At width 18 the right column still starts at 18 - 10 = 8, inside
// the left column's 0 to 10. An empty skin has no left or top border and leaves the whole 30 as
// the right and bottom ones, so at width 40 a first column of 10 stretches and the last 30 keep
// their size.
TEST_F(SkinImageTest, PatchesPresentDependOnSkinAndDestination)
{
    struct Case
    {
        const char* label;
        Rect skin;
        Rect destination;
        int patches;
        float firstLeft, firstRight, lastLeft, lastRight; // x extent of the first and the last patch drawn
    };
    // A 30 x 30 region.
    const Case cases[] = {
        {"all nine", Rect(10, 10, 10, 10), Rect(0, 0, 100, 60), 9, 0, 10, 90, 100},
        {"corners overlap when smaller", Rect(10, 10, 10, 10), Rect(0, 0, 18, 18), 4, 0, 10, 8, 18},
        {"whole region stretched", Rect(0, 0, 30, 30), Rect(0, 0, 100, 60), 1, 0, 100, 0, 100},
        {"empty skin at natural size", Rect(), Rect(0, 0, 30, 30), 1, 0, 30, 0, 30},
        {"empty skin wider", Rect(), Rect(0, 0, 40, 30), 2, 0, 10, 10, 40},
        {"empty skin taller", Rect(), Rect(0, 0, 30, 40), 2, 0, 30, 0, 30},
        {"empty skin larger", Rect(), Rect(0, 0, 40, 40), 4, 0, 10, 10, 40},
    };
    lumenui::Texture* texture = makeTexture(60, 60);
    for (const Case& c : cases)
    {
        SkinImage image(texture, "skin", Rect(0, 0, 30, 30));
        image.setSkinRect(c.skin);
        image.draw(c.destination, lumen::Color::White);
        std::vector<RecordedVertex> drawn = drawnVertices();
        // A patch is two triangles, six vertices. This check has to stop the test on a mismatch,
        // because the indices below reach into the first and the last group of six.
        ASSERT_EQ(drawn.size(), std::size_t(c.patches) * 6) << c.label;
        // Each patch starts with its top-left and top-right grid vertices.
        EXPECT_FLOAT_EQ(drawn[0].x, c.firstLeft) << c.label;
        EXPECT_FLOAT_EQ(drawn[1].x, c.firstRight) << c.label;
        EXPECT_FLOAT_EQ(drawn[drawn.size() - 6].x, c.lastLeft) << c.label;
        EXPECT_FLOAT_EQ(drawn[drawn.size() - 5].x, c.lastRight) << c.label;
    }
}

// The skin cuts the region at 10 and 20 texels on both axes, which in a 60 x 60 texture gives 1/6
// and 1/3. The destination cuts keep the borders at 10: x at 10 and 100 - 10 = 90, y at 10 and 60
// - 10 = 50.
TEST_F(SkinImageTest, GridTextureCoordinatesCutTheRegionAtTheSkin)
{
    SkinImage image(makeTexture(60, 60), "skin", Rect(0, 0, 30, 30));
    image.setProperty("skin_rect", "10,10,10,10");
    image.draw(Rect(0, 0, 100, 60), lumen::Color::White);
    std::vector<RecordedVertex> drawn = drawnVertices();
    ASSERT_EQ(drawn.size(), 54u);
    // The centre patch: grid (1,1), (1,2), (2,1), (1,2), (2,1), (2,2).
    const float expected[6][4] = {{10, 10, 1 / 6.0f, 1 / 6.0f}, {90, 10, 1 / 3.0f, 1 / 6.0f},
                                  {10, 50, 1 / 6.0f, 1 / 3.0f}, {90, 10, 1 / 3.0f, 1 / 6.0f},
                                  {10, 50, 1 / 6.0f, 1 / 3.0f}, {90, 50, 1 / 3.0f, 1 / 3.0f}};
    for (int i = 0; i < 6; ++i)
    {
        // Patches come row by row, so the centre is the fifth of nine and starts at vertex 4 * 6 =
        // 24.
        EXPECT_FLOAT_EQ(drawn[24 + i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(drawn[24 + i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(drawn[24 + i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(drawn[24 + i].v, expected[i][3]) << i;
    }
}

// The destination has the region's own size, so no patch is stretched and one linear formula holds
// at every grid vertex.
TEST_F(SkinImageTest, RotatedRegionMapsTheGridAsTheRotatedImage)
{
    // A 30 x 20 region stored rotated (20 x 30 in a 60 x 60 texture) with skin (10, 5, 10, 10).
    SkinImage image(makeTexture(60, 60), "skin", Rect(0, 0, 30, 20));
    image.setRotated(true);
    image.setSkinRect(Rect(10, 5, 10, 10));
    image.draw(Rect(0, 0, 30, 20), lumen::Color::White);
    std::vector<RecordedVertex> drawn = drawnVertices();
    ASSERT_EQ(drawn.size(), 54u);
    // Display point (x, y) of the region shows texture (u, v) = ((20 - y) / 60, x / 60).
    const int checks[] = {0, 24, 29, 53};
    // These are the first vertex of the first patch, the first and last of the centre patch, and
    // the last vertex of all. Vertex 24 is at (10, 5), which gives u = 15 / 60 and v = 10 / 60.
    for (int index : checks)
    {
        const RecordedVertex& v = drawn[index];
        EXPECT_FLOAT_EQ(v.u, (20 - v.y) / 60.0f) << index;
        EXPECT_FLOAT_EQ(v.v, v.x / 60.0f) << index;
    }
}

// One image is drawn four times with a single change before each later draw, so a grid kept from
// the previous draw would show the old number.
TEST_F(SkinImageTest, ListFollowsDestinationAndRegionChanges)
{
    SkinImage image(makeTexture(60, 60), "skin", Rect(0, 0, 30, 30));
    image.setSkinRect(Rect(10, 10, 10, 10));
    image.draw(Rect(0, 0, 100, 60), lumen::Color::White);
    EXPECT_FLOAT_EQ(drawnVertices()[0].x, 0.0f);
    image.draw(Rect(1, 0, 100, 60), lumen::Color::White);
    EXPECT_FLOAT_EQ(drawnVertices()[0].x, 1.0f);
    // Another region at the same destination: the patches take its coordinates.
    image.setProperty("rect", "30,0,30,30");
    image.draw(Rect(1, 0, 100, 60), lumen::Color::White);
    // The region now starts at texel 30 of 60, so u is 0.5, where the former region gave 0.
    EXPECT_FLOAT_EQ(drawnVertices()[0].u, 0.5f);
    // A changed skin rectangle at the same destination moves the cuts.
    image.setProperty("skin_x", "5");
    image.draw(Rect(1, 0, 100, 60), lumen::Color::White);
    // The left cut is the destination's x plus the skin's x: 1 + 5 = 6, where the skin before gave
    // 1 + 10 = 11.
    EXPECT_FLOAT_EQ(drawnVertices()[1].x, 6.0f);
}

TEST_F(SkinImageTest, CallerVerticesAreNotSupported)
{
    SkinImage image(makeTexture(60, 60), "skin", Rect(0, 0, 30, 30));
    image.draw(harray<lumen::TexturedVertex>({{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}}),
               lumen::Color::White);
    EXPECT_TRUE(takeDraws().empty());
    EXPECT_TRUE(log.contains("lumenui", "SkinImage::draw(harray<lumen::TexturedVertex>, lumen::Color) is not supported!"));
}

TEST_F(SkinImageTest, SkinPropertiesReadBack)
{
    SkinImage image(makeTexture(60, 60), "skin", Rect(0, 0, 30, 30));
    // The cases run in order on one image and each overwrites part of the skin rectangle left by
    // those before. Whole numbers go in and come back with six decimals.
    const char* cases[][3] = {
        {"skin_rect", "1,2,3,4", "1.000000,2.000000,3.000000,4.000000"},
        {"skin_position", "5,6", "5.000000,6.000000"},
        {"skin_size", "7,8", "7.000000,8.000000"},
        {"skin_x", "9", "9.000000"},
        {"skin_y", "10", "10.000000"},
        {"skin_w", "11", "11.000000"},
        {"skin_h", "12", "12.000000"},
    };
    for (auto& c : cases)
    {
        EXPECT_TRUE(image.setProperty(c[0], c[1])) << c[0];
        EXPECT_EQ(image.getProperty(c[0]), c[2]) << c[0];
    }
    // The width was 3, then 7, and "skin_w" set it last, so 11 shows that the property reaches the
    // rectangle itself.
    EXPECT_EQ(image.getSkinRect().w, 11.0f);
}

} // namespace lumenui_test

// Tiled images on the recording device: cut tiles at the edges, scroll offsets, tile counts and the wrapping quad.
#include "ImageFixture.h"
#include "ui/TileImage.h"

namespace lumenui_test
{

using lumenui::TileImage;
using Rect = planar::Rectangle;

// Checks the geometry of tiled images by the vertices that reach a recording device instead of by
// pixels. A test makes a TileImage on a blank-named or default texture from the fixture, draws it
// into a destination and takes the recorded draws. Tiles arrive row by row as quads of six
// vertices, which expectTile compares corner by corner. Other tests cover when the cached vertex
// list is rebuilt, which input draws nothing, and how properties read back.
class TileImageTest : public ImageFixture
{
};

// The edges are in destination pixels, the u and v limits in fractions of the whole texture.
struct TileQuad
{
    int index; // quad number in the list (row-major)
    float left, top, right, bottom, uMin, vMin, uMax, vMax;
};

// Checks the corners of one quad (top-left, top-right, bottom-left, top-right, bottom-left, bottom-right).
void expectTile(const std::vector<RecordedVertex>& drawn, const TileQuad& q, const char* label)
{
    // Quad 14, for example, needs 90 vertices. Without this guard the pointer below could run past
    // the list; on failure only this helper returns, and the calling test goes on.
    ASSERT_GE(drawn.size(), std::size_t(q.index + 1) * 6) << label;
    const RecordedVertex* v = &drawn[q.index * 6];
    const float expected[6][4] = {{q.left, q.top, q.uMin, q.vMin},     {q.right, q.top, q.uMax, q.vMin},
                                  {q.left, q.bottom, q.uMin, q.vMax},  {q.right, q.top, q.uMax, q.vMin},
                                  {q.left, q.bottom, q.uMin, q.vMax},  {q.right, q.bottom, q.uMax, q.vMax}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << label << " quad " << q.index << " vertex " << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << label << " quad " << q.index << " vertex " << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << label << " quad " << q.index << " vertex " << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << label << " quad " << q.index << " vertex " << i;
    }
}

TEST_F(TileImageTest, TilesAreCutAtTheEdgesAndFollowTheScroll)
{
    struct Case
    {
        const char* label;
        const char* property;
        const char* value;
        // Columns times rows, including the column and row that begin before the corner. Without
        // scroll, columns start at -32, 0, 32, 64 and 96 and rows at -32, 0 and 32, which gives 5
        // * 3 = 15.
        int quads;
        // A cut tile keeps its scale and loses texture on the cut side. With 24 of 32 pixels
        // hidden on the left, u starts at 24 / 64 = 0.375; a last column of 4 pixels ends at 4 /
        // 64 = 0.0625.
        TileQuad checks[3];
    };
    // A 32 x 32 region in a 64 x 64 texture (half the texture per tile) tiled into (0, 0, 100, 50).
    const Case cases[] = {
        {"no scroll", "", "", 15,
         {{0, 0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f}, // zero width and height: wholly before the corner
          {6, 0, 0, 32, 32, 0, 0, 0.5f, 0.5f},
          {14, 96, 32, 100, 50, 0, 0, 0.0625f, 0.28125f}}}, // last column cut to 4 pixels, last row to 18
        {"scroll right", "scroll_x", "8", 12, // offset -24: four columns, the first cut to 8 pixels
         {{4, 0, 0, 8, 32, 0.375f, 0, 0.5f, 0.5f}, {5, 8, 0, 40, 32, 0, 0, 0.5f, 0.5f},
          {7, 72, 0, 100, 32, 0, 0, 0.4375f, 0.5f}}},
        {"scroll left", "scroll_x", "-8", 12, // offset -8
         {{4, 0, 0, 24, 32, 0.125f, 0, 0.5f, 0.5f}, {5, 24, 0, 56, 32, 0, 0, 0.5f, 0.5f},
          {7, 88, 0, 100, 32, 0, 0, 0.1875f, 0.5f}}},
        {"scroll down", "scroll_y", "40", 15, // offset -24
         {{1, 0, 0, 32, 8, 0, 0.375f, 0.5f, 0.5f}, {5, 0, 8, 0, 40, 0.5f, 0, 0.5f, 0.5f},
          {6, 0, 8, 32, 40, 0, 0, 0.5f, 0.5f}}},
        {"tile count", "use_tile_count", "1", 6, // tile (2, 1) made a count: tiles of 50 x 50
         {{4, 0, 0, 50, 50, 0, 0, 0.5f, 0.5f}, {5, 50, 0, 100, 50, 0, 0, 0.5f, 0.5f},
          {1, 0, 0, 50, 0, 0, 0.5f, 0.5f, 0.5f}}},
    };
    lumenui::Texture* texture = makeTexture(64, 64);
    for (const Case& c : cases)
    {
        TileImage image(texture, "tiles", Rect(0, 0, 32, 32));
        // Read as a count, (2, 1) divides the destination: 100 / 2 by 50 / 1 gives tiles of 50 x
        // 50.
        if (stratum::String(c.property) == "use_tile_count")
            image.setTile(planar::Vector2(2, 1));
        if (*c.property)
        {
            ASSERT_TRUE(image.setProperty(c.property, c.value));
        }
        image.draw(Rect(0, 0, 100, 50), lumen::Color::White);
        std::vector<host::gfx::CallLog::Draw> draws = takeDraws();
        // All tiles go out in a single draw call, however many there are.
        ASSERT_EQ(draws.size(), 1u) << c.label;
        EXPECT_EQ(draws[0].type, host::gfx::PrimitiveType::TriangleList);
        std::vector<RecordedVertex> drawn = vertices(draws[0]);
        EXPECT_EQ(drawn.size(), std::size_t(c.quads) * 6) << c.label;
        for (const TileQuad& q : c.checks)
            expectTile(drawn, q, c.label);
    }
}

TEST_F(TileImageTest, WholeWrappingTextureIsOneQuadRunningPastOne)
{
    lumenui::Texture* texture = makeTexture(64, 64);
    texture->setAddressMode(lumen::Texture::ADDRESS_WRAP);
    TileImage image(texture, "wrap", Rect(0, 0, 64, 64));
    image.setProperty("scroll", "16,0");
    image.draw(Rect(0, 0, 128, 64), lumen::Color::White);
    std::vector<RecordedVertex> drawn = drawnVertices();
    ASSERT_EQ(drawn.size(), 6u);
    // The destination is two textures wide and the scroll moves the start back by 16 / 64, so u
    // runs from -0.25 to -0.25 + 2 = 1.75 and the wrap mode does the repeating. This needs the
    // region to be the whole texture.
    expectTile(drawn, {0, 0, 0, 128, 64, -0.25f, 0, 1.75f, 1}, "wrap");
}

TEST_F(TileImageTest, RotatedRegionTilesShowAsTheRotatedImage)
{
    // A 64 x 32 region stored rotated in a 128 x 128 texture, one tile per region; the second column is the
    // whole tile, cut to 16 pixels on the right in the narrower destination.
    for (float width : {64.0f, 48.0f})
    {
        TileImage image(makeTexture(128, 128), "rotated", Rect(0, 0, 64, 32));
        image.setRotated(true);
        image.draw(Rect(0, 0, width, 32), lumen::Color::White);
        std::vector<RecordedVertex> drawn = drawnVertices();
        // Columns start at -64 and 0, rows at -32 and 0: four quads of six vertices, for both
        // widths.
        ASSERT_EQ(drawn.size(), 24u);
        // Second row, second column: the first quad that begins at the destination's corner.
        const RecordedVertex* tile = &drawn[3 * 6];
        // Screen x runs along v in a rotated region, so the cut on the right shortens v: 64 / 128
        // = 0.5 for the full tile, 48 / 128 = 0.375 for the narrow one. The u range of 32 / 128 =
        // 0.25 is unaffected.
        const float vRight = width == 64.0f ? 0.5f : 0.375f;
        // As Image draws the region: top-left (0.25, 0), top-right (0.25, 0.5), bottom-left (0, 0).
        EXPECT_FLOAT_EQ(tile[0].u, 0.25f);
        EXPECT_FLOAT_EQ(tile[0].v, 0.0f);
        EXPECT_FLOAT_EQ(tile[1].u, 0.25f);
        EXPECT_FLOAT_EQ(tile[1].v, vRight);
        EXPECT_FLOAT_EQ(tile[2].u, 0.0f);
        EXPECT_FLOAT_EQ(tile[2].v, 0.0f);
        EXPECT_FLOAT_EQ(tile[5].u, 0.0f);
        EXPECT_FLOAT_EQ(tile[5].v, vRight);
        EXPECT_FLOAT_EQ(tile[1].x, width);
    }
}

TEST_F(TileImageTest, ListIsRebuiltOnlyWhenAnInputChanged)
{
    // A whole texture with clamping is cut into tiles; switching the texture to wrap only shows once rebuilt.
    lumenui::Texture* texture = makeTexture(64, 64);
    TileImage image(texture, "tiles", Rect(0, 0, 64, 64));
    image.draw(Rect(0, 0, 128, 64), lumen::Color::White);
    // Three columns from -64 and two rows from -64 make six quads.
    EXPECT_EQ(drawnVertices().size(), 36u);
    texture->setAddressMode(lumen::Texture::ADDRESS_WRAP);
    image.setColor(lumen::Color(255, 0, 0, 255));
    image.draw(Rect(0, 0, 128, 64), lumen::Color(255, 255, 255, 128));
    // Neither colour is an input of the list, so the old tiles are still drawn although the
    // texture now wraps.
    EXPECT_EQ(drawnVertices().size(), 36u);
    image.setScrollX(1.0f);
    image.draw(Rect(0, 0, 128, 64), lumen::Color::White);
    // The scroll is an input: the rebuilt list sees the wrap mode and becomes one quad.
    EXPECT_EQ(drawnVertices().size(), 6u);
}

TEST_F(TileImageTest, DegenerateAreasAndTilesDrawNothing)
{
    struct Case
    {
        const char* label;
        Rect destination;
        planar::Vector2 tile;
    };
    const Case cases[] = {
        {"negative width", Rect(0, 0, -100, 50), planar::Vector2(32, 32)},
        {"slightly negative width", Rect(0, 0, -10, 50), planar::Vector2(32, 32)},
        {"zero tile", Rect(0, 0, 100, 50), planar::Vector2(0, 32)},
        {"too many tiles", Rect(0, 0, 1000, 1000), planar::Vector2(0.5f, 0.5f)},
    };
    for (const Case& c : cases)
    {
        TileImage image(makeTexture(64, 64), "tiles", Rect(0, 0, 32, 32));
        // Additive blending makes it visible if a draw that shows nothing still changed the
        // device's blend state.
        image.setBlendMode(lumen::BlendMode::Add);
        image.setTile(c.tile);
        const std::uint32_t dest = renderState(host::gfx::RenderState::DestBlend);
        image.draw(c.destination, lumen::Color::White);
        EXPECT_TRUE(takeDraws().empty()) << c.label;
        EXPECT_TRUE(image.getTileVertices().empty()) << c.label;
        EXPECT_EQ(renderState(host::gfx::RenderState::DestBlend), dest) << c.label;
    }
    // Tiles of 0.5 in an area of 1000 would need 2000 along each side, about four million; they
    // are refused with a log line instead of being built.
    EXPECT_TRUE(log.contains("lumenui", "more than"));
}

TEST_F(TileImageTest, PropertiesReadBackTheirTexts)
{
    TileImage image(makeTexture(64, 64), "tiles", Rect(0, 0, 20, 10));
    // The tile size starts as the size of the region.
    EXPECT_EQ(image.getProperty("tile"), "20.000000,10.000000");
    const char* cases[][3] = {
        {"tile", "3,4", "3.000000,4.000000"},   {"tile_w", "5", "5.000000"},     {"tile_h", "x", "0.000000"},
        {"scroll", "1.5,2", "1.500000,2.000000"}, {"scroll_x", "-7", "-7.000000"}, {"scroll_y", "8", "8.000000"},
        {"use_tile_count", "1", "1"},           {"rotated", "1", "1"},
    };
    // All cases run on one image, so tile_w and tile_h change the tile set by the first case. Text
    // that is not a number, as for tile_h, is accepted and stored as 0.
    for (auto& c : cases)
    {
        EXPECT_TRUE(image.setProperty(c[0], c[1])) << c[0];
        EXPECT_EQ(image.getProperty(c[0]), c[2]) << c[0];
    }
    harray<lumenui::PropertyDescription> descriptions = image.getPropertyDescriptions();
    ASSERT_EQ(descriptions.size(), 14 + 10 + 7);
    // The tile properties are the last seven, so they start at 14 + 10 = 24 and end at 30.
    EXPECT_EQ(descriptions[24].name, "tile");
    EXPECT_EQ(descriptions[30].name, "use_tile_count");
    EXPECT_EQ(descriptions[30].type, lumenui::PropertyDescription::BOOL);
}

} // namespace lumenui_test

// Texture images on the recording device: corner coordinates, clipping, rotation, mirroring, colours and modes.
#include "ImageFixture.h"
#include "base/hexception.h"
#include "ui/Image.h"

namespace lumenui_test
{

using lumenui::Image;
using Rect = planar::Rectangle;

// Builds lumenui images on textures of known size, draws them on the recording device and compares
// the recorded vertices, draw calls and device states with values worked out by hand. Where a
// result depends on earlier setters or on cached coordinates, a table row gets its own Image,
// while the texture may be shared. Reading the recorded draws also takes them away, so one check
// does not see the draws of the one before it. Later tests cover the property texts, the cached
// texture coordinates and cloning.
class ImageTest : public ImageFixture
{
};

// One expected vertex: x and y are screen pixels, u and v are fractions of the whole texture, so
// texel 64 of 128 is 0.5.
struct Corner
{
    float x, y, u, v;
};

// Compares in triangle strip order, so the table rows must list their corners as top-left,
// top-right, bottom-left, bottom-right. Taking the array by reference makes the compiler reject a
// list that does not have four entries.
void expectQuad(const std::vector<RecordedVertex>& drawn, const Corner (&corners)[4], const char* label)
{
    // A failed ASSERT returns from this helper only: it keeps the loop below from indexing missing
    // vertices, while the calling test goes on with its next row.
    ASSERT_EQ(drawn.size(), 4u) << label;
    const char* names[4] = {"top-left", "top-right", "bottom-left", "bottom-right"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(drawn[i].x, corners[i].x) << label << " " << names[i];
        EXPECT_FLOAT_EQ(drawn[i].y, corners[i].y) << label << " " << names[i];
        EXPECT_FLOAT_EQ(drawn[i].u, corners[i].u) << label << " " << names[i];
        EXPECT_FLOAT_EQ(drawn[i].v, corners[i].v) << label << " " << names[i];
    }
}

// In the rotated rows the region covers 32 texels across and 64 down. Moving right on screen
// raises v, and moving down lowers u from 32/128 = 0.25 to 0. "Rotated and clipped down" keeps
// rows 8 to 24 of 32, so u runs from (32 - 8)/128 = 0.1875 to (32 - 24)/128 = 0.0625.
TEST_F(ImageTest, QuadCornersFollowRegionClipRotationAndMirroring)
{
    struct Case
    {
        const char* label;
        // Given in region pixels and applied to the destination as well. In "clipped" the 64 wide
        // region is drawn 128 wide, so clip x 16 starts at 100 + 16 * 2 = 132 and width 32 ends at
        // 196, with u from 16/128 = 0.125 to 48/128 = 0.375. An empty clip shows the whole region.
        Rect clip;
        // Mirroring swaps texture coordinates and leaves the positions alone. Left-right swaps u
        // normally but v when rotated, because v then runs along the screen's x axis.
        bool rotated, invertX, invertY;
        Rect destination;
        Corner corners[4];
    };
    // A 64 x 32 region at the texture's corner in a 128 x 128 texture.
    const Case cases[] = {
        {"one to one", Rect(), false, false, false, Rect(10, 20, 64, 32),
         {{10, 20, 0, 0}, {74, 20, 0.5f, 0}, {10, 52, 0, 0.25f}, {74, 52, 0.5f, 0.25f}}},
        {"clipped", Rect(16, 0, 32, 32), false, false, false, Rect(100, 100, 128, 64),
         {{132, 100, 0.125f, 0}, {196, 100, 0.375f, 0}, {132, 164, 0.125f, 0.25f}, {196, 164, 0.375f, 0.25f}}},
        {"clip with zero width is off", Rect(16, 0, 0, 32), false, false, false, Rect(0, 0, 64, 32),
         {{0, 0, 0, 0}, {64, 0, 0.5f, 0}, {0, 32, 0, 0.25f}, {64, 32, 0.5f, 0.25f}}},
        {"rotated", Rect(), true, false, false, Rect(0, 0, 64, 32),
         {{0, 0, 0.25f, 0}, {64, 0, 0.25f, 0.5f}, {0, 32, 0, 0}, {64, 32, 0, 0.5f}}},
        {"rotated and clipped across", Rect(16, 0, 32, 32), true, false, false, Rect(0, 0, 64, 32),
         {{16, 0, 0.25f, 0.125f}, {48, 0, 0.25f, 0.375f}, {16, 32, 0, 0.125f}, {48, 32, 0, 0.375f}}},
        {"rotated and clipped down", Rect(0, 8, 64, 16), true, false, false, Rect(100, 100, 128, 64),
         {{100, 116, 0.1875f, 0}, {228, 116, 0.1875f, 0.5f}, {100, 148, 0.0625f, 0}, {228, 148, 0.0625f, 0.5f}}},
        {"mirrored left-right", Rect(), false, true, false, Rect(0, 0, 64, 32),
         {{0, 0, 0.5f, 0}, {64, 0, 0, 0}, {0, 32, 0.5f, 0.25f}, {64, 32, 0, 0.25f}}},
        {"mirrored top-bottom", Rect(), false, false, true, Rect(0, 0, 64, 32),
         {{0, 0, 0, 0.25f}, {64, 0, 0.5f, 0.25f}, {0, 32, 0, 0}, {64, 32, 0.5f, 0}}},
        {"mirrored both ways", Rect(), false, true, true, Rect(0, 0, 64, 32),
         {{0, 0, 0.5f, 0.25f}, {64, 0, 0, 0.25f}, {0, 32, 0.5f, 0}, {64, 32, 0, 0}}},
        // The displayed image is mirrored also when the region is stored rotated.
        {"rotated and mirrored left-right", Rect(), true, true, false, Rect(0, 0, 64, 32),
         {{0, 0, 0.25f, 0.5f}, {64, 0, 0.25f, 0}, {0, 32, 0, 0.5f}, {64, 32, 0, 0}}},
    };
    lumenui::Texture* texture = makeTexture(128, 128);
    for (const Case& c : cases)
    {
        // A new image for each row starts without the clip, flags and coordinates that the
        // previous row set.
        Image image(texture, "img", Rect(0, 0, 64, 32));
        image.setClipRect(c.clip);
        image.setRotated(c.rotated);
        image.setInvertX(c.invertX);
        image.setInvertY(c.invertY);
        image.draw(c.destination, lumen::Color::White);
        expectQuad(drawnVertices(), c.corners, c.label);
    }
}

// The factor 2 belongs to ".jpt", the extension in the texture's name. The region starts at 512 of
// 1024 and 256 of 512 logical pixels, so both coordinates run from 0.5 to 1. Dividing by the
// platform size would give 1 to 2 instead.
TEST_F(ImageTest, RegionIsAddressedInLogicalPixelsOfAScaledTexture)
{
    lumenui::setTextureExtensionScales(harray<stratum::String>({".jpt", ".png"}), harray<float>({2.0f}));
    // 512 x 256 platform pixels are 1024 x 512 logical ones.
    Image image(makeTexture(512, 256, "bg.jpt"), "img", Rect(512, 256, 512, 256));
    image.draw(Rect(0, 0, 512, 256), lumen::Color::White);
    const Corner corners[4] = {{0, 0, 0.5f, 0.5f}, {512, 0, 1, 0.5f}, {0, 256, 0.5f, 1}, {512, 256, 1, 1}};
    expectQuad(drawnVertices(), corners, "scaled");
    // The scales are set by a free function and outlive this image, so they are put back to a list
    // without factors before other tests create textures. A failed size check in expectQuad still
    // reaches this line.
    lumenui::setTextureExtensionScales(harray<stratum::String>({".jpt", ".png", ".jpg"}), harray<float>());
}

TEST_F(ImageTest, WhiteDrawsUncolouredAndAnyOtherColourDrawsColoured)
{
    struct Case
    {
        // The two colours are multiplied channel by channel: a red tint drawn with white at alpha
        // 128 gives 0x80FF0000. If either alpha is 0, no draw call is expected.
        lumen::Color tint, drawColor;
        int draws;
        // Only an opaque white product takes the uncoloured path; an alpha of 254 is already
        // enough to need coloured vertices.
        bool colored;
        unsigned int native; // 0xAARRGGBB
    };
    const Case cases[] = {
        {lumen::Color::White, lumen::Color::White, 1, false, 0},
        {lumen::Color::White, lumen::Color(255, 255, 255, 254), 1, true, 0xFEFFFFFFu},
        {lumen::Color(255, 0, 0, 255), lumen::Color(255, 255, 255, 128), 1, true, 0x80FF0000u},
        {lumen::Color(255, 255, 255, 0), lumen::Color::White, 0, false, 0},
        {lumen::Color::White, lumen::Color(255, 255, 255, 0), 0, false, 0},
    };
    lumenui::Texture* texture = makeTexture(64, 64);
    for (const Case& c : cases)
    {
        Image image(texture, "img", Rect(0, 0, 64, 64));
        image.setColor(c.tint);
        image.draw(Rect(0, 0, 64, 64), c.drawColor);
        std::vector<host::gfx::CallLog::Draw> draws = takeDraws();
        // This has to be an ASSERT, because the checks below read draws[0]. Rows that expect no
        // draw leave the loop body before that.
        ASSERT_EQ((int)draws.size(), c.draws) << c.tint.hex() << " " << c.drawColor.hex();
        if (c.draws == 0)
            continue;
        // An uncoloured vertex is five floats (x, y, z, u, v), which is 20 bytes; the packed
        // colour adds 4 more.
        EXPECT_EQ(draws[0].stride, c.colored ? 24 : 20);
        EXPECT_EQ(draws[0].type, host::gfx::PrimitiveType::TriangleStrip);
        if (c.colored)
        {
            EXPECT_EQ(vertices(draws[0])[0].color, c.native);
        }
    }
}

// The modes are stored in the image by setProperty and reach the device only around the draw, so
// the test looks both at the order of the logged calls and at the states left at the end.
TEST_F(ImageTest, ModesApplyToTheDrawAndReturnToDefaultsAfterIt)
{
    Image image(makeTexture(64, 64), "img", Rect(0, 0, 64, 64));
    ASSERT_TRUE(image.setProperty("blend_mode", "add"));
    ASSERT_TRUE(image.setProperty("color_mode", "lerp"));
    ASSERT_TRUE(image.setProperty("color_mode_factor", "0.5"));
    // Read before the draw, so that the comparison at the end shows the state coming back to what
    // it was and not to an assumed constant.
    const std::uint32_t defaultDest = renderState(host::gfx::RenderState::DestBlend);
    image.draw(Rect(0, 0, 64, 64), lumen::Color::White);
    // Additive blending and the lerp stage were set before the draw and taken back after it.
    const std::vector<std::string>& calls = setup->log.calls;
    // Returns the index of the first logged call that starts with the prefix, or -1 if there is
    // none. Calling rfind with position 0 can match only at the start of the string.
    auto position = [&calls](const std::string& prefix)
    {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0)
                return (int)i;
        return -1;
    };
    const int draw = position("DrawPrimitiveUP");
    // Without a recorded draw the index would be -1 and the order checks below would have nothing
    // to compare with.
    ASSERT_GE(draw, 0);
    EXPECT_LT(position("SetRenderState DestBlend " + std::to_string(unsigned(host::gfx::Blend::One))), draw);
    EXPECT_LT(position("SetTextureStageState ColorOp " + std::to_string(unsigned(host::gfx::TextureOp::Lerp))),
              draw);
    EXPECT_EQ(renderState(host::gfx::RenderState::DestBlend), defaultDest);
    EXPECT_EQ(stageState(host::gfx::StageState::ColorOp), unsigned(host::gfx::TextureOp::Modulate));
}

TEST_F(ImageTest, TextureWithoutSizeDrawsNothing)
{
    // A platform texture that was never created has no size; no coordinates can be computed from it.
    lumen::Texture* platform = rs->newTexture(false);
    // Wraps the platform texture without calling create on it, which leaves its width at 0.
    lumenui::Texture texture("empty", platform, false);
    Image image(&texture, "img", Rect(0, 0, 16, 16));
    image.draw(Rect(0, 0, 16, 16), lumen::Color::White);
    // The overload for caller vertices is tried too, since it also needs the texture's size to
    // turn region pixels into coordinates.
    image.draw(harray<lumen::TexturedVertex>({{0, 0, 0, 0, 0}, {16, 0, 0, 1, 0}, {0, 16, 0, 0, 1}}),
               lumen::Color::White);
    EXPECT_TRUE(takeDraws().empty());
    // The coordinates must stay marked as not computed instead of holding the result of a division
    // by zero.
    EXPECT_FALSE(image.areTexCoordsValid());
    EXPECT_TRUE(log.contains("lumen", "has width = 0 (possibly not loaded yet?)"));
}

// Caller coordinates from 0 to 1 are spread over the effective region: u 0.5 becomes 40 + 0.5 * 32
// = 56 texels, and v 1 becomes 32 + 16 = 48. The rotated flag still decides where that region
// lies, through the clip: 24 is clip y plus clip height, 8 + 16, taken from the region height 32.
TEST_F(ImageTest, CallerVerticesMapOntoTheClippedRegionWithoutRotation)
{
    Image image(makeTexture(128, 64), "img", Rect(32, 16, 64, 32));
    image.setClipRect(Rect(16, 8, 32, 16));
    image.setRotated(true); // not applied to caller vertices
    harray<lumen::TexturedVertex> triangle({{0, 0, 0, 0, 0}, {10, 0, 0, 1, 0}, {0, 10, 0, 0.5f, 1}});
    image.draw(triangle, lumen::Color(255, 255, 255, 128));
    std::vector<host::gfx::CallLog::Draw> draws = takeDraws();
    ASSERT_EQ(draws.size(), 1u);
    // Caller vertices go out as a triangle list, unlike the strip used for a rectangle.
    EXPECT_EQ(draws[0].type, host::gfx::PrimitiveType::TriangleList);
    std::vector<RecordedVertex> drawn = vertices(draws[0]);
    ASSERT_EQ(drawn.size(), 3u);
    // The effective region of the rotated image: x 32 + (32 - 24) = 40, y 16 + 16 = 32, w 32, h 16.
    const float expected[3][2] = {{40.0f / 128, 32.0f / 64}, {72.0f / 128, 32.0f / 64}, {56.0f / 128, 48.0f / 64}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(drawn[i].u, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(drawn[i].v, expected[i][1]) << i;
        EXPECT_EQ(drawn[i].color, 0x80FFFFFFu);
    }
    // An empty array is a valid argument and makes no draw call.
    image.draw(harray<lumen::TexturedVertex>(), lumen::Color::White);
    EXPECT_TRUE(takeDraws().empty());
}

// The text read back is the normal form, not the text that was set: floats get six decimals, six
// colour digits gain a full alpha, "alpha" reads as "default" and the colour mode "default" as
// "multiply". A number that cannot be parsed, such as "oops", becomes 0.
TEST_F(ImageTest, PropertiesReadBackTheirTexts)
{
    struct Case
    {
        const char* property;
        const char* value;
        const char* readBack;
    };
    const Case cases[] = {
        {"rect", "1,2,3,4", "1.000000,2.000000,3.000000,4.000000"},
        {"position", "5,6", "5.000000,6.000000"},
        {"x", "7.5", "7.500000"},
        {"y", "oops", "0.000000"},
        {"color", "FF000080", "FF000080"},
        {"color", "0x00FF00", "00FF00FF"},
        {"rotated", "TRUE", "1"},
        {"rotated", "False", "0"},
        {"blend_mode", "alpha", "default"},
        {"blend_mode", "subtract", "subtract"},
        {"blend_mode", "overwrite", "overwrite"},
        {"color_mode", "multiply", "multiply"},
        {"color_mode", "default", "multiply"},
        {"color_mode", "alpha_map", "alpha_map"},
        {"color_mode_factor", "0.25", "0.250000"},
        {"clip_size", "3,4", "3.000000,4.000000"},
        {"w", "12.5", "12.500000"},
        {"tag", "shiny", "shiny"},
    };
    // All rows share this image, so each value is read back at once, before a later row such as
    // "x" after "rect" changes it.
    Image image(makeTexture(16, 16, "data/ui/buttons"), "img", Rect(0, 0, 16, 16));
    for (const Case& c : cases)
    {
        EXPECT_TRUE(image.setProperty(c.property, c.value)) << c.property;
        EXPECT_EQ(image.getProperty(c.property), c.readBack) << c.property << "=" << c.value;
    }
    // Only the last part of the texture's name "data/ui/buttons" is returned, and the property
    // can't be set: the setter returns false and the name stays.
    EXPECT_EQ(image.getProperty("texture"), "buttons");
    EXPECT_FALSE(image.setProperty("texture", "other"));
    EXPECT_EQ(image.getProperty("texture"), "buttons");
    EXPECT_EQ(image.getProperty("no_such"), "");
    EXPECT_FALSE(image.setProperty("no_such", "1"));
    // Malformed colours and rectangles throw, whereas an unknown property name only returns false.
    EXPECT_THROW(image.setProperty("color", "red"), stratum::_Exception);
    EXPECT_THROW(image.setProperty("rect", "1,2,3"), stratum::_Exception);
    EXPECT_EQ(Image(nullptr, "bare", Rect()).getProperty("texture"), "");
}

// The setter returns true because the property exists, although the word is refused; the warning
// is the only sign of it.
TEST_F(ImageTest, UnknownModeWordWarnsAndKeepsTheMode)
{
    Image image(makeTexture(16, 16), "img", Rect(0, 0, 16, 16));
    image.setProperty("blend_mode", "add");
    EXPECT_TRUE(image.setProperty("blend_mode", "screen"));
    EXPECT_EQ(image.getProperty("blend_mode"), "add");
    EXPECT_TRUE(log.contains("lumenui", "Value 'screen' does not exist for property 'blend_mode' in 'img'!"));
}

TEST_F(ImageTest, DeprecatedNamesWarnAndActOnTheirReplacements)
{
    struct Case
    {
        const char* property;
        const char* setWarning;
        const char* getWarning;
        // Getter of the flag that the old name must change. Both spellings, such as "invert_x" and
        // "invertx", lead to the same flag.
        bool (Image::*flag)() const;
    };
    const Case cases[] = {
        {"vertical", "'vertical=' is deprecated. Use 'rotated=' instead.",
         "'vertical' is deprecated. Use 'rotated' instead.", &Image::isRotated},
        {"invert_x", "'invert_x=' is deprecated. Use 'Object.scale_x=' instead.",
         "'invert_x' is deprecated. Use 'Object.scale_x' instead.", &Image::isInvertX},
        {"invertx", "'invertx=' is deprecated. Use 'Object.scale_x=' instead.",
         "'invertx' is deprecated. Use 'Object.scale_x' instead.", &Image::isInvertX},
        {"invert_y", "'invert_y=' is deprecated. Use 'Object.scale_y=' instead.",
         "'invert_y' is deprecated. Use 'Object.scale_y' instead.", &Image::isInvertY},
        {"inverty", "'inverty=' is deprecated. Use 'Object.scale_y=' instead.",
         "'inverty' is deprecated. Use 'Object.scale_y' instead.", &Image::isInvertY},
    };
    for (const Case& c : cases)
    {
        Image image(makeTexture(16, 16), "img", Rect(0, 0, 16, 16));
        EXPECT_TRUE(image.setProperty(c.property, "1"));
        EXPECT_TRUE((image.*c.flag)()) << c.property;
        // This read must come before the log checks, because it is what produces the second
        // warning.
        EXPECT_EQ(image.getProperty(c.property), "1");
        EXPECT_TRUE(log.contains("lumenui", c.setWarning)) << c.property;
        EXPECT_TRUE(log.contains("lumenui", c.getWarning)) << c.property;
    }
}

TEST_F(ImageTest, OnlyChangedInputsInvalidateTheCoordinates)
{
    struct Case
    {
        const char* property;
        const char* value;
        // Most properties appear both with the value they already have, which must keep the
        // coordinates, and with a new one, which must drop them. Colour and mode rows keep them
        // even though the value changes, since no coordinate depends on it.
        bool invalidates;
    };
    // The image starts with rect 0,0,32,32 and clip 4,4,8,8, drawn once so that its coordinates are valid.
    const Case cases[] = {
        {"clip_rect", "4,4,8,8", false},   {"clip_rect", "4,4,8,9", true},    {"clip_position", "4,4", false},
        {"clip_position", "5,4", true},    {"clip_size", "8,8", false},       {"clip_size", "8,1", true},
        {"clip_x", "4", false},            {"clip_x", "3", true},             {"clip_h", "8", false},
        {"clip_h", "2", true},             {"rect", "0,0,32,32", false},      {"rect", "0,0,32,31", true},
        {"x", "0", false},                 {"y", "1", true},                  {"size", "32,32", false},
        {"w", "31", true},                 {"rotated", "0", false},           {"rotated", "1", true},
        {"invert_y", "1", true},           {"color", "FF0000", false},        {"blend_mode", "add", false},
        {"color_mode_factor", "0.5", false},
    };
    lumenui::Texture* texture = makeTexture(64, 64);
    for (const Case& c : cases)
    {
        Image image(texture, "img", Rect(0, 0, 32, 32));
        image.setClipRect(Rect(4, 4, 8, 8));
        image.draw(Rect(0, 0, 32, 32), lumen::Color::White);
        // Checked before the setter runs, as a row that expects invalid coordinates would
        // otherwise pass without the setter doing anything.
        ASSERT_TRUE(image.areTexCoordsValid());
        image.setProperty(c.property, c.value);
        EXPECT_EQ(image.areTexCoordsValid(), !c.invalidates) << c.property << "=" << c.value;
    }
    // Removes the draws that were made only to fill the coordinates.
    takeDraws();
}

TEST_F(ImageTest, CloneCopiesEverythingButTheDataset)
{
    Image image(makeTexture(64, 64), "img", Rect(1, 2, 30, 20));
    image.setProperty("color", "11223344");
    image.setProperty("blend_mode", "add");
    image.setInvertX(true);
    image.setClipRect(Rect(1, 1, 5, 5));
    image.setTag("t");
    // Drawing before cloning fills the cached vertices, so the copy can be checked for valid
    // coordinates without a draw of its own.
    image.draw(Rect(0, 0, 30, 20), lumen::Color::White);
    std::unique_ptr<Image> copy(image.clone());
    for (const char* property : {"name", "tag", "rect", "color", "blend_mode", "clip_rect", "texture"})
        EXPECT_EQ(copy->getProperty(property), image.getProperty(property)) << property;
    EXPECT_TRUE(copy->isInvertX());
    EXPECT_TRUE(copy->areTexCoordsValid());
    EXPECT_EQ(copy->getDataset(), nullptr);
    // Vertex 3 is the bottom-right corner, so its u depends on region, clip and mirroring
    // together.
    EXPECT_EQ(copy->getVertices()[3].u, image.getVertices()[3].u);
}

} // namespace lumenui_test

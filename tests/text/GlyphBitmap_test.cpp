// Glyph coverage from FreeType bitmaps: pitch, bottom-up rows, packed grey levels, a real font.
#include <gtest/gtest.h>

#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "tests/text/ReferenceFace.h"
#include "text/ttf/GlyphBitmap.h"

namespace
{

// The returned bitmap only borrows the buffer, so the caller must keep that memory alive while the
// bitmap is used. Fields not set here stay zero from the value initialisation.
FT_Bitmap makeBitmap(unsigned char* buffer, unsigned int width, unsigned int rows, int pitch, unsigned char mode)
{
    FT_Bitmap bitmap{};
    bitmap.buffer = buffer;
    bitmap.width = width;
    bitmap.rows = rows;
    bitmap.pitch = pitch;
    bitmap.pixel_mode = mode;
    // Only the 8-bit grey mode uses this count of levels; for the packed modes the pixel mode
    // itself fixes the depth.
    bitmap.num_grays = mode == FT_PIXEL_MODE_GRAY ? 256 : 0;
    return bitmap;
}

} // namespace

// Runs each row of the table through copyGlyphCoverage and compares both the return value and the
// exact bytes.
TEST(GlyphBitmap, EachPixelModeGivesOneCoverageBytePerPixel)
{
    using Bytes = std::vector<unsigned char>;
    // Packed levels are stretched to 0..255: 0x1B holds the two-bit values 0, 1, 2, 3, which times
    // 85 give 0, 85, 170, 255. In the four-bit case 0, 15 and 8 times 17 give 0, 255 and 136, and
    // the last half byte is padding.
    const struct
    {
        const char* what;
        Bytes buffer;
        unsigned int width;
        unsigned int rows;
        // Bytes from one row to the next, padding included. When negative, the first row in memory
        // is the bottom one, so 4, 5, 6 stored first must come out last.
        int pitch;
        unsigned char mode;
        // Expected return value. A refused bitmap must also leave the coverage list empty.
        bool copied;
        harray<unsigned char> coverage;
    } cases[] = {
        // Three pixels per row stored in rows of four bytes; the padding byte must not leak into the next row.
        {"padded rows use the pitch",
         {1, 2, 3, 99, 4, 5, 6, 99},
         3,
         2,
         4,
         FT_PIXEL_MODE_GRAY,
         true,
         {1, 2, 3, 4, 5, 6}},
        {"a negative pitch is bottom-up",
         {4, 5, 6, 0, 1, 2, 3, 0},
         3,
         2,
         -4,
         FT_PIXEL_MODE_GRAY,
         true,
         {1, 2, 3, 4, 5, 6}},
        // Ten monochrome pixels need two bytes per row, most significant bit first.
        {"monochrome widens", {0xA0, 0x40, 0xFF, 0xC0}, 10, 2, 2, FT_PIXEL_MODE_MONO, true, {255, 0,   255, 0,   0,
                                                                                             0,   0,   0,   0,   255,
                                                                                             255, 255, 255, 255, 255,
                                                                                             255, 255, 255, 255, 255}},
        {"two-bit levels widen", {0x1B}, 4, 1, 1, FT_PIXEL_MODE_GRAY2, true, {0, 85, 170, 255}},
        {"four-bit levels widen", {0x0F, 0x80}, 3, 1, 2, FT_PIXEL_MODE_GRAY4, true, {0, 255, 136}},
        {"a colour bitmap gives its alpha",
         {10, 20, 30, 40, 50, 60, 70, 80},
         2,
         1,
         8,
         FT_PIXEL_MODE_BGRA,
         true,
         {40, 80}},
        {"subpixel bitmaps are refused", {0, 0, 0}, 3, 1, 3, FT_PIXEL_MODE_LCD, false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The table is const but FT_Bitmap takes a writable pointer, so each case works on its own
        // copy.
        Bytes buffer = c.buffer;
        harray<unsigned char> coverage = {7, 7, 7, 7, 7, 7, 7, 7}; // a glyph copied before: replaced, never kept
        EXPECT_EQ(c.copied,
                  scribttf::copyGlyphCoverage(makeBitmap(buffer.data(), c.width, c.rows, c.pitch, c.mode), coverage));
        EXPECT_EQ(c.coverage, coverage);
    }
}

TEST(GlyphBitmap, MonochromeGlyphMatchesAntialiasedCoverage)
{
    const ReferenceFace font;
    ASSERT_EQ(0, FT_Set_Pixel_Sizes(font.get(), 0, 16));
    const FT_UInt index = FT_Get_Char_Index(font.get(), 'H');
    // Index 0 means the font has no glyph for the character, which would make the shape checks
    // below meaningless.
    ASSERT_NE(0u, index);

    ASSERT_EQ(0, FT_Load_Glyph(font.get(), index, FT_LOAD_DEFAULT));
    ASSERT_EQ(0, FT_Render_Glyph(font.get()->glyph, FT_RENDER_MODE_NORMAL));
    harray<unsigned char> grey;
    ASSERT_TRUE(scribttf::copyGlyphCoverage(font.get()->glyph->bitmap, grey));
    // The size is saved now because the next FT_Load_Glyph reuses the same glyph slot.
    const unsigned int width = font.get()->glyph->bitmap.width;
    const unsigned int rows = font.get()->glyph->bitmap.rows;

    ASSERT_EQ(0, FT_Load_Glyph(font.get(), index, FT_LOAD_TARGET_MONO));
    ASSERT_EQ(0, FT_Render_Glyph(font.get()->glyph, FT_RENDER_MODE_MONO));
    // A reference into the slot, valid here because no other glyph is loaded afterwards.
    const FT_Bitmap& mono = font.get()->glyph->bitmap;
    harray<unsigned char> solid;
    ASSERT_TRUE(scribttf::copyGlyphCoverage(mono, solid));
    ASSERT_EQ(static_cast<int>(mono.width * mono.rows), solid.size());

    // 'H': two full-height stems (edges may be partly covered when antialiased) joined by a bar halfway down, the same
    // in both renderings.
    for (const harray<unsigned char>* image : {&grey, &solid})
    {
        const unsigned int w = image == &grey ? width : mono.width;
        const unsigned int h = image == &grey ? rows : mono.rows;
        ASSERT_GT(w, 4u);
        const unsigned char* top = image->data();
        // Coverage rows are packed without padding, so the last row starts (h - 1) * w bytes in.
        const unsigned char* bottom = image->data() + (h - 1) * w;
        // A threshold of 64 accepts partly covered antialiased edges, while monochrome pixels are
        // either 0 or 255.
        EXPECT_GT(top[0], 64);
        EXPECT_GT(top[w - 1], 64);
        EXPECT_GT(bottom[0], 64);
        EXPECT_GT(bottom[w - 1], 64);
        EXPECT_EQ(0, top[w / 2]) << "gap between the stems at the top";
        int fullRows = 0;
        // Only the middle half is searched: with 12 rows, rows 3 to 8.
        for (unsigned int y = h / 4; y < h * 3 / 4; ++y)
        {
            int inked = 0;
            for (unsigned int x = 0; x < w; ++x)
            {
                inked += (*image)[static_cast<int>(y * w + x)] > 64 ? 1 : 0;
            }
            // A row counts only when all its pixels are inked, which the stems alone cannot do
            // because of the gap between them.
            fullRows += inked == static_cast<int>(w) ? 1 : 0;
        }
        EXPECT_GE(fullRows, 1) << "the bar crosses the whole glyph near the middle";
    }
}

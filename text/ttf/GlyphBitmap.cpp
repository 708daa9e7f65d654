// Coverage bytes from FreeType bitmaps of every pixel mode a rendered glyph may have.
#include "text/ttf/GlyphBitmap.h"

#include <algorithm>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace scribttf
{

namespace
{

// Turns a FreeType bitmap into one coverage byte per pixel, rows from top to bottom without
// padding. copyGlyphCoverage picks the conversion by pixel mode, and packedLevel unpacks the modes
// that hold several pixels in a byte.
unsigned char packedLevel(const unsigned char* row, unsigned int x, unsigned int bits)
{
    const unsigned int perByte = 8 / bits;
    // The leftmost pixel sits in the highest bits. With 2 bits and x = 5, the pixel is the second
    // of byte 1 and the shift is 8 - 2 * 2 = 4; a level of 2 then scales to 2 * 255 / 3 = 170.
    const unsigned int shift = 8 - bits * (x % perByte + 1);
    const unsigned int maximum = (1u << bits) - 1;
    const unsigned int level = (row[x / perByte] >> shift) & maximum;
    return static_cast<unsigned char>(level * 255 / maximum);
}

} // namespace

bool copyGlyphCoverage(const FT_Bitmap& bitmap, harray<unsigned char>& coverage)
{
    coverage.clear();
    const unsigned int width = bitmap.width;
    const unsigned int rows = bitmap.rows;
    const unsigned int stride = static_cast<unsigned int>(std::abs(bitmap.pitch));
    switch (bitmap.pixel_mode)
    {
    case FT_PIXEL_MODE_MONO:
    case FT_PIXEL_MODE_GRAY2:
    case FT_PIXEL_MODE_GRAY4:
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_BGRA:
        break;
    default:
        // An unsupported mode leaves coverage empty, while a supported bitmap without pixels
        // returns true.
        return false;
    }
    coverage.resize(static_cast<int>(width * rows));
    if (width == 0 || rows == 0 || bitmap.buffer == nullptr)
    {
        return true;
    }
    for (unsigned int y = 0; y < rows; ++y)
    {
        // A negative pitch stores the bottom row first.
        const unsigned int memoryRow = bitmap.pitch >= 0 ? y : rows - 1 - y;
        // With three rows and a negative pitch, output row 0 is read from memory row 2.
        const unsigned char* row = bitmap.buffer + static_cast<std::size_t>(memoryRow) * stride;
        unsigned char* out = coverage.data() + static_cast<std::size_t>(y) * width;
        for (unsigned int x = 0; x < width; ++x)
        {
            switch (bitmap.pixel_mode)
            {
            case FT_PIXEL_MODE_MONO:
                out[x] = packedLevel(row, x, 1);
                break;
            case FT_PIXEL_MODE_GRAY2:
                out[x] = packedLevel(row, x, 2);
                break;
            case FT_PIXEL_MODE_GRAY4:
                out[x] = packedLevel(row, x, 4);
                break;
            case FT_PIXEL_MODE_GRAY:
                if (bitmap.num_grays > 1 && bitmap.num_grays != 256)
                {
                    // Stretches the levels to 0..255: with 17 grays, 8 becomes 127 and 16 becomes
                    // 255. The minimum caps a value above the top level.
                    out[x] = static_cast<unsigned char>(std::min(255u, row[x] * 255u / (bitmap.num_grays - 1u)));
                }
                else
                {
                    out[x] = row[x];
                }
                break;
            default:
                // Only BGRA gets here, as the first switch turned other modes away; its fourth
                // byte is alpha, and the colours are dropped.
                out[x] = row[x * 4 + 3];
                break;
            }
        }
    }
    return true;
}

} // namespace scribttf

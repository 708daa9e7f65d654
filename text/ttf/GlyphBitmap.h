// Glyph bitmaps rendered by FreeType, turned into rows of one coverage byte per pixel.
#pragma once

#include "base/hcontainer.h"

struct FT_Bitmap_;

namespace scribttf
{

// Fills coverage with width * rows bytes, top row first. Rows are read with the bitmap's pitch, so padded
// rows and bottom-up bitmaps come out right; 1-, 2- and 4-bit grey levels are widened to 0..255 and colour
// bitmaps give their alpha. False (and no coverage) for pixel formats without a coverage meaning.
bool copyGlyphCoverage(const FT_Bitmap_& bitmap, harray<unsigned char>& coverage);

} // namespace scribttf

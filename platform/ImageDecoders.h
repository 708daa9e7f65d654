// The built-in picture decoders of lumen::Image, each over a whole file held in memory.
#pragma once

#include <cstddef>

#include "base/hstring.h"

namespace lumen
{
class Image;

namespace decoders
{

// Each returns a new image or null after logging why; none trusts a size read from the data.
// PNG: palette to RGB, transparency to alpha, 16 bits to 8, grey+alpha loses its alpha (warned once per file); 1
// channel gives FORMAT_ALPHA, 3 FORMAT_RGB, 4 FORMAT_RGBA. In each, name is the file its messages name.
Image* decodePng(const unsigned char* bytes, size_t size, const stratum::String& name);
// The same for a PNG that is meant as an alpha mask (a JPT's): grey with alpha is then no surprise, and
// decodePng's warning about it (once per file) is not given.
Image* decodePngMask(const unsigned char* bytes, size_t size, const stratum::String& name);
// JPEG: always FORMAT_RGB (greyscale pictures are expanded).
Image* decodeJpeg(const unsigned char* bytes, size_t size, const stratum::String& name);
// JPT: a JPEG colour picture and a PNG alpha mask in one file; gives FORMAT_RGBA.
Image* decodeJpt(const unsigned char* bytes, size_t size, const stratum::String& name);

// Pictures beyond this many pixels are refused before anything is allocated for them.
constexpr size_t kMaxPixels = (size_t)1 << 28;

} // namespace decoders
} // namespace lumen

// lumen::Image: a decoded picture in memory, its pixel formats, and pixel operations on raw buffers.
#pragma once

#include <cstddef>

#include "base/hmap.h"
#include "base/hstring.h"
#include "platform/Color.h"

namespace stratum
{
class StreamBase;
}

namespace lumen
{

class Image
{
public:
    // Rows run top to bottom, each exactly width * bytes-per-pixel long. X is a byte without meaning.
    enum Format : int
    {
        FORMAT_INVALID = 0,
        FORMAT_RGBA = 1,
        FORMAT_ARGB = 2,
        FORMAT_BGRA = 3,
        FORMAT_ABGR = 4,
        FORMAT_RGBX = 5,
        FORMAT_XRGB = 6,
        FORMAT_BGRX = 7,
        FORMAT_XBGR = 8,
        FORMAT_RGB = 9,
        FORMAT_BGR = 10,
        FORMAT_ALPHA = 11,
        FORMAT_GRAYSCALE = 12,
        // Opaque data handed through unchanged (0 bytes per pixel). Any other value is a format of 0 bytes.
        FORMAT_PASSTHROUGH = 13
    };

    // Decodes a whole file held in memory; null (after a log line) when the bytes are not its kind of picture.
    using Decoder = Image* (*)(const unsigned char* bytes, size_t size);

    unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
    Format format = FORMAT_INVALID;
    int dataFormat = 0;
    int compressedSize = 0;

    Image() = default;
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Decoding by the name's extension (".png", ".jpg", ".jpeg", ".jpt", compared in lower case): null after
    // a log line when the file cannot be read or decoded. The forms with a format convert to it when needed;
    // a failed conversion keeps the decoded format.
    static Image* createFromResource(const stratum::String& name);
    static Image* createFromResource(const stratum::String& name, Format format);
    static Image* createFromFile(const stratum::String& name);
    static Image* createFromFile(const stratum::String& name, Format format);
    // From the stream's position to its end; name gives the kind of picture and is the file messages name.
    static Image* createFromStream(stratum::StreamBase& stream, const stratum::String& name);
    static Image* createFromStream(stratum::StreamBase& stream, const stratum::String& name, Format format);
    // The same over a whole file held in memory.
    static Image* createFromMemory(const unsigned char* bytes, size_t size, const stratum::String& name);
    static Image* createFromMemory(const unsigned char* bytes, size_t size, const stratum::String& name, Format format);

    // Copies width * height pixels; null pixels give an image without data.
    static Image* create(int w, int h, const unsigned char* pixels, Format format);
    // RGBA filled with the colour.
    static Image* create(int w, int h, const Color& color);

    // Decoders for other extensions, consulted in key order after the built-in ones; empty unless
    // someone registers one.
    static stratum::Map<stratum::String, Decoder>& extraDecoders();

    static int getFormatBpp(Format format);
    static bool needsConversion(Format from, Format to);

    // Converts tightly packed pixels; allocates *dst (with new[]) when it is null. False (after a log
    // line) for equal formats with warnSame set and for byte counts that do not convert.
    static bool convertToFormat(int w, int h, const unsigned char* src, Format srcFormat, unsigned char** dst,
                                Format dstFormat, bool warnSame = true);

    // Copies the area (sx, sy, sw, sh) of src to (dx, dy) of dst, converting, clipped to both images.
    static bool write(int sx, int sy, int sw, int sh, int dx, int dy, const unsigned char* src, int srcW, int srcH,
                      Format srcFormat, unsigned char* dst, int dstW, int dstH, Format dstFormat);
    // Scales the source area onto the destination area with bilinear sampling.
    static bool writeStretch(int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh, const unsigned char* src,
                             int srcW, int srcH, Format srcFormat, unsigned char* dst, int dstW, int dstH,
                             Format dstFormat);
    static bool fillRect(int x, int y, int w, int h, const Color& color, unsigned char* dst, int dstW, int dstH,
                         Format dstFormat);
    static bool setPixel(int x, int y, const Color& color, unsigned char* dst, int dstW, int dstH, Format dstFormat);

    // Writes the whole source image into this one at (dx, dy).
    bool write(int dx, int dy, const Image* source);
};

} // namespace lumen

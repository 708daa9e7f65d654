// lumen::Image: pixel formats, conversions between them, clipped and scaled writes, fills and decoding by name.
#include "platform/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/hlog.h"
#include "platform/ImageDecoders.h"
#include "platform/lumen.h"

namespace lumen
{

namespace
{

// Where the channels of a format sit. s is the special byte (alpha or X); one-byte formats keep their one
// byte at 0 and have none.
struct Layout
{
    // Bytes per pixel, not bits. 0 marks a format whose pixels cannot be addressed, which
    // canConvert relies on to refuse it.
    int bpp;
    // r, g and b are byte offsets within one pixel. In one-byte formats all three are 0 and so
    // name the same byte.
    int r;
    int g;
    int b;
    // -1 where there is no special byte, so it must be tested before it is used as an index.
    int s;
    // Tells real alpha from a filler byte: RGBA and RGBX have the same offsets and differ only
    // here.
    bool alpha;
};

Layout layoutOf(Image::Format format)
{
    switch (format)
    {
    case Image::FORMAT_RGBA:
        return {4, 0, 1, 2, 3, true};
    case Image::FORMAT_ARGB:
        return {4, 1, 2, 3, 0, true};
    case Image::FORMAT_BGRA:
        return {4, 2, 1, 0, 3, true};
    case Image::FORMAT_ABGR:
        return {4, 3, 2, 1, 0, true};
    case Image::FORMAT_RGBX:
        return {4, 0, 1, 2, 3, false};
    case Image::FORMAT_XRGB:
        return {4, 1, 2, 3, 0, false};
    case Image::FORMAT_BGRX:
        return {4, 2, 1, 0, 3, false};
    case Image::FORMAT_XBGR:
        return {4, 3, 2, 1, 0, false};
    case Image::FORMAT_RGB:
        return {3, 0, 1, 2, -1, false};
    case Image::FORMAT_BGR:
        return {3, 2, 1, 0, -1, false};
    case Image::FORMAT_ALPHA:
    case Image::FORMAT_GRAYSCALE:
        return {1, 0, 0, 0, -1, false};
    // FORMAT_PASSTHROUGH and FORMAT_INVALID end here, as would a new format without a case of its
    // own.
    default:
        return {0, 0, 0, 0, -1, false};
    }
}

bool isConvertibleBpp(int bpp)
{
    return bpp == 1 || bpp == 3 || bpp == 4;
}

// Whether pixels of one format can be turned into the other (0-byte data only into its own format).
bool canConvert(Image::Format from, Image::Format to)
{
    int fromBpp = Image::getFormatBpp(from);
    int toBpp = Image::getFormatBpp(to);
    if (fromBpp == 0 || toBpp == 0)
    {
        return fromBpp == 0 && toBpp == 0 && from == to;
    }
    return isConvertibleBpp(fromBpp) && isConvertibleBpp(toBpp);
}

void logUnsupported(Image::Format from, Image::Format to)
{
    stratum::Log::errorFormatted(lumen::logTag, "Conversion from %d BPP to %d BPP is not supported!",
                                 Image::getFormatBpp(from), Image::getFormatBpp(to));
}

// Converts count pixels between distinct buffers; the pair must pass canConvert.
void convertPixels(const unsigned char* src, Image::Format srcFormat, unsigned char* dst, Image::Format dstFormat,
                   size_t count)
{
    const Layout s = layoutOf(srcFormat);
    const Layout d = layoutOf(dstFormat);
    // Two one-byte formats share the raw copy, so alpha and grayscale values pass into each other
    // unchanged. memcpy is why the buffers must not overlap.
    if (srcFormat == dstFormat || (s.bpp == 1 && d.bpp == 1))
    {
        memcpy(dst, src, count * (size_t)s.bpp);
        return;
    }
    // One byte is spread over the three colours and the special byte is set to full: 90 becomes
    // 90, 90, 90, 255.
    if (s.bpp == 1)
    {
        for (size_t i = 0; i < count; ++i, ++src, dst += d.bpp)
        {
            if (d.bpp == 1)
            {
                dst[0] = src[0];
                continue;
            }
            dst[d.r] = dst[d.g] = dst[d.b] = src[0];
            if (d.s >= 0)
            {
                dst[d.s] = 255;
            }
        }
        return;
    }
    // The single byte is the red channel, not a weighted brightness: 200, 10, 10 becomes 200. That
    // holds for FORMAT_ALPHA targets too.
    if (d.bpp == 1)
    {
        for (size_t i = 0; i < count; ++i, src += s.bpp, ++dst)
        {
            dst[0] = src[s.r];
        }
        return;
    }
    // Three and four bytes in any combination: the colours by name, then the special byte.
    const bool sourceSpecial = d.s >= 0 && s.s >= 0 && !(d.alpha && !s.alpha);
    // RGBX to RGBA writes 255, because a filler byte says nothing about opacity. RGBA to RGBX
    // carries the alpha along in the filler byte, and a three-byte source gives 255.
    for (size_t i = 0; i < count; ++i, src += s.bpp, dst += d.bpp)
    {
        unsigned char r = src[s.r];
        unsigned char g = src[s.g];
        unsigned char b = src[s.b];
        unsigned char special = sourceSpecial ? src[s.s] : 255;
        dst[d.r] = r;
        dst[d.g] = g;
        dst[d.b] = b;
        if (d.s >= 0)
        {
            dst[d.s] = special;
        }
    }
}

// Copies rows of a clipped area (all indexes already inside both images).
void copyArea(int sx, int sy, int sw, int sh, int dx, int dy, const unsigned char* src, int srcW,
              Image::Format srcFormat, unsigned char* dst, int dstW, Image::Format dstFormat)
{
    // Offsets are computed in size_t, as the byte position in a large image can exceed an int.
    const size_t srcBpp = (size_t)Image::getFormatBpp(srcFormat);
    const size_t dstBpp = (size_t)Image::getFormatBpp(dstFormat);
    const size_t srcPitch = (size_t)srcW * srcBpp;
    const size_t dstPitch = (size_t)dstW * dstBpp;
    const unsigned char* from = src + (size_t)sy * srcPitch + (size_t)sx * srcBpp;
    unsigned char* to = dst + (size_t)dy * dstPitch + (size_t)dx * dstBpp;
    // When the area spans the full width of both images its rows lie back to back, so one call
    // converts them all. Otherwise each row is converted alone and the pitches skip the pixels
    // beside the area.
    if (sx == 0 && dx == 0 && sw == srcW && sw == dstW)
    {
        convertPixels(from, srcFormat, to, dstFormat, (size_t)sw * (size_t)sh);
        return;
    }
    for (int row = 0; row < sh; ++row, from += srcPitch, to += dstPitch)
    {
        convertPixels(from, srcFormat, to, dstFormat, (size_t)sw);
    }
}

// The colour as one pixel of the format; false for formats without bytes.
bool colorToPixel(const Color& color, Image::Format format, unsigned char* pixel)
{
    if (!canConvert(Image::FORMAT_RGBA, format))
    {
        return false;
    }
    const unsigned char rgba[4] = {color.r, color.g, color.b, color.a};
    // The caller's buffer must hold up to four bytes, the largest pixel size. One-byte formats
    // receive the colour's red.
    convertPixels(rgba, Image::FORMAT_RGBA, pixel, format, 1);
    return true;
}

bool validBuffer(const unsigned char* pixels, int w, int h)
{
    return pixels != nullptr && w > 0 && h > 0;
}

} // namespace

// The image owns its pixels. A buffer stored in data must come from new[], as those made by create
// and convertToFormat do.
Image::~Image()
{
    delete[] data;
}

// The map is built at the first call, so decoders can be added even during static initialisation,
// whatever the order of the source files.
stratum::Map<stratum::String, Image::Decoder>& Image::extraDecoders()
{
    static stratum::Map<stratum::String, Decoder> decoders;
    return decoders;
}

int Image::getFormatBpp(Format format)
{
    return layoutOf(format).bpp;
}

// Tells whether the bytes would have to change, which is less strict than the formats being equal:
// RGBA to RGBX needs nothing, but RGBX to RGBA does, because the filler must become 255.
bool Image::needsConversion(Format from, Format to)
{
    if (from == to)
    {
        return false;
    }
    const Layout f = layoutOf(from);
    const Layout t = layoutOf(to);
    if (f.bpp != t.bpp)
    {
        return true;
    }
    if (f.bpp == 3)
    {
        // RGB and BGR hold the same bytes in a different order.
        return f.r != t.r;
    }
    // Alpha and grayscale have the same size and count as interchangeable.
    if (f.bpp != 4)
    {
        return false;
    }
    // Green is the middle colour in every four-byte layout, so comparing the places of red and the
    // special byte is enough to tell two orders apart.
    const bool specialMoves = f.s != t.s;
    const bool orderDiffers = f.r != t.r;
    return specialMoves || orderDiffers || (t.alpha && !f.alpha);
}

bool Image::convertToFormat(int w, int h, const unsigned char* src, Format srcFormat, unsigned char** dst,
                            Format dstFormat, bool warnSame)
{
    // With warnSame an equal pair is refused and *dst stays untouched; without it the pixels are
    // simply copied.
    if (srcFormat == dstFormat && warnSame)
    {
        stratum::Log::warning(lumen::logTag, "The source's and destination's formats are the same!");
        return false;
    }
    if (!canConvert(srcFormat, dstFormat))
    {
        logUnsupported(srcFormat, dstFormat);
        return false;
    }
    // A null source is accepted only for an empty image, where nothing is read.
    if (dst == nullptr || w < 0 || h < 0 || (src == nullptr && w > 0 && h > 0))
    {
        return false;
    }
    const size_t count = (size_t)w * (size_t)h;
    // A buffer passed in must already hold w * h pixels of the target format. One allocated here
    // belongs to the caller, who frees it with delete[]; it has at least one byte, so an empty
    // image still yields a pointer.
    if (*dst == nullptr)
    {
        *dst = new (std::nothrow) unsigned char[std::max<size_t>(count * (size_t)getFormatBpp(dstFormat), 1)];
        if (*dst == nullptr)
        {
            return false;
        }
    }
    if (count > 0)
    {
        convertPixels(src, srcFormat, *dst, dstFormat, count);
    }
    return true;
}

bool Image::write(int sx, int sy, int sw, int sh, int dx, int dy, const unsigned char* src, int srcW, int srcH,
                  Format srcFormat, unsigned char* dst, int dstW, int dstH, Format dstFormat)
{
    // There are no pixels to address, so this counts as success without checking buffers or
    // copying anything.
    if (srcFormat == FORMAT_PASSTHROUGH && dstFormat == FORMAT_PASSTHROUGH)
    {
        return true;
    }
    if (!validBuffer(src, srcW, srcH) || !validBuffer(dst, dstW, dstH))
    {
        return false;
    }
    // The source corner must lie inside the source. The target corner may be negative, which is
    // clipped below, but not past the right or bottom edge.
    if (sx < 0 || sy < 0 || sx >= srcW || sy >= srcH || dx >= dstW || dy >= dstH)
    {
        return false;
    }
    // The part left of the target is cut from the source as well: dx -3, sx 2 and sw 10 become dx
    // 0, sx 5 and sw 7.
    if (dx < 0)
    {
        sx -= dx;
        sw += dx;
        dx = 0;
    }
    if (dy < 0)
    {
        sy -= dy;
        sh += dy;
        dy = 0;
    }
    // The shift above can push sx or sy past the source; the remaining size is then zero or
    // negative and the next test returns false.
    sw = std::min({sw, srcW - sx, dstW - dx});
    sh = std::min({sh, srcH - sy, dstH - dy});
    if (sw <= 0 || sh <= 0)
    {
        return false;
    }
    if (srcFormat == FORMAT_ALPHA && dstFormat != FORMAT_ALPHA)
    {
        // A mask changes only the target's alpha; a target without alpha keeps its pixels.
        const Layout d = layoutOf(dstFormat);
        if (d.bpp != 4)
        {
            return false;
        }
        if (!d.alpha)
        {
            return true;
        }
        for (int row = 0; row < sh; ++row)
        {
            // from walks the mask one byte per pixel, while to starts on the alpha byte of the
            // first target pixel and steps by four, leaving the colours alone.
            const unsigned char* from = src + (size_t)(sy + row) * (size_t)srcW + (size_t)sx;
            unsigned char* to = dst + ((size_t)(dy + row) * (size_t)dstW + (size_t)dx) * 4 + (size_t)d.s;
            for (int i = 0; i < sw; ++i, to += 4)
            {
                *to = from[i];
            }
        }
        return true;
    }
    if (!canConvert(srcFormat, dstFormat))
    {
        logUnsupported(srcFormat, dstFormat);
        return false;
    }
    copyArea(sx, sy, sw, sh, dx, dy, src, srcW, srcFormat, dst, dstW, dstFormat);
    return true;
}

bool Image::writeStretch(int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh, const unsigned char* src,
                         int srcW, int srcH, Format srcFormat, unsigned char* dst, int dstW, int dstH, Format dstFormat)
{
    // Equal sizes need no sampling, so write handles them, together with its clipping and its mask
    // rule.
    if (sw == dw && sh == dh)
    {
        return write(sx, sy, sw, sh, dx, dy, src, srcW, srcH, srcFormat, dst, dstW, dstH, dstFormat);
    }
    if (!validBuffer(src, srcW, srcH) || !validBuffer(dst, dstW, dstH) || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
    {
        return false;
    }
    if (sx < 0 || sy < 0 || sx >= srcW || sy >= srcH || dx >= dstW || dy >= dstH)
    {
        return false;
    }
    if (!canConvert(srcFormat, dstFormat))
    {
        logUnsupported(srcFormat, dstFormat);
        return false;
    }
    // Samples never leave the part of the source area that lies inside the source.
    const int areaW = std::min(sw, srcW - sx);
    const int areaH = std::min(sh, srcH - sy);
    // The source area is first converted into a buffer of the target format. The sampling below
    // can then blend byte by byte without knowing the channel order.
    const size_t bpp = (size_t)getFormatBpp(dstFormat);
    const size_t areaPitch = (size_t)areaW * bpp;
    unsigned char* area = new (std::nothrow) unsigned char[areaPitch * (size_t)areaH];
    if (area == nullptr)
    {
        return false;
    }
    copyArea(sx, sy, areaW, areaH, 0, 0, src, srcW, srcFormat, area, areaW, dstFormat);
    // Source pixels per target pixel, taken from the requested size and not the clipped one. With
    // sw 4 and dw 8 the scale is 0.5, so target column 3 samples at 1.5, halfway between source
    // columns 1 and 2.
    const double scaleX = (double)sw / dw;
    const double scaleY = (double)sh / dh;
    const int firstX = std::max(dx, 0);
    // Added as long long because dx + dw can exceed an int. Only the loop range is clipped;
    // positions are still measured from dx and dy, so a partly hidden image keeps its scale.
    const int lastX = (int)std::min<long long>((long long)dx + dw, dstW);
    const int firstY = std::max(dy, 0);
    const int lastY = (int)std::min<long long>((long long)dy + dh, dstH);
    const size_t dstPitch = (size_t)dstW * bpp;
    for (int y = firstY; y < lastY; ++y)
    {
        const double posY = (y - dy) * scaleY;
        // At or past the last row both indexes name that row, so the edge is repeated and nothing
        // beyond the buffer is read. Columns work the same way.
        const int y0 = std::min((int)posY, areaH - 1);
        const int y1 = std::min(y0 + 1, areaH - 1);
        const double fy = std::clamp(posY - y0, 0.0, 1.0);
        const unsigned char* row0 = area + (size_t)y0 * areaPitch;
        const unsigned char* row1 = area + (size_t)y1 * areaPitch;
        unsigned char* out = dst + (size_t)y * dstPitch + (size_t)firstX * bpp;
        for (int x = firstX; x < lastX; ++x, out += bpp)
        {
            const double posX = (x - dx) * scaleX;
            const int x0 = std::min((int)posX, areaW - 1);
            const int x1 = std::min(x0 + 1, areaW - 1);
            const double fx = std::clamp(posX - x0, 0.0, 1.0);
            for (size_t c = 0; c < bpp; ++c)
            {
                // Blends along x in both rows, then between the rows along y: 100 and 200 at fx
                // 0.5 give 150. The result is rounded, not truncated.
                const double top = row0[x0 * bpp + c] * (1.0 - fx) + row0[x1 * bpp + c] * fx;
                const double bottom = row1[x0 * bpp + c] * (1.0 - fx) + row1[x1 * bpp + c] * fx;
                out[c] = (unsigned char)std::lround(std::clamp(top * (1.0 - fy) + bottom * fy, 0.0, 255.0));
            }
        }
    }
    delete[] area;
    return true;
}

bool Image::fillRect(int x, int y, int w, int h, const Color& color, unsigned char* dst, int dstW, int dstH,
                     Format dstFormat)
{
    if (!validBuffer(dst, dstW, dstH) || x >= dstW || y >= dstH)
    {
        return false;
    }
    // Only the visible part remains: x -2 with w 5 becomes x 0 with w 3.
    if (x < 0)
    {
        w += x;
        x = 0;
    }
    if (y < 0)
    {
        h += y;
        y = 0;
    }
    w = std::min(w, dstW - x);
    h = std::min(h, dstH - y);
    unsigned char pixel[4];
    if (w <= 0 || h <= 0 || !colorToPixel(color, dstFormat, pixel))
    {
        return false;
    }
    const size_t bpp = (size_t)getFormatBpp(dstFormat);
    const size_t pitch = (size_t)dstW * bpp;
    const size_t rowBytes = (size_t)w * bpp;
    unsigned char* first = dst + (size_t)y * pitch + (size_t)x * bpp;
    // If all bytes of the pixel are equal, as in opaque white or any one-byte format, memset can
    // fill the rows.
    bool uniform = true;
    for (size_t i = 1; i < bpp; ++i)
    {
        uniform = uniform && pixel[i] == pixel[0];
    }
    if (uniform)
    {
        for (int row = 0; row < h; ++row)
        {
            memset(first + (size_t)row * pitch, pixel[0], rowBytes);
        }
        return true;
    }
    // One pixel, doubled until the row is full, then the row copied down.
    memcpy(first, pixel, bpp);
    // The filled part is the source of the next copy. A row of 20 bytes with 4-byte pixels grows
    // from 4 to 8 to 16, then takes the last 4; a chunk is at most done, so the two ranges do not
    // overlap.
    for (size_t done = bpp; done < rowBytes;)
    {
        const size_t chunk = std::min(done, rowBytes - done);
        memcpy(first + done, first, chunk);
        done += chunk;
    }
    for (int row = 1; row < h; ++row)
    {
        memcpy(first + (size_t)row * pitch, first, rowBytes);
    }
    return true;
}

bool Image::setPixel(int x, int y, const Color& color, unsigned char* dst, int dstW, int dstH, Format dstFormat)
{
    // A position outside the image is refused, as a single pixel has nothing to clip.
    if (!validBuffer(dst, dstW, dstH) || x < 0 || y < 0 || x >= dstW || y >= dstH)
    {
        return false;
    }
    const size_t bpp = (size_t)getFormatBpp(dstFormat);
    unsigned char pixel[4];
    if (!colorToPixel(color, dstFormat, pixel))
    {
        return false;
    }
    memcpy(dst + ((size_t)y * (size_t)dstW + (size_t)x) * bpp, pixel, bpp);
    return true;
}

bool Image::write(int dx, int dy, const Image* source)
{
    if (source == nullptr)
    {
        return false;
    }
    // Passes the whole source and lets the static write clip it against this image. An image
    // without data is refused there, unless both formats are FORMAT_PASSTHROUGH.
    return write(0, 0, source->width, source->height, dx, dy, source->data, source->width, source->height,
                 source->format, data, width, height, format);
}

Image* Image::create(int w, int h, const unsigned char* pixels, Format format)
{
    if (w < 0 || h < 0)
    {
        return nullptr;
    }
    Image* image = new Image();
    image->width = w;
    image->height = h;
    image->format = format;
    // The pixels are copied, so the caller keeps its buffer, which must hold w * h pixels of the
    // format. For a format of 0 bytes per pixel nothing is copied.
    if (pixels != nullptr)
    {
        const size_t size = (size_t)w * (size_t)h * (size_t)getFormatBpp(format);
        image->data = new unsigned char[std::max<size_t>(size, 1)];
        memcpy(image->data, pixels, size);
    }
    return image;
}

Image* Image::create(int w, int h, const Color& color)
{
    if (w < 0 || h < 0)
    {
        return nullptr;
    }
    Image* image = new Image();
    image->width = w;
    image->height = h;
    image->format = FORMAT_RGBA;
    image->data = new unsigned char[std::max<size_t>((size_t)w * (size_t)h * 4, 1)];
    // fillRect refuses empty sizes, so an empty image just keeps its one-byte buffer.
    if (w > 0 && h > 0)
    {
        fillRect(0, 0, w, h, color, image->data, w, h, FORMAT_RGBA);
    }
    return image;
}

Image* Image::createFromMemory(const unsigned char* bytes, size_t size, const stratum::String& name)
{
    // The ending of the name picks the decoder; the bytes are not examined here. Lower-casing
    // makes "A.PNG" match ".png".
    const stratum::String lowerName = name.lowerCase();
    if (lowerName.endsWith(".png"))
    {
        return decoders::decodePng(bytes, size, name);
    }
    if (lowerName.endsWith(".jpg") || lowerName.endsWith(".jpeg"))
    {
        return decoders::decodeJpeg(bytes, size, name);
    }
    if (lowerName.endsWith(".jpt"))
    {
        return decoders::decodeJpt(bytes, size, name);
    }
    // Asked only after the built-in endings, so an entry for ".png" would not be reached. Keys
    // must be lower case, since they are compared with the lower-cased name.
    for (const auto& entry : extraDecoders())
    {
        if (lowerName.endsWith(entry.first))
        {
            return entry.second(bytes, size);
        }
    }
    return nullptr;
}

Image* Image::createFromMemory(const unsigned char* bytes, size_t size, const stratum::String& name, Format format)
{
    Image* image = createFromMemory(bytes, size, name);
    // FORMAT_INVALID asks for the decoded format as it is. If the conversion fails the image is
    // still returned in its own format, so a caller that depends on the format has to check it.
    if (image != nullptr && format != FORMAT_INVALID && needsConversion(image->format, format))
    {
        unsigned char* converted = nullptr;
        if (convertToFormat(image->width, image->height, image->data, image->format, &converted, format, false))
        {
            // The old pixels are freed only once the new buffer exists, so a failed conversion
            // leaves the image intact.
            delete[] image->data;
            image->data = converted;
            image->format = format;
        }
    }
    return image;
}

} // namespace lumen

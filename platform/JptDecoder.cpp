// The JPT container: a JPEG colour picture followed by a PNG alpha mask, each behind a 32-bit size.
#include <cstdint>
#include <memory>

#include "base/hlog.h"
#include "platform/Image.h"
#include "platform/ImageDecoders.h"
#include "platform/lumen.h"

namespace lumen
{
namespace decoders
{

namespace
{

// Little-endian, put together byte by byte, so neither alignment nor the host's byte order
// matters: 10 02 00 00 (hex) gives 0x210, or 528. The caller must have checked that four bytes are
// there.
uint32_t readUint32(const unsigned char* bytes)
{
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) | ((uint32_t)bytes[3] << 24);
}

} // namespace

Image* decodeJpt(const unsigned char* bytes, size_t size, const stratum::String& name)
{
    // Layout: 4 bytes header (not interpreted), jpegSize, the JPEG, pngSize, the PNG.
    if (bytes == nullptr || size < 8)
    {
        stratum::Log::error(lumen::logTag, "JPT '" + name + "': the file is too short!");
        return nullptr;
    }
    const size_t jpegSize = readUint32(bytes + 4);
    // The order of the tests keeps the unsigned subtractions from wrapping: size is at least 8
    // here, and the second test runs only when jpegSize fits. The 4 reserves room for pngSize, so
    // a 100-byte file allows a jpegSize of up to 88.
    if (jpegSize > size - 8 || size - 8 - jpegSize < 4)
    {
        stratum::Log::errorFormatted(lumen::logTag,
                                     "JPT '%s': colour part of %zu bytes does not fit the file of %zu bytes!",
                                     name.c_str(), jpegSize, size);
        return nullptr;
    }
    const unsigned char* jpeg = bytes + 8;
    const unsigned char* pngHeader = jpeg + jpegSize;
    const size_t pngSize = readUint32(pngHeader);
    const size_t left = size - 8 - jpegSize - 4;
    // Bytes after the PNG are tolerated; only a part that is too long fails. With 100 bytes and a
    // jpegSize of 60, left is 28.
    if (pngSize > left)
    {
        stratum::Log::errorFormatted(lumen::logTag,
                                     "JPT '%s': alpha part of %zu bytes does not fit the file of %zu bytes!",
                                     name.c_str(), pngSize, size);
        return nullptr;
    }
    std::unique_ptr<Image> color(decodeJpeg(jpeg, jpegSize, name));
    if (color == nullptr)
    {
        return nullptr;
    }
    std::unique_ptr<Image> mask(decodePngMask(pngHeader + 4, pngSize, name));
    if (mask == nullptr)
    {
        return nullptr;
    }
    if (mask->format != Image::FORMAT_ALPHA)
    {
        // A mask saved with colour channels: its red channel is the alpha.
        unsigned char* alpha = nullptr;
        // The null alpha makes convertToFormat allocate with new[], which matches the delete[]
        // below. The old pixels are released only once the conversion has succeeded.
        if (!Image::convertToFormat(mask->width, mask->height, mask->data, mask->format, &alpha, Image::FORMAT_ALPHA,
                                    false))
        {
            return nullptr;
        }
        delete[] mask->data;
        mask->data = alpha;
        mask->format = Image::FORMAT_ALPHA;
    }
    // A mismatch is only logged, since write clips to both images; the part of a larger mask
    // outside the picture is dropped.
    if (mask->width != color->width || mask->height != color->height)
    {
        stratum::Log::warningFormatted(lumen::logTag, "JPT '%s': alpha mask is %d x %d, its picture %d x %d!",
                                       name.c_str(), mask->width, mask->height, color->width, color->height);
    }
    // The canvas takes its size from the colour picture. Colour goes in first, so the mask is
    // applied to pixels already in place. The caller owns the result.
    Image* result = Image::create(color->width, color->height, Color(0, 0, 0, 0));
    result->write(0, 0, color.get());
    result->write(0, 0, mask.get());
    return result;
}

} // namespace decoders
} // namespace lumen

// PNG decoding through libpng, from memory, refusing malformed or truncated files.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include "base/hlog.h"
#include "base/hstring.h"
#include "platform/Image.h"
#include "platform/ImageDecoders.h"
#include "platform/lumen.h"

namespace lumen
{
namespace decoders
{

namespace
{

const int kMaxWarnings = 4;
const char* const kTruncated = "the file is truncated (it ends early)";

// Everything the libpng callbacks touch: plain data only, because errors leave through longjmp.
struct PngState
{
    const unsigned char* bytes;
    size_t size;
    size_t position;
    char error[256];
    char warnings[kMaxWarnings][256];
    int warningCount;
};

struct PngPicture
{
    unsigned char* pixels;
    png_uint_32 width;
    png_uint_32 height;
    int channels;
    // Grey with an alpha channel: the alpha is dropped and the grey values become the picture's alpha.
    bool greyAlpha;
};

// The files already told to be grey with alpha: decoders run on several threads, and a texture unloaded and
// loaded again is the same file.
std::mutex greyAlphaMutex;
std::set<std::string> greyAlphaFilesTold;

// Warns once per file: a sprite saved as grey and alpha draws as an opaque square of its grey values.
void tellGreyAlphaOnce(const stratum::String& name)
{
    {
        std::lock_guard<std::mutex> lock(greyAlphaMutex);
        if (!greyAlphaFilesTold.insert(name.c_str()).second)
        {
            return;
        }
    }
    stratum::Log::warning(lumen::logTag, "PNG '" + name +
                                             "': grey with alpha is read as an alpha mask (its grey values become the "
                                             "alpha, its own alpha is dropped); save sprites as RGBA");
}

void readBytes(png_structp png, png_bytep out, size_t count)
{
    PngState* state = (PngState*)png_get_io_ptr(png);
    if (count > state->size - state->position)
    {
        png_error(png, kTruncated);
    }
    memcpy(out, state->bytes + state->position, count);
    state->position += count;
}

// Whether the chunks from the signature on reach an IEND chunk inside the data; a file cut short does not.
bool endsWithItsLastChunk(const PngState* state)
{
    size_t position = 8;
    while (state->size - position >= 12)
    {
        const unsigned char* chunk = state->bytes + position;
        const size_t length = png_get_uint_32(chunk);
        if (memcmp(chunk + 4, "IEND", 4) == 0)
        {
            return true;
        }
        if (length > state->size - position - 12)
        {
            return false;
        }
        position += 12 + length;
    }
    return false;
}

void onError(png_structp png, png_const_charp message)
{
    PngState* state = (PngState*)png_get_error_ptr(png);
    snprintf(state->error, sizeof(state->error), "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp png, png_const_charp message)
{
    PngState* state = (PngState*)png_get_error_ptr(png);
    if (state->warningCount < kMaxWarnings)
    {
        snprintf(state->warnings[state->warningCount], sizeof(state->warnings[0]), "%s", message);
    }
    ++state->warningCount;
}

// Decodes into picture; false with state->error set. No object with a destructor may live in this frame.
bool decode(PngState* state, PngPicture* picture)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, onError, onWarning);
    if (png == nullptr)
    {
        snprintf(state->error, sizeof(state->error), "Could not create the PNG reader");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = png_create_info_struct(png);
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (info == nullptr || endInfo == nullptr || setjmp(png_jmpbuf(png)))
    {
        if (state->error[0] == '\0')
        {
            snprintf(state->error, sizeof(state->error), "Could not create the PNG reader");
        }
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, endInfo != nullptr ? &endInfo : nullptr);
        delete[] pixels;
        delete[] rows;
        return false;
    }
    // Damaged chunks of any kind make the file unusable instead of being skipped with a warning.
    png_set_benign_errors(png, 0);
    // Colour profiles are never applied, so a profile libpng knows to be slightly wrong is no reason to fail.
    png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_read_fn(png, state, readBytes);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Deflate cannot shrink data more than 1032 times, so a file this short cannot hold that many rows.
    const size_t rawRowBytes = ((size_t)width * (size_t)bitDepth * png_get_channels(png, info) + 7) / 8 + 1;
    if ((size_t)width * height > kMaxPixels || rawRowBytes * height > state->size * 1032 + 4096)
    {
        // A whole picture cut short lacks the data for its size as much as a header that lies about it does.
        png_error(png, endsWithItsLastChunk(state) ? "PNG picture size does not fit its data" : kTruncated);
    }

    png_set_interlace_handling(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
    {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
    {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    {
        png_set_strip_alpha(png);
    }
    if (hasTransparency)
    {
        png_set_tRNS_to_alpha(png);
        if (colorType == PNG_COLOR_TYPE_GRAY)
        {
            // Grey with a transparent shade has two channels; widen it to RGBA instead of half-filling one.
            png_set_gray_to_rgb(png);
        }
    }
    if (bitDepth == 16)
    {
        png_set_scale_16(png);
    }
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (png_get_bit_depth(png, info) != 8 || (channels != 1 && channels != 3 && channels != 4) ||
        rowBytes != (size_t)width * (size_t)channels)
    {
        png_error(png, "Unsupported PNG pixel layout");
    }
    pixels = new (std::nothrow) unsigned char[rowBytes * height];
    rows = new (std::nothrow) png_bytep[height];
    if (pixels == nullptr || rows == nullptr)
    {
        png_error(png, "Out of memory for the PNG picture");
    }
    for (png_uint_32 y = 0; y < height; ++y)
    {
        rows[y] = pixels + (size_t)y * rowBytes;
    }
    png_read_image(png, rows);
    png_read_end(png, endInfo);

    picture->pixels = pixels;
    picture->width = width;
    picture->height = height;
    picture->channels = channels;
    picture->greyAlpha = colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
    png_destroy_read_struct(&png, &info, &endInfo);
    delete[] rows;
    return true;
}

} // namespace

namespace
{

Image* decodePngPicture(const unsigned char* bytes, size_t size, const stratum::String& name, bool mask)
{
    if (bytes == nullptr || size < 8 || png_sig_cmp(bytes, 0, 8) != 0)
    {
        stratum::Log::error(lumen::logTag, "Not a PNG file!");
        return nullptr;
    }
    PngState* state = new PngState();
    state->bytes = bytes;
    state->size = size;
    PngPicture picture = {};
    const bool decoded = decode(state, &picture);
    for (int i = 0; i < state->warningCount && i < kMaxWarnings; ++i)
    {
        stratum::Log::warning(lumen::logTag, "PNG '" + name + "': " + state->warnings[i]);
    }
    if (!decoded)
    {
        stratum::Log::error(lumen::logTag, "PNG '" + name + "': " + state->error);
        delete state;
        return nullptr;
    }
    delete state;
    if (picture.greyAlpha && !mask)
    {
        tellGreyAlphaOnce(name);
    }
    Image* image = new Image();
    image->data = picture.pixels;
    image->width = (int)picture.width;
    image->height = (int)picture.height;
    image->format = picture.channels == 1   ? Image::FORMAT_ALPHA
                    : picture.channels == 3 ? Image::FORMAT_RGB
                                            : Image::FORMAT_RGBA;
    return image;
}

} // namespace

Image* decodePng(const unsigned char* bytes, size_t size, const stratum::String& name)
{
    return decodePngPicture(bytes, size, name, false);
}

Image* decodePngMask(const unsigned char* bytes, size_t size, const stratum::String& name)
{
    return decodePngPicture(bytes, size, name, true);
}

} // namespace decoders
} // namespace lumen

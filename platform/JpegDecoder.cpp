// JPEG decoding through libjpeg, from memory; corrupt or truncated data fails instead of being patched over.
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h, whose configuration decides which message codes exist.
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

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

// 64 pixels a block, at least one bit a block in the scan that codes it.
const size_t kMaxJpegPixelsPerByte = 8 * 64;
// Small pictures whose coded data is tinier still, like a one-colour square.
const size_t kJpegPixelAllowance = (size_t)1 << 20;

// Per decode, so decoder threads never share a failure mark. Plain data only: errors leave through longjmp.
struct JpegState
{
    jpeg_error_mgr manager;
    jmp_buf jump;
    char error[JMSG_LENGTH_MAX];
};

struct JpegPicture
{
    unsigned char* pixels;
    JDIMENSION width;
    JDIMENSION height;
};

void onErrorExit(j_common_ptr info)
{
    JpegState* state = (JpegState*)info->err;
    (*info->err->format_message)(info, state->error);
    longjmp(state->jump, 1);
}

// The library only warns about damaged data and fills the gap with grey; a picture with lost pixels is
// refused. Harmless notes (unknown revision, extra bytes between markers) pass.
void onMessage(j_common_ptr info, int level)
{
    if (level >= 0)
    {
        return;
    }
    switch (info->err->msg_code)
    {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
        onErrorExit(info);
        break;
    default:
        info->err->num_warnings++;
        break;
    }
}

// No object with a destructor may live in this frame.
bool decode(const unsigned char* bytes, size_t size, JpegState* state, JpegPicture* picture)
{
    jpeg_decompress_struct info;
    unsigned char* volatile pixels = nullptr;
    info.err = jpeg_std_error(&state->manager);
    state->manager.error_exit = onErrorExit;
    state->manager.emit_message = onMessage;
    jpeg_create_decompress(&info);
    if (setjmp(state->jump))
    {
        jpeg_destroy_decompress(&info);
        delete[] pixels;
        return false;
    }
    jpeg_mem_src(&info, bytes, (unsigned long)size);
    jpeg_read_header(&info, TRUE);
    // The library sizes its own buffers (a whole-picture one for progressive files) from the frame header
    // when decompression starts, so the claim is checked first: against the PNG limit, and against the file,
    // since with Huffman coding every 8 x 8 block takes at least a bit of coded data (arithmetic coding can
    // take less).
    const size_t claimed = (size_t)info.image_width * info.image_height;
    if (claimed > kMaxPixels ||
        (!info.arith_code && claimed > size * kMaxJpegPixelsPerByte + kJpegPixelAllowance))
    {
        snprintf(state->error, sizeof(state->error), "JPEG picture of %u x %u is larger than its %zu bytes can hold",
                 info.image_width, info.image_height, size);
        longjmp(state->jump, 1);
    }
    // Greyscale files would give one byte per pixel; every picture comes out as RGB.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t rowBytes = (size_t)info.output_width * 3;
    if (info.output_components != 3 || (size_t)info.output_width * info.output_height > kMaxPixels)
    {
        snprintf(state->error, sizeof(state->error), "Unsupported JPEG picture (%u x %u, %d components)",
                 info.output_width, info.output_height, info.output_components);
        longjmp(state->jump, 1);
    }
    pixels = new (std::nothrow) unsigned char[rowBytes * info.output_height];
    if (pixels == nullptr)
    {
        snprintf(state->error, sizeof(state->error), "Out of memory for the JPEG picture");
        longjmp(state->jump, 1);
    }
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = pixels + (size_t)info.output_scanline * rowBytes;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
        {
            snprintf(state->error, sizeof(state->error), "JPEG data ended early");
            longjmp(state->jump, 1);
        }
    }
    jpeg_finish_decompress(&info);
    picture->pixels = pixels;
    picture->width = info.output_width;
    picture->height = info.output_height;
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

Image* decodeJpeg(const unsigned char* bytes, size_t size, const stratum::String& name)
{
    const std::unique_ptr<JpegState> state = std::make_unique<JpegState>();
    JpegPicture picture = {};
    const bool empty = bytes == nullptr || size == 0;
    if (empty || !decode(bytes, size, state.get(), &picture))
    {
        // Decoder threads log at once, so the file has to be in the line itself.
        stratum::Log::error(lumen::logTag, "JPEG '" + name + "': " + (empty ? "no data" : state->error));
        return nullptr;
    }
    Image* image = new Image();
    image->data = picture.pixels;
    image->width = (int)picture.width;
    image->height = (int)picture.height;
    image->format = Image::FORMAT_RGB;
    return image;
}

} // namespace decoders
} // namespace lumen

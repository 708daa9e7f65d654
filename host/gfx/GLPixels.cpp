// Pixel transfer between process memory and GL textures and framebuffers.
#include "host/gfx/GLPixels.h"

#include <cstring>

namespace host::gfx
{

// Moves pixel rectangles between memory and GL, choosing the transfer layout from the pixel size
// alone: one byte goes as red, anything else as BGRA. Row lengths are set for a single transfer
// and put back to 0, so later transfers do not inherit a pitch.
PixelTransfer transferFor(Format format)
{
    if (bytesPerPixel(format) == 1)
        return {GL_RED, GL_UNSIGNED_BYTE};
    return {GL_BGRA, GL_UNSIGNED_BYTE};
}

void uploadPixels(const GLFunctions& gl, GLuint texture, Format format, const Rect& rect, const std::uint8_t* bits,
                  int pitch)
{
    PixelTransfer transfer = transferFor(format);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    // GL counts row length in pixels, not bytes: a pitch of 1024 at four bytes a pixel gives 256.
    // The pitch must be a multiple of the pixel size.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, pitch / bytesPerPixel(format));
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     transfer.format, transfer.type, bits);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void readPixels(const GLFunctions& gl, Format format, const Rect& rect, std::uint8_t* bits, int pitch)
{
    PixelTransfer transfer = transferFor(format);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, pitch / bytesPerPixel(format));
    gl.ReadPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, transfer.format, transfer.type,
                  bits);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
}

void flipRows(std::uint8_t* memory, int pitch, std::size_t rowBytes, int height, std::vector<std::uint8_t>& scratch)
{
    scratch.resize(rowBytes);
    // Height 5 swaps rows 0 and 4, then 1 and 3, and leaves 2 alone.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    {
        std::uint8_t* a = memory + std::size_t(top) * pitch;
        std::uint8_t* b = memory + std::size_t(bottom) * pitch;
        std::memcpy(scratch.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, scratch.data(), rowBytes);
    }
}

} // namespace host::gfx

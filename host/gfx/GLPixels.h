// Pixel transfer between process memory and GL textures and framebuffers.
#pragma once

#include "host/gfx/GLFunctions.h"

#include <cstdint>
#include <vector>

namespace host::gfx
{

// The GL client format and type of a device format's pixels.
struct PixelTransfer
{
    GLenum format, type;
};
PixelTransfer transferFor(Format format);

// Writes a rectangle of rows pitch bytes apart into the texture (which is left bound).
void uploadPixels(const GLFunctions& gl, GLuint texture, Format format, const Rect& rect, const std::uint8_t* bits,
                  int pitch);

// Reads a rectangle of the bound read framebuffer into rows pitch bytes apart.
void readPixels(const GLFunctions& gl, Format format, const Rect& rect, std::uint8_t* bits, int pitch);

// Turns height rows of rowBytes, pitch bytes apart, upside down; scratch holds a row.
void flipRows(std::uint8_t* memory, int pitch, std::size_t rowBytes, int height, std::vector<std::uint8_t>& scratch);

} // namespace host::gfx

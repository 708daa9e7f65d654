// A surface's GL side: its texture, the framebuffer made at its first use as a target, its sampler parameters.
#pragma once

#include "host/gfx/GLFunctions.h"

#include <cstdint>
#include <memory>

namespace host::gfx
{

struct GLSurfaceObject : BackendObject
{
    // Makes the texture of a surface, filled from pixels (rows pitch bytes apart) or left to the driver when null.
    // The texture is left bound; the caller checks the driver's errors, out of memory being the one expected.
    static std::unique_ptr<GLSurfaceObject> create(const GLFunctions& gl, const SurfaceDesc& desc, int pitch,
                                                   const std::uint8_t* pixels);
    ~GLSurfaceObject() override;

    // Sets the bound texture's filters and wrapping, skipping what it has already.
    void applySampler(GLint minFilter, GLint magFilter, GLint wrapS, GLint wrapT);

    const GLFunctions* gl = nullptr;
    GLuint texture = 0;
    GLuint framebuffer = 0;
    // The device's note of the bound framebuffer, kept true when this one goes; set with the framebuffer.
    GLuint* boundFramebuffer = nullptr;
    GLint minFilter = GL_NEAREST, magFilter = GL_NEAREST, wrapS = GL_REPEAT, wrapT = GL_REPEAT;
};

} // namespace host::gfx

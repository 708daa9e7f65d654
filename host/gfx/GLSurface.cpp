// A surface's GL side: its texture, the framebuffer made at its first use as a target, its sampler parameters.
#include "host/gfx/GLSurface.h"

#include "host/gfx/GLPixels.h"

namespace host::gfx
{

// Owns the GL objects behind a surface: create() makes and fills the texture, applySampler()
// changes its parameters, and the destructor deletes it along with its framebuffer. The parameters
// create() sets are the values the object's fields start with. applySampler() trusts those fields
// to know what GL already has, so the two must be changed together.
std::unique_ptr<GLSurfaceObject> GLSurfaceObject::create(const GLFunctions& gl, const SurfaceDesc& desc, int pitch,
                                                         const std::uint8_t* pixels)
{
    auto object = std::make_unique<GLSurfaceObject>();
    object->gl = &gl;
    gl.GenTextures(1, &object->texture);
    gl.BindTexture(GL_TEXTURE_2D, object->texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Says which texture channel feeds each one a shader reads. One-byte formats are stored in red
    // alone, so an A8 texel of 0.5 reads as (1, 1, 1, 0.5) and an L8 one as (0.5, 0.5, 0.5, 1).
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    GLenum internal = GL_RGBA8;
    switch (desc.format)
    {
    case Format::X8R8G8B8:
        swizzle[3] = GL_ONE;
        break;
    case Format::A8:
        internal = GL_R8;
        swizzle[0] = swizzle[1] = swizzle[2] = GL_ONE;
        swizzle[3] = GL_RED;
        break;
    case Format::L8:
        internal = GL_R8;
        swizzle[0] = swizzle[1] = swizzle[2] = GL_RED;
        swizzle[3] = GL_ONE;
        break;
    default:
        break;
    }
    // Only formats that need it get a swizzle: the rasteriser's fast paths want the identity.
    if (desc.format != Format::A8R8G8B8)
        for (int i = 0; i < 4; ++i)
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + i, swizzle[i]);
    PixelTransfer transfer = transferFor(desc.format);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, pitch / bytesPerPixel(desc.format));
    gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), desc.width, desc.height, 0, transfer.format,
                  transfer.type, pixels);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return object;
}

GLSurfaceObject::~GLSurfaceObject()
{
    if (!gl)
        return;
    if (framebuffer)
    {
        // The framebuffer may be bound; rebinding happens lazily on the next draw.
        gl->BindFramebuffer(GL_FRAMEBUFFER, 0);
        if (boundFramebuffer)
            *boundFramebuffer = 0;
        gl->DeleteFramebuffers(1, &framebuffer);
    }
    if (texture)
        gl->DeleteTextures(1, &texture);
}

// This object's texture must be bound on the active unit. The calls address whatever GL_TEXTURE_2D
// holds, so with another texture bound that one would change while the fields here recorded the
// new values.
void GLSurfaceObject::applySampler(GLint min, GLint mag, GLint s, GLint t)
{
    if (min != minFilter)
        gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter = min);
    if (mag != magFilter)
        gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter = mag);
    if (s != wrapS)
        gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS = s);
    if (t != wrapT)
        gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT = t);
}

} // namespace host::gfx

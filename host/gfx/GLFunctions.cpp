// The GL entry points fetched through SDL, and the driver's errors and messages read through them.
#include "host/gfx/GLFunctions.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace host::gfx
{

// Stops at the first entry point that is missing, leaving those after it in the list as they were,
// so after false the table may be only partly filled.
bool GLFunctions::load()
{
// The list's names lack the gl prefix, which is joined on here: GetError is looked up as
// "glGetError" and stored in the member GetError.
#define TARN_GL_LOAD(type, name)                                                                                       \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                                                  \
    if (!name)                                                                                                         \
        return false;
    TARN_GL_FUNCTIONS(TARN_GL_LOAD)
#undef TARN_GL_LOAD
    return true;
}

const char* glErrorName(GLenum error)
{
    switch (error)
    {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default:
        return "GL error";
    }
}

std::string infoLog(const GLFunctions& gl, GLuint id, bool program)
{
    GLint length = 0;
    if (program)
        gl.GetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
    else
        gl.GetShaderiv(id, GL_INFO_LOG_LENGTH, &length);
    // The length counts the terminating null, so 1 means an empty log, and 0 means there is none.
    if (length <= 1)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    if (program)
        gl.GetProgramInfoLog(id, length, &written, text.data());
    else
        gl.GetShaderInfoLog(id, length, &written, text.data());
    // The written count leaves out the terminator, so this cuts it off. A negative count would
    // turn into a huge size without the clamp.
    text.resize(static_cast<std::size_t>(std::max<GLsizei>(written, 0)));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

bool hasExtension(const GLFunctions& gl, const char* name)
{
    // A core profile has no single extension string to search, so the names are fetched one by one
    // by index.
    GLint count = 0;
    gl.GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const auto* extension = reinterpret_cast<const char*>(gl.GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        // The whole name must match, so an extension whose name merely begins with the one asked
        // for does not count.
        if (extension && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

// Reading an error clears it, so the queue is drained as it is reported. An error left by an
// earlier unchecked call is also reported here, under this call's what. True means that out of
// memory was among the errors read, not that there was any error.
bool checkGLErrors(const GLFunctions& gl, const GLReport& report, const char* what, const char* file, int line)
{
    bool outOfMemory = false;
    // A lost context can repeat its error forever: a bounded number is enough to tell.
    for (int i = 0; i < 8; ++i)
    {
        GLenum error = gl.GetError();
        if (error == GL_NO_ERROR)
            break;
        outOfMemory = outOfMemory || error == GL_OUT_OF_MEMORY;
        char code[16];
        // GL_OUT_OF_MEMORY gives "0x0505". Even a full 32-bit value takes ten characters and the
        // terminator, which fits in 16.
        std::snprintf(code, sizeof code, "0x%04X", error);
        report(Severity::Error, std::string(glErrorName(error)) + " (" + code + ") after " + what + " at " + file +
                                    ":" + std::to_string(line));
    }
    return outOfMemory;
}

} // namespace host::gfx

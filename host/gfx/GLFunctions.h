// The GL entry points the device calls, fetched through SDL from the current context, and the helpers that read
// the driver's errors and messages.
#pragma once

#include "host/gfx/Device.h"

#include <GL/glcorearb.h>

#include <functional>
#include <string>

namespace host::gfx
{

// Keeps the GL entry points in one list and turns that list into a table of function pointers, so
// GL is reached through an object that is passed around and not through linked symbols. The list
// is a macro that applies another macro, X, to pairs of pointer type and bare name; a pair added
// here becomes a member of GLFunctions with no edit to the struct. The table starts out null and
// has to be loaded while a context is current, before the helpers below or the GL classes call
// through it. The helpers take it by const reference, and errors travel on through a GLReport
// callback.
#define TARN_GL_FUNCTIONS(X)                                                                                           \
    X(PFNGLGETERRORPROC, GetError)                                                                                     \
    X(PFNGLGETSTRINGPROC, GetString)                                                                                   \
    X(PFNGLGETSTRINGIPROC, GetStringi)                                                                                 \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                               \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                                     \
    X(PFNGLDEPTHRANGEPROC, DepthRange)                                                                                 \
    X(PFNGLSCISSORPROC, Scissor)                                                                                       \
    X(PFNGLENABLEPROC, Enable)                                                                                         \
    X(PFNGLDISABLEPROC, Disable)                                                                                       \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                                                 \
    X(PFNGLCLEARDEPTHPROC, ClearDepth)                                                                                 \
    X(PFNGLCLEARPROC, Clear)                                                                                           \
    X(PFNGLCOLORMASKPROC, ColorMask)                                                                                   \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                                                   \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                                                   \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                                                   \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate)                                                           \
    X(PFNGLCULLFACEPROC, CullFace)                                                                                     \
    X(PFNGLFRONTFACEPROC, FrontFace)                                                                                   \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                               \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                                                 \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                               \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                                         \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                               \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                                 \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                                           \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                           \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                           \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                                 \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                           \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                                 \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                                 \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                                                           \
    X(PFNGLMAPBUFFERRANGEPROC, MapBufferRange)                                                                         \
    X(PFNGLUNMAPBUFFERPROC, UnmapBuffer)                                                                               \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                                       \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                                 \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                                       \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                                       \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                               \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                             \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                             \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                           \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                               \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                                     \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                             \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                           \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                             \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                                                 \
    X(PFNGLBINDFRAGDATALOCATIONPROC, BindFragDataLocation)                                                             \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                               \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                             \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                                   \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                           \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                                 \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                                 \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                                   \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                                   \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                                                                   \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                                   \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                                                 \
    X(PFNGLUNIFORM4IVPROC, Uniform4iv)                                                                                 \
    X(PFNGLUNIFORM1IVPROC, Uniform1iv)                                                                                 \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                                     \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                                       \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                                 \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                                       \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                             \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                                         \
    X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, GetFramebufferAttachmentParameteriv)                               \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                                     \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                                               \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                                     \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                                               \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                                       \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                                 \
    X(PFNGLFENCESYNCPROC, FenceSync)                                                                                   \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                                                                         \
    X(PFNGLDELETESYNCPROC, DeleteSync)                                                                                 \
    X(PFNGLFLUSHPROC, Flush)

// Members are named without the gl prefix, so a call reads gl.BindTexture(...) where the C API has
// glBindTexture(...). The addresses go with the context that was current when load() ran; on some
// platforms, Windows among them, another context may have different ones, so a new context calls
// for a new load(). GLProgramCache, GLShaderObject and GLSurfaceObject keep a reference or a
// pointer to the table and not a copy. It therefore has to stay at its address and outlive them,
// because their destructors still call through it to delete GL objects.
struct GLFunctions
{
// The pair (PFNGLFLUSHPROC, Flush) becomes the member "PFNGLFLUSHPROC Flush = nullptr;". The
// initialiser matters: without it a default-initialised table would hold indeterminate pointers,
// and a test for null could not tell an entry point that was never fetched. The semicolon sits
// inside the macro because the list puts nothing between its entries, and an X without one would
// not compile here. Another expansion of the same list can turn the name into text with #name,
// which gives "Flush", one prefix short of the C name glFlush.
#define TARN_GL_DECLARE(type, name) type name = nullptr;
    // Declares the members in list order, from GetError to Flush. The struct has no constructor,
    // so it is an aggregate, and initialising one by position would depend on that order. A pair
    // must name the pointer type that belongs to its function: calls are checked against the type
    // given here, so PFNGLUNIFORM1IPROC beside Uniform1f would compile and then pass an integer
    // where the driver expects a float. The declaring macro is undefined straight afterwards so
    // that it does not leak into including files, while the list itself stays defined for further
    // expansions.
    TARN_GL_FUNCTIONS(TARN_GL_DECLARE)
#undef TARN_GL_DECLARE

    // Fetches every entry point from the current context; false when one is missing.
    bool load();
};

// Where a GL object reports: the device's report, which keeps an error as the device's last error.
using GLReport = std::function<void(Severity, const std::string&)>;

// "GL_INVALID_ENUM" and the like; "GL error" for a code without a name.
const char* glErrorName(GLenum error);

// What the compiler or linker wrote about a shader or program, without trailing line breaks and zeros.
std::string infoLog(const GLFunctions& gl, GLuint id, bool program);

// Needs a loaded table and a current context, and the answer holds for that context only, since
// drivers and context versions differ in what they offer. In a core profile the names are read one
// at a time: GetIntegerv gives the count as GL_NUM_EXTENSIONS and GetStringi gives each name by
// index, whereas GetString(GL_EXTENSIONS) raises GL_INVALID_ENUM there. The driver's names carry
// the GL_ prefix, as in GL_EXT_texture_filter_anisotropic.
bool hasExtension(const GLFunctions& gl, const char* name);

// Reports every pending GL error with where it was noticed; true when one of them was GL_OUT_OF_MEMORY.
bool checkGLErrors(const GLFunctions& gl, const GLReport& report, const char* what, const char* file, int line);

// Debug builds look for GL errors after each group of GL calls and report them with the place in the source;
// the class using it has a checkErrors(what, file, line).
#ifndef NDEBUG
#define TARN_GL_CHECK(what) checkErrors(what, __FILE__, __LINE__)
#else
// With NDEBUG the argument vanishes unevaluated, so it must have no side effects the program
// relies on. Errors then stay pending in GL until something else reads them, and in either build a
// check also picks up errors left by earlier calls, not just those of its own group. The cast
// keeps the macro an expression that needs its semicolon, so it can stand alone as the body of an
// if. It has no value here, so code that must react to running out of memory in release builds has
// to call checkErrors or checkGLErrors directly and not go through the macro.
#define TARN_GL_CHECK(what) ((void)0)
#endif

} // namespace host::gfx

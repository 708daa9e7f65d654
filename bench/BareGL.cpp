// An SDL window with an OpenGL 3.3 core context and nothing else, for the programs that measure the bare driver.
#include "BareGL.h"

#include <cstdio>

namespace bench
{

namespace
{

// Returns false so that a caller can report and leave in one statement. Call it right after the
// failing SDL call, before another one replaces the error text.
bool fail(const char* program, const char* what)
{
    std::fprintf(stderr, "%s: %s: %s\n", program, what, SDL_GetError());
    return false;
}

} // namespace

bool openBareGL(const char* program, const char* title, int width, int height, BareGL& out)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return fail(program, "no video");
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    out.window =
        SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_OPENGL);
    if (out.window == nullptr)
        return fail(program, "no window");
    out.context = SDL_GL_CreateContext(out.window);
    // The window stays in out after this failure; closeBareGL can still release it.
    if (out.context == nullptr)
        return fail(program, "no GL 3.3 core context");
    return true;
}

void closeBareGL(BareGL& gl)
{
    // The context goes before the window it was made for. The null checks let this also clean up
    // after an open that stopped halfway.
    if (gl.context != nullptr)
        SDL_GL_DeleteContext(gl.context);
    if (gl.window != nullptr)
        SDL_DestroyWindow(gl.window);
    // Clears the handles so that a second close does not delete them again.
    gl = BareGL{};
    SDL_Quit();
}

void* bareGLFunction(const char* program, const char* name)
{
    // Needs a current context, so openBareGL must have succeeded first.
    void* function = SDL_GL_GetProcAddress(name);
    if (function == nullptr)
        std::fprintf(stderr, "%s: no %s\n", program, name);
    return function;
}

} // namespace bench

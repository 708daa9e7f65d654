// An SDL window with an OpenGL 3.3 core context and nothing else, for the programs that measure the bare driver.
#pragma once

#include <SDL.h>

namespace bench
{

struct BareGL
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// Starts SDL's video and makes a double-buffered window of the given size with its context, current. On failure,
// says why on standard error ("<program>: no window: <SDL's reason>") and returns false.
bool openBareGL(const char* program, const char* title, int width, int height, BareGL& out);
// Deletes the context and the window and quits SDL.
void closeBareGL(BareGL& gl);

// A GL entry point of the current context, or null (said on standard error).
void* bareGLFunction(const char* program, const char* name);

template <typename F>
F bareGLFunction(const char* program, const char* name)
{
    return reinterpret_cast<F>(bareGLFunction(program, name));
}

} // namespace bench

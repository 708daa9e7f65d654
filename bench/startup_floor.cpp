// The start-up floor of the bare driver: an offscreen window, a GL 3.3 core context, one clear, present, and one
// pixel read back (which waits until the driver has drawn the frame), then the wall clock of that moment as
// "FRAME_EPOCH_S <seconds since 1970>", the line bench/startup_once.sh reads. Nothing of the engine runs, so its
// start-up time is what any program pays for the window and the driver before its first frame.
#include <GL/glcorearb.h>
#include <SDL.h>

#include <chrono>
#include <cstdio>

namespace
{

template <typename F>
F function(const char* name)
{
    return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

int fail(const char* what)
{
    std::fprintf(stderr, "startup_floor: %s: %s\n", what, SDL_GetError());
    return 1;
}

} // namespace

int main(int, char**)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return fail("no video");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("Start-up floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024,
                                          768, SDL_WINDOW_OPENGL);
    if (window == nullptr)
        return fail("no window");
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr)
        return fail("no GL 3.3 core context");
    auto clearColor = function<PFNGLCLEARCOLORPROC>("glClearColor");
    auto clear = function<PFNGLCLEARPROC>("glClear");
    auto readPixels = function<PFNGLREADPIXELSPROC>("glReadPixels");
    if (clearColor == nullptr || clear == nullptr || readPixels == nullptr)
        return fail("no GL functions");
    clearColor(0.2f, 0.3f, 0.4f, 1.0f);
    clear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    unsigned char pixel[4] = {};
    readPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    std::printf("FRAME_EPOCH_S %lld.%06lld\n", micros / 1000000, micros % 1000000);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

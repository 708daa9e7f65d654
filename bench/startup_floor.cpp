// The start-up floor of the bare driver: an offscreen window, a GL 3.3 core context, one clear, present, and one
// pixel read back (which waits until the driver has drawn the frame), then the wall clock of that moment as
// "FRAME_EPOCH_S <seconds since 1970>", the line bench/startup_once.sh reads. Nothing of the engine runs, so its
// start-up time is what any program pays for the window and the driver before its first frame.
#include "BareGL.h"

#include <GL/glcorearb.h>

#include <chrono>
#include <cstdio>

int main(int, char**)
{
    bench::BareGL gl;
    if (!bench::openBareGL("startup_floor", "Start-up floor", 1024, 768, gl))
        return 1;
    auto clearColor = bench::bareGLFunction<PFNGLCLEARCOLORPROC>("startup_floor", "glClearColor");
    auto clear = bench::bareGLFunction<PFNGLCLEARPROC>("startup_floor", "glClear");
    auto readPixels = bench::bareGLFunction<PFNGLREADPIXELSPROC>("startup_floor", "glReadPixels");
    if (clearColor == nullptr || clear == nullptr || readPixels == nullptr)
        return 1;
    clearColor(0.2f, 0.3f, 0.4f, 1.0f);
    clear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(gl.window);
    unsigned char pixel[4] = {};
    readPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    const long long micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::printf("FRAME_EPOCH_S %lld.%06lld\n", micros / 1000000, micros % 1000000);
    bench::closeBareGL(gl);
    return 0;
}

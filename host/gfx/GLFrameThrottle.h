// Keeps the driver at most one presented frame behind the frame being built.
#pragma once

#include "host/gfx/GLFunctions.h"

namespace host::gfx
{

// A window's swap holds the program back by itself once the driver is a frame or two behind, but SDL's offscreen
// video driver draws into an EGL pbuffer, whose swap does nothing at all, not even a flush: a software rasteriser
// then kept every frame's draws (and the copies of the stream buffer they read) until the process ended, some
// 100 KB a frame. A fence after each present bounds that as a swap chain would.
class GLFrameThrottle
{
public:
    // How long a present waits for the frame before it before going on regardless (and reporting it).
    static constexpr GLuint64 waitNanoseconds = 5'000'000'000ull;

    // gl and report outlive the throttle.
    GLFrameThrottle(const GLFunctions& gl, GLReport report);
    ~GLFrameThrottle();
    GLFrameThrottle(const GLFrameThrottle&) = delete;
    GLFrameThrottle& operator=(const GLFrameThrottle&) = delete;

    // After a swap: fences the presented frame, hands it to the driver and waits until the frame before it is drawn.
    void framePresented();
    // Deletes the fence still waited for; called while the context still exists.
    void clear();

private:
    const GLFunctions& gl_;
    GLReport report_;
    GLsync previous_ = nullptr;
};

} // namespace host::gfx

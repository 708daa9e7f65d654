// Keeps the driver a few presented frames behind the frame being built at most, where the swap does not.
#pragma once

#include "host/gfx/GLFunctions.h"

namespace host::gfx
{

// The EGL entry points that tell what kind of surface the current context draws into; a null one when EGL is not
// loaded (a GLX context, say). Types as EGL declares them, spelled out so that no EGL header is needed.
struct EGLSurfaceCalls
{
    void* (*getCurrentDisplay)() = nullptr;
    void* (*getCurrentSurface)(int readDraw) = nullptr;
    unsigned (*querySurface)(void* display, void* surface, int attribute, int* value) = nullptr;
};

// Whether the current context draws into an EGL pbuffer: EGL writes a pbuffer's EGL_LARGEST_PBUFFER when asked
// and leaves the value alone for a window or pixmap surface.
bool drawsIntoPbuffer(const EGLSurfaceCalls& egl);
// The same for the libEGL the process already loaded; false when it loaded none.
bool currentSurfaceIsPbuffer();

// A window's swap holds the program back by itself once the driver is a frame or two behind, but SDL's offscreen
// video driver draws into an EGL pbuffer, whose swap does nothing at all, not even a flush: a software rasteriser
// then kept every frame's draws (and the copies of the stream buffer they read) until the process ended, some
// 100 KB a frame. On such a surface a fence every few presents bounds that as a swap chain would; elsewhere the
// throttle does nothing.
class GLFrameThrottle
{
public:
    // How long a present waits for the fenced frame before it before going on regardless (and reporting it).
    static constexpr GLuint64 waitNanoseconds = 5'000'000'000ull;

    struct Bound
    {
        // The swap does not bound the queued work (a pbuffer): presents are fenced.
        bool fenced = false;
        // Presents from one fence to the next; the program runs at most twice that many frames ahead.
        int presentsPerFence = 1;
        // Each fence is flushed to the driver as it is made. A GPU driver may keep a fence (and the frame) back
        // until a flush; a software rasteriser's fence hands the frame over by itself.
        bool flushed = true;
    };

    // gl and report outlive the throttle.
    GLFrameThrottle(const GLFunctions& gl, GLReport report, Bound bound);
    ~GLFrameThrottle();
    GLFrameThrottle(const GLFrameThrottle&) = delete;
    GLFrameThrottle& operator=(const GLFrameThrottle&) = delete;

    // After a swap, on a fenced surface, every presentsPerFence-th time: fences the presented frame and waits
    // until the frame fenced before it is drawn.
    void framePresented();
    // Deletes the fence still waited for and starts counting presents over; called while the context still
    // exists.
    void clear();

private:
    const GLFunctions& gl_;
    GLReport report_;
    Bound bound_;
    int unfenced_ = 0; // presents since the last fence
    GLsync previous_ = nullptr;
};

} // namespace host::gfx

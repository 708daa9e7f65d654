// Keeps the driver a few presented frames behind the frame being built at most, where the swap does not.
#include "host/gfx/GLFrameThrottle.h"

#include <dlfcn.h>

#include <string>
#include <utility>

namespace host::gfx
{

namespace
{

constexpr int eglDraw = 0x3059;           // EGL_DRAW
constexpr int eglLargestPbuffer = 0x3058; // EGL_LARGEST_PBUFFER: 0 or 1 on a pbuffer, untouched elsewhere

} // namespace

// False whenever the question cannot be asked: a null entry point, or no current display or draw
// surface. The throttle's fencing is meant for a pbuffer, so the doubtful case counts as none.
bool drawsIntoPbuffer(const EGLSurfaceCalls& egl)
{
    if (!egl.getCurrentDisplay || !egl.getCurrentSurface || !egl.querySurface)
        return false;
    void* display = egl.getCurrentDisplay();
    void* surface = egl.getCurrentSurface(eglDraw);
    if (!display || !surface)
        return false;
    // A pbuffer's answer is 0 or 1, so -1 can only mean that nothing was written. The call's own
    // success is not enough, because it also succeeds on a window surface.
    constexpr int untouched = -1;
    int largest = untouched;
    return egl.querySurface(display, surface, eglLargestPbuffer, &largest) && largest != untouched;
}

bool currentSurfaceIsPbuffer()
{
    // Only a libEGL the process already loaded is asked (SDL loads it for an EGL context); under GLX none is.
    void* library = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return false;
    EGLSurfaceCalls egl;
    egl.getCurrentDisplay = reinterpret_cast<decltype(egl.getCurrentDisplay)>(dlsym(library, "eglGetCurrentDisplay"));
    egl.getCurrentSurface = reinterpret_cast<decltype(egl.getCurrentSurface)>(dlsym(library, "eglGetCurrentSurface"));
    egl.querySurface = reinterpret_cast<decltype(egl.querySurface)>(dlsym(library, "eglQuerySurface"));
    const bool pbuffer = drawsIntoPbuffer(egl);
    // A successful dlopen takes a reference even with RTLD_NOLOAD, and this gives it back. The
    // looked-up pointers are used before it and not kept.
    dlclose(library);
    return pbuffer;
}

GLFrameThrottle::GLFrameThrottle(const GLFunctions& gl, GLReport report, Bound bound)
    : gl_(gl), report_(std::move(report)), bound_(bound)
{
}

GLFrameThrottle::~GLFrameThrottle()
{
    // A fence still held is deleted through gl_, so unless clear() has already run, the context
    // must still exist here.
    clear();
}

void GLFrameThrottle::clear()
{
    if (previous_)
        gl_.DeleteSync(previous_);
    previous_ = nullptr;
    unfenced_ = 0;
}

void GLFrameThrottle::framePresented()
{
    // With presentsPerFence 3, the first two presents return here and the third makes a fence. A
    // value of 1 or less fences each present.
    if (!bound_.fenced || ++unfenced_ < bound_.presentsPerFence)
        return;
    unfenced_ = 0;
    // The new fence is made before the old one is waited for, so the newest interval stays queued.
    // With presentsPerFence 2, present 2 makes a fence without waiting, and present 4 makes
    // another and waits for the one from present 2.
    GLsync presented = gl_.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (bound_.flushed)
        gl_.Flush();
    if (previous_)
    {
        const GLenum waited = gl_.ClientWaitSync(previous_, GL_SYNC_FLUSH_COMMANDS_BIT, waitNanoseconds);
        if (waited == GL_TIMEOUT_EXPIRED)
            report_(Severity::Warning, "The driver had not drawn an earlier frame after " +
                                           std::to_string(waitNanoseconds / 1'000'000'000ull) +
                                           " s; presenting goes on without waiting for it");
        else if (waited == GL_WAIT_FAILED)
        {
            report_(Severity::Error, "The driver could not wait for an earlier frame");
            checkGLErrors(gl_, report_, "waiting for an earlier frame", __FILE__, __LINE__);
        }
        // Deleted after a timeout or a failed wait too, so a stuck frame delays only one present.
        gl_.DeleteSync(previous_);
    }
    // If the fence could not be made this is null, and the next fenced present skips the wait.
    previous_ = presented;
    if (!presented)
        checkGLErrors(gl_, report_, "fencing a presented frame", __FILE__, __LINE__);
}

} // namespace host::gfx

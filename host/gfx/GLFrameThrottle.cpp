// Keeps the driver at most one presented frame behind the frame being built.
#include "host/gfx/GLFrameThrottle.h"

#include <utility>

namespace host::gfx
{

GLFrameThrottle::GLFrameThrottle(const GLFunctions& gl, GLReport report) : gl_(gl), report_(std::move(report)) {}

GLFrameThrottle::~GLFrameThrottle()
{
    clear();
}

void GLFrameThrottle::clear()
{
    if (previous_)
        gl_.DeleteSync(previous_);
    previous_ = nullptr;
}

void GLFrameThrottle::framePresented()
{
    GLsync presented = gl_.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The flush also starts the rasteriser on this frame while the next one is built.
    gl_.Flush();
    if (previous_)
    {
        const GLenum waited = gl_.ClientWaitSync(previous_, GL_SYNC_FLUSH_COMMANDS_BIT, waitNanoseconds);
        if (waited == GL_TIMEOUT_EXPIRED)
            report_(Severity::Warning, "The driver had not drawn the frame before the last one after " +
                                           std::to_string(waitNanoseconds / 1'000'000'000ull) +
                                           " s; presenting goes on without waiting for it");
        else if (waited == GL_WAIT_FAILED)
        {
            report_(Severity::Error, "The driver could not wait for the frame before the last one");
            checkGLErrors(gl_, report_, "waiting for an earlier frame", __FILE__, __LINE__);
        }
        gl_.DeleteSync(previous_);
    }
    previous_ = presented;
    if (!presented)
        checkGLErrors(gl_, report_, "fencing a presented frame", __FILE__, __LINE__);
}

} // namespace host::gfx

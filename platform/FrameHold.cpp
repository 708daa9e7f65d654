#include "platform/FrameHold.h"

namespace lumen
{
namespace
{

// Per thread: a script run on a worker's own state holds no frame of the main thread.
thread_local int holds = 0;

} // namespace

FrameHold::FrameHold()
{
    ++holds;
}

FrameHold::~FrameHold()
{
    --holds;
}

bool framesHeld()
{
    return holds > 0;
}

} // namespace lumen

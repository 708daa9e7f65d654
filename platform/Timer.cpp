// lumen::Timer over the host's monotonic clock.
#include "platform/Timer.h"

#include "host/sys/Clock.h"

namespace lumen
{

Timer::Timer() : start(host::sys::milliseconds()) {}

double Timer::getTime() const
{
    return host::sys::milliseconds() - start;
}

} // namespace lumen

// Monotonic clock on the C++ steady clock, and the process-wide clock selection.
#include "host/sys/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace host::sys
{

namespace
{

// Supplies the process's time through one replaceable clock. The free functions go through
// clock(), which reads an atomic pointer and falls back to the static system clock when it is
// null. ManualClock changes its time and sleep totals under one lock.
SystemClock systemClock;
std::atomic<Clock*> currentClock{nullptr};

} // namespace

// Wraps by remainder: 4294967301.7 ms floors to 4294967301 and gives tick 5.
std::uint32_t Clock::ticks() const
{
    double ms = milliseconds();
    // Written as a negation so that NaN gives 0 as well.
    if (!(ms > 0.0))
    {
        return 0;
    }
    // Reduce modulo 2^32 in floating point first: a cast of a value beyond the integer range is undefined.
    return static_cast<std::uint32_t>(std::fmod(std::floor(ms), 4294967296.0));
}

double SystemClock::milliseconds() const
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(now).count();
}

void SystemClock::sleep(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ManualClock::ManualClock(double startMilliseconds) : now(startMilliseconds) {}

double ManualClock::milliseconds() const
{
    std::lock_guard<std::mutex> guard(lock);
    return now;
}

void ManualClock::sleep(std::uint32_t milliseconds)
{
    std::lock_guard<std::mutex> guard(lock);
    // From 100, sleep(16) leaves the time at 116 and adds 16 to the total; advance() moves the
    // time alone.
    now += milliseconds;
    slept += milliseconds;
    ++sleeps;
}

void ManualClock::advance(double milliseconds)
{
    std::lock_guard<std::mutex> guard(lock);
    now += milliseconds;
}

void ManualClock::set(double milliseconds)
{
    std::lock_guard<std::mutex> guard(lock);
    // Accepts an earlier time too, and leaves the sleep totals as they are.
    now = milliseconds;
}

double ManualClock::sleptMilliseconds() const
{
    std::lock_guard<std::mutex> guard(lock);
    return slept;
}

int ManualClock::sleepCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return sleeps;
}

Clock& clock()
{
    Clock* installed = currentClock.load(std::memory_order_acquire);
    return installed ? *installed : systemClock;
}

void setClock(Clock* replacement)
{
    // Pairs with the acquire load in clock(): a thread that sees the new pointer also sees the
    // clock built before it.
    currentClock.store(replacement, std::memory_order_release);
}

double milliseconds()
{
    return clock().milliseconds();
}

std::uint32_t tickCount()
{
    return clock().ticks();
}

void sleep(std::uint32_t milliseconds)
{
    clock().sleep(milliseconds);
}

} // namespace host::sys

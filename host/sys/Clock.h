// Monotonic time for the whole process: a millisecond counter, a wrapping tick count and sleep.
#pragma once

#include <cstdint>
#include <mutex>

namespace host::sys
{

// A source of monotonic time. The process uses one clock at a time (see clock()/setClock()),
// so tests can swap in a ManualClock and drive frame timing without sleeping.
class Clock
{
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary fixed origin, with sub-millisecond precision.
    virtual double milliseconds() const = 0;
    // Whole milliseconds since the origin, wrapping at 2^32 (about 49.7 days).
    virtual std::uint32_t ticks() const;
    // Blocks the caller (or, for a manual clock, moves time on) by the given milliseconds.
    virtual void sleep(std::uint32_t milliseconds) = 0;
};

// The operating system's monotonic clock; its origin is the system's boot.
class SystemClock : public Clock
{
public:
    double milliseconds() const override;
    void sleep(std::uint32_t milliseconds) override;
};

// A clock that only moves when told to. sleep() advances it instead of blocking and adds to the
// total that tests can inspect. Safe to use from several threads.
class ManualClock : public Clock
{
public:
    explicit ManualClock(double startMilliseconds = 0.0);

    double milliseconds() const override;
    void sleep(std::uint32_t milliseconds) override;

    void advance(double milliseconds);
    void set(double milliseconds);
    // Sum of all sleep() calls so far.
    double sleptMilliseconds() const;
    int sleepCount() const;

private:
    mutable std::mutex lock;
    double now;
    double slept = 0.0;
    int sleeps = 0;
};

// The clock in use: the system clock unless a test installed another one.
Clock& clock();
// Installs a clock (not owned; it must outlive its use). nullptr restores the system clock.
void setClock(Clock* replacement);

// Shorthands through the clock in use.
double milliseconds();
std::uint32_t tickCount();
void sleep(std::uint32_t milliseconds);

} // namespace host::sys

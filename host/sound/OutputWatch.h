// Watches an output that pulls by itself: a device removed (a sound server restarting, a headset unplugged) or a
// device that stopped asking for sound is reported once and reopened as soon as one is available again, and the
// mixer goes on from where it was. An output that ran dry for want of CPU is reopened with a longer buffer.
#pragma once

#include "host/sys/Thread.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace host::sound
{
class Mixer;
class Output;

class OutputWatch
{
public:
    // Told once when the output is lost (lost true) and once when it is back.
    using Report = std::function<void(bool lost, const std::string& line)>;

    // An output that asked for no sound for this long is taken as lost; a fresh stream may stay silent about a
    // second and a half before its first pulls.
    static constexpr double kStallSeconds = 3.0;
    // How often a lost output is tried again, and how often the thread looks.
    static constexpr double kRetrySeconds = 1.0;
    static constexpr double kLookSeconds = 0.25;

    OutputWatch(Output& output, Mixer& mixer, Report report);
    ~OutputWatch();
    OutputWatch(const OutputWatch&) = delete;
    OutputWatch& operator=(const OutputWatch&) = delete;

    // One look at the output at the given time (seconds, any origin, never going back).
    void check(double now);
    bool isLost() const;

    // Looks every kLookSeconds on a thread of its own until stop(); stop() returns once it no longer touches the
    // output. False when the thread could not start (the output then goes unwatched).
    bool start();
    void stop();

private:
    void run();

    Output& output;
    Mixer& mixer;
    Report report;
    bool lost = false;
    double lastTry = 0.0;
    std::uint64_t lastPulls = 0;
    double lastPullTime = 0.0;
    bool looked = false;

    host::sys::Thread thread;
    std::mutex mutex; // guards stopping; check() runs on one thread at a time
    std::condition_variable wake;
    bool stopping = false;
};
} // namespace host::sound

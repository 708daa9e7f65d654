// The sound device: an output, its mixer and the buffers made on it; faults can be scripted for tests.
#pragma once

#include "host/sound/Format.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace host::sound
{
class Buffer;
class Mixer;
class Output;
class OutputWatch;

struct Caps
{
    uint32_t maxSecondarySampleRate = 200000;
};

class Device
{
public:
    // Refusals a real device can give; set by tests to reach their callers' recovery paths.
    struct Faults
    {
        std::atomic<bool> cooperativeLevel{false};
        std::atomic<bool> caps{false};
        std::atomic<bool> createBuffer{false};
        std::atomic<bool> lock{false};
    };
    using Opener = std::function<std::unique_ptr<Device>()>;

    // A device on the given output, started; null when the output cannot open, with the output's reason in whyNot.
    static std::unique_ptr<Device> open(std::unique_ptr<Output> output, std::string* whyNot = nullptr);
    // The default device through the installed opener (the SDL output unless replaced); an opener gives no reason.
    static std::unique_ptr<Device> create(std::string* whyNot = nullptr);
    // Replaces the opener and returns the previous one; an empty opener restores the default.
    static Opener setOpener(Opener opener);

    // Closes within kCloseSeconds, quietly (close() tells what it left).
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Binds the device to the game window; sound keeps playing whichever window has focus.
    bool setCooperativeLevel(void* window);
    bool getCaps(Caps& caps) const;
    void setCaps(const Caps& caps);
    // Null for an invalid format, an empty size or a scripted fault. Buffers must die before the device.
    std::unique_ptr<Buffer> createBuffer(const Format& format, uint32_t bytes);

    // Watches an output that pulls by itself (OutputWatch): a lost output is told through report, reopened when a
    // device is available again and pulls the same mixer. Does nothing for other outputs.
    void watchOutput(std::function<void(bool lost, const std::string& line)> report);

    // A sound server that stopped answering holds the output's close, and the watch's reopen, without end: both are
    // waited for this long at most when the device closes.
    static constexpr double kCloseSeconds = 2.0;
    // Stops the watch and closes the output within the given seconds. Past them both are left closing on a thread
    // of their own until the process ends (nothing the device made is freed under them), and the answer names them
    // for a warning; "" once closed. Only the destructor may follow.
    std::string close(double seconds);

    Faults& faults();
    Output& output();
    Mixer& mixer();

private:
    explicit Device(std::unique_ptr<Output> output);

    std::unique_ptr<Output> out;
    std::unique_ptr<Mixer> mix;
    std::unique_ptr<OutputWatch> watch;
    // The output as it opened, for the line that names it when it cannot close.
    std::string described;
    bool closed = false;
    Caps capabilities;
    Faults scripted;
};
} // namespace host::sound

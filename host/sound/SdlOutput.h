// The real output: SDL2's audio device, whose callback pulls the mixer.
#pragma once

#include "host/sound/Output.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace host::sound
{
class SdlOutput : public Output
{
public:
    explicit SdlOutput(int requestedRate = 44100);
    ~SdlOutput() override;

    bool open() override;
    int sampleRate() const override;
    std::string describe() const override;
    void start(Mixer* mixer) override;
    void stop() override;

    bool pullsByItself() const override { return true; }
    uint64_t pulls() const override;
    // SDL's status of the device: stopped once SDL found it disconnected.
    bool lost() const override;
    // Closes the device and SDL's audio (whose connection to a sound server does not survive the server), then
    // starts both again at the rate the mixer was made for; SDL converts when the new device differs.
    bool reopen() override;

    // Callbacks served so far; lets a caller see that the device really pulls.
    uint64_t callbackCount() const;

    // The frames just handed out, and as much again in the sound server (SDL asks it for a buffer of one callback),
    // less the time since they were handed out.
    double heldSeconds() const override;
    bool starved() const override;
    // Opens a device with kLongFrames callbacks, which pulls the mixer from then on, and closes the short one; where
    // the driver opens one device at a time, closes the short one first.
    bool lengthen() override;
    int bufferFrames() const override;

    // Frames of one callback, and so of the sound server's buffer. Short (23 ms at 44.1 kHz) keeps an effect close
    // to its click and a clip's picture close to its sound; a machine that does not serve the device's thread in
    // time gets the long one (93 ms), under which the music holds with the CPU loaded by twice as many busy threads
    // as cores (bench/run_sound_underruns.sh, bench/run_sound_timing.sh).
    static constexpr int kShortFrames = 1024;
    static constexpr int kLongFrames = 4096;
    // Callbacks in the first half second come as fast as the server fills its buffer and tell nothing.
    static constexpr double kSettleSeconds = 0.5;
    // The schedule's slips are judged over windows of this length, which keeps a clock drifting against the
    // server's from looking like one.
    static constexpr double kWindowSeconds = 1.0;

private:
    static void callback(void* self, uint8_t* stream, int bytes);
    void close();
    // Opens SDL's device, its audio already started, asking for `frames`.
    bool openDevice();
    // Watches the callbacks' schedule: the server asks at the pace it plays, so a callback later than the frames
    // handed out allow, by more than a callback, or a schedule that slipped for good, means the server ran dry.
    void followSchedule(int64_t now, size_t frames);

    int requested;
    int rate = 0;
    uint32_t deviceId = 0;
    bool subsystemUp = false;
    // Why the last open failed, in SDL's words.
    std::string failure;
    Mixer* mixer = nullptr;
    std::atomic<uint64_t> callbacks{0};
    // Frames the next open asks for, and the frames SDL granted.
    int frames = kShortFrames;
    std::atomic<int> granted{0};
    std::atomic<int64_t> heardUntil{0}; // steady clock, ns: when the last frames handed out will have been heard
    std::atomic<bool> ranDry{false};
    // A callback's own device: the one being given up for a longer one hands out silence until it closes.
    struct Slot
    {
        SdlOutput* owner;
        int index;
    };
    Slot slots[2];
    std::atomic<int> live{0};
    // The schedule, on the device's thread only (reset while no callback runs): seconds behind the pace set by
    // the first callback, its least since the window began, the reference it is judged against.
    int64_t origin = 0;
    uint64_t handed = 0;
    int64_t windowStart = 0;
    double windowLeast = 0.0;
    double reference = 0.0;
    bool judging = false;
};
} // namespace host::sound

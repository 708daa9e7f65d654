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

    // Frames of one callback: what the device asks the mixer for at a time, and so the sound server's buffer (93 ms
    // at 44.1 kHz). With the CPU loaded by twice as many busy threads as cores, 1024 frames left the music 19 gaps in
    // 20 s and 2048 six, 4096 none, where a plain client with a 23 ms buffer had 30 (bench/run_sound_underruns.sh).
    static constexpr int kCallbackFrames = 4096;

private:
    static void callback(void* self, uint8_t* stream, int bytes);
    void close();

    int requested;
    int rate = 0;
    uint32_t deviceId = 0;
    bool subsystemUp = false;
    // Why the last open failed, in SDL's words.
    std::string failure;
    Mixer* mixer = nullptr;
    std::atomic<uint64_t> callbacks{0};
};
} // namespace host::sound

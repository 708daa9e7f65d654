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

    // Callbacks served so far; lets a caller see that the device really pulls.
    uint64_t callbackCount() const;

private:
    static void callback(void* self, uint8_t* stream, int bytes);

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

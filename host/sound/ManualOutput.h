// An output driven by its caller: tests pull mixed frames and compare them sample by sample.
#pragma once

#include "host/sound/Output.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host::sound
{
class ManualOutput : public Output
{
public:
    explicit ManualOutput(int sampleRate = 44100);

    bool open() override;
    int sampleRate() const override;
    std::string describe() const override;
    void start(Mixer* mixer) override;
    void stop() override;

    // Mixes the next frames; interleaved left/right, silence while not started.
    std::vector<int16_t> pull(size_t frames);

    double heldSeconds() const override;
    // What a real device would still hold of the pulled frames, as a test sets it.
    void setHeldSeconds(double seconds);

private:
    int rate;
    double held = 0.0;
    Mixer* mixer = nullptr;
};
} // namespace host::sound

// An output driven by its caller.
#include "host/sound/ManualOutput.h"

#include "host/sound/Mixer.h"

namespace host::sound
{
// Hands out mixed frames on request: start() stores the mixer, pull() mixes through it on the
// caller's own thread, and stop() drops it.
ManualOutput::ManualOutput(int sampleRate) : rate(sampleRate) {}

bool ManualOutput::open()
{
    return rate > 0;
}

int ManualOutput::sampleRate() const
{
    return rate;
}

std::string ManualOutput::describe() const
{
    return "an output pulled by hand";
}

void ManualOutput::start(Mixer* target)
{
    mixer = target;
}

void ManualOutput::stop()
{
    mixer = nullptr;
}

double ManualOutput::heldSeconds() const
{
    return held;
}

void ManualOutput::setHeldSeconds(double seconds)
{
    held = seconds;
}

std::vector<int16_t> ManualOutput::pull(size_t frames)
{
    // Two samples a frame: pull(512) returns 1024 values, all zero when no mixer is set.
    std::vector<int16_t> samples(frames * 2, 0);
    if (mixer)
    {
        mixer->mix(samples.data(), frames);
    }
    return samples;
}
} // namespace host::sound

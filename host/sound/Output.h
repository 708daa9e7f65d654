// Where mixed sound goes: an abstract sink that pulls interleaved stereo 16-bit frames from a mixer.
#pragma once

#include <string>

namespace host::sound
{
class Mixer;

class Output
{
public:
    virtual ~Output() = default;
    // Acquires the sink; the sampling rate is known afterwards. False when there is no sink.
    virtual bool open() = 0;
    virtual int sampleRate() const = 0;
    // What the sound really goes through, for the log ("SDL audio driver pulseaudio"); after a failed open, why.
    virtual std::string describe() const = 0;
    // The mixer is pulled from now on, until stop() returns.
    virtual void start(Mixer* mixer) = 0;
    virtual void stop() = 0;
};
} // namespace host::sound

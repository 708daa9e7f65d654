// Where mixed sound goes: an abstract sink that pulls interleaved stereo 16-bit frames from a mixer.
#pragma once

#include <cstdint>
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

    // Sound handed out that the listener has not heard yet: what the output and the sound server behind it still
    // hold, in seconds at the output's rate. A position less this is the one being heard.
    virtual double heldSeconds() const { return 0.0; }

    // For the watch (OutputWatch) of an output that pulls by itself on a device's thread; other outputs keep these
    // defaults and go unwatched.
    virtual bool pullsByItself() const { return false; }
    // Pulls served so far: standing still while started means the device stopped asking.
    virtual uint64_t pulls() const { return 0; }
    // The device is gone (removed, its sound server lost).
    virtual bool lost() const { return false; }
    // Gives the sink up and takes a new one at the same sampling rate; false while there is none. Not started.
    virtual bool reopen() { return false; }
    // The output ran dry because its device's thread was not served in time, and a longer buffer would help.
    virtual bool starved() const { return false; }
    // Takes a sink with the longer buffer in place of this one, pulling the same mixer; false while there is none
    // (the watch then takes the output as lost).
    virtual bool lengthen() { return false; }
    // Frames the device asks for at a time (0 when the output does not say).
    virtual int bufferFrames() const { return 0; }
};
} // namespace host::sound

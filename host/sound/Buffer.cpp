// Secondary sound buffer: cursor bookkeeping, locking across the wrap and the per-buffer part of mixing.
#include "host/sound/Buffer.h"

#include "host/sound/Mixer.h"

#include <cmath>
#include <cstring>

namespace host::sound
{
namespace
{
// Holds PCM bytes and a fractional play position, and adds its sound to a float accumulator shared
// with other buffers. It attaches to the mixer when built and detaches when destroyed. dataMutex
// covers the samples from lock() to unlock() and during a mix; stateMutex covers cursor, volume,
// rate and play flags. mixInto takes the data mutex first, so while it waits for unlock() the
// state calls still go through.
constexpr int fractionBits = 32;
// The low 32 bits of a position are the part of a frame: 1.5 frames is 0x180000000.
constexpr uint64_t oneFrame = uint64_t(1) << fractionBits;

float gainOf(int32_t hundredthsOfDecibel)
{
    if (hundredthsOfDecibel <= Buffer::minVolume)
    {
        return 0.0f;
    }
    if (hundredthsOfDecibel == 0)
    {
        return 1.0f; // exact, so full volume leaves samples untouched
    }
    // Amplitude is 10^(dB / 20), and hundredths of a decibel make that 2000: -600 gives about 0.5.
    return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}
} // namespace

// A trailing part of a frame is dropped: 10 bytes of 4-byte frames make 2 frames and a size() of
// 8. Eight-bit samples are unsigned, so their silence is 0x80.
Buffer::Buffer(Mixer& mixer, const Format& format, uint32_t bytes, const std::atomic<bool>& lockFault)
    : mixer(mixer), fmt(format), frameCount(bytes / format.blockAlign()), lockFault(lockFault),
      data(static_cast<size_t>(frameCount) * format.blockAlign(), format.bitsPerSample == 8 ? 0x80 : 0),
      freq(static_cast<uint32_t>(format.samplesPerSecond))
{
    // Comes last, so the mixer gets a buffer whose fields are all set.
    mixer.attach(this);
}

Buffer::~Buffer()
{
    mixer.detach(this);
}

const Format& Buffer::format() const
{
    return fmt;
}

uint32_t Buffer::size() const
{
    return static_cast<uint32_t>(data.size());
}

bool Buffer::lock(uint32_t offset, uint32_t bytes, LockedRegions& regions)
{
    regions = LockedRegions{};
    if (lockFault.load() || bytes == 0 || offset >= size() || bytes > size())
    {
        return false;
    }
    bool expected = false;
    // The flag turns a second lock() into false; locking the mutex again from the same thread
    // would be undefined.
    if (!locked.compare_exchange_strong(expected, true))
    {
        return false;
    }
    dataMutex.lock();
    // With size 100, offset 80 and 50 bytes, the first region has 20 bytes and the second 30 from
    // the start.
    uint32_t tail = size() - offset;
    regions.first = data.data() + offset;
    regions.firstBytes = bytes < tail ? bytes : tail;
    if (bytes > tail)
    {
        regions.second = data.data();
        regions.secondBytes = bytes - tail;
    }
    return true;
}

void Buffer::unlock()
{
    bool expected = true;
    // An unlock() without a lock does nothing. The thread that called lock() must call this, as
    // std::mutex requires.
    if (locked.compare_exchange_strong(expected, false))
    {
        dataMutex.unlock();
    }
}

void Buffer::play(bool loop)
{
    std::lock_guard<std::mutex> guard(stateMutex);
    // An empty buffer never starts, so mixInto can count on at least one frame. The position is
    // kept, which lets a stopped sound resume.
    playing = frameCount > 0;
    looping = loop;
}

void Buffer::stop()
{
    std::lock_guard<std::mutex> guard(stateMutex);
    playing = false;
}

bool Buffer::isPlaying() const
{
    std::lock_guard<std::mutex> guard(stateMutex);
    return playing;
}

bool Buffer::isLooping() const
{
    std::lock_guard<std::mutex> guard(stateMutex);
    return looping;
}

uint32_t Buffer::playCursor() const
{
    std::lock_guard<std::mutex> guard(stateMutex);
    return static_cast<uint32_t>(position >> fractionBits) * fmt.blockAlign();
}

bool Buffer::setPlayCursor(uint32_t byteOffset)
{
    if (byteOffset >= size())
    {
        return false;
    }
    std::lock_guard<std::mutex> guard(stateMutex);
    // Rounds down to a whole frame: byte 7 of 4-byte frames becomes frame 1, and playCursor() then
    // says 4.
    position = static_cast<uint64_t>(byteOffset / fmt.blockAlign()) << fractionBits;
    return true;
}

bool Buffer::setVolume(int32_t hundredthsOfDecibel)
{
    if (hundredthsOfDecibel < minVolume || hundredthsOfDecibel > maxVolume)
    {
        return false;
    }
    std::lock_guard<std::mutex> guard(stateMutex);
    vol = hundredthsOfDecibel;
    return true;
}

int32_t Buffer::volume() const
{
    std::lock_guard<std::mutex> guard(stateMutex);
    return vol;
}

bool Buffer::setFrequency(uint32_t framesPerSecond)
{
    // Tested before the range, since 0 lies below minFrequency.
    if (framesPerSecond == 0)
    {
        framesPerSecond = static_cast<uint32_t>(fmt.samplesPerSecond);
    }
    else if (framesPerSecond < minFrequency || framesPerSecond > maxFrequency)
    {
        return false;
    }
    std::lock_guard<std::mutex> guard(stateMutex);
    freq = framesPerSecond;
    return true;
}

uint32_t Buffer::frequency() const
{
    std::lock_guard<std::mutex> guard(stateMutex);
    return freq;
}

float Buffer::sampleAt(uint32_t frame, int channel) const
{
    const uint8_t* at = data.data() + static_cast<size_t>(frame) * fmt.blockAlign();
    // Mono data ignores channel, so both outputs get the same sample.
    if (fmt.channels == 2)
    {
        at += channel * (fmt.bitsPerSample / 8);
    }
    if (fmt.bitsPerSample == 8)
    {
        // Scales to the 16-bit range: 0 gives -32768, 128 gives 0 and 255 gives 32512.
        return static_cast<float>((static_cast<int>(*at) - 128) * 256);
    }
    int16_t value;
    std::memcpy(&value, at, sizeof value);
    return static_cast<float>(value);
}

void Buffer::mixInto(float* accumulator, size_t frames, int outputRate)
{
    std::lock_guard<std::mutex> dataGuard(dataMutex);
    std::lock_guard<std::mutex> stateGuard(stateMutex);
    if (!playing)
    {
        return;
    }
    const float gain = gainOf(vol);
    // Source frames per output frame: 22050 played into 44100 advances by half a frame. outputRate
    // must not be 0.
    const uint64_t step = (static_cast<uint64_t>(freq) << fractionBits) / static_cast<uint64_t>(outputRate);
    const uint64_t end = static_cast<uint64_t>(frameCount) << fractionBits;
    for (size_t i = 0; i < frames; ++i)
    {
        // Stays below frameCount, because setPlayCursor() refuses larger offsets and the end check
        // below wraps or stops.
        uint32_t frame = static_cast<uint32_t>(position >> fractionBits);
        uint32_t next = frame + 1;
        if (next >= frameCount)
        {
            next = looping ? 0 : frame; // a sound played once holds its last sample rather than wrapping
        }
        float fraction = static_cast<float>(position & (oneFrame - 1)) / static_cast<float>(oneFrame);
        for (int channel = 0; channel < 2; ++channel)
        {
            float a = sampleAt(frame, channel);
            // On an exact frame the sample is used as it is, so equal rates need no interpolation.
            float value = fraction == 0.0f ? a : a + (sampleAt(next, channel) - a) * fraction;
            accumulator[i * 2 + channel] += value * gain;
        }
        position += step;
        if (position >= end)
        {
            // Rewinds, unlike stop(), so the next play() starts from the beginning.
            if (!looping)
            {
                playing = false;
                position = 0;
                return;
            }
            // A remainder, as one step may pass a short loop several times: with 2 frames, 6.5
            // becomes 0.5.
            position %= end;
        }
    }
}
} // namespace host::sound

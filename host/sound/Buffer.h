// A secondary sound buffer: PCM memory the mixer plays once or looping, with its own cursor, volume and rate.
#pragma once

#include "host/sound/Format.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace host::sound
{
class Mixer;

// A lock may straddle the end of the buffer: the first region runs to the end, the second from offset 0.
struct LockedRegions
{
    void* first = nullptr;
    uint32_t firstBytes = 0;
    void* second = nullptr;
    uint32_t secondBytes = 0;
};

class Buffer
{
public:
    static constexpr int32_t minVolume = -10000; // hundredths of a decibel; this is silence
    static constexpr int32_t maxVolume = 0;
    static constexpr uint32_t minFrequency = 100;
    static constexpr uint32_t maxFrequency = 200000;

    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    const Format& format() const;
    uint32_t size() const;

    // Gives write access to bytes starting at offset, wrapping past the end. One lock at a time; the mixer
    // waits for unlock() before it reads this buffer again. False when the range is invalid.
    bool lock(uint32_t offset, uint32_t bytes, LockedRegions& regions);
    void unlock();

    void play(bool looping);
    // Stops where it is: the next play continues from the same cursor.
    void stop();
    bool isPlaying() const;
    bool isLooping() const;

    // Byte offset of the next frame to be mixed.
    uint32_t playCursor() const;
    bool setPlayCursor(uint32_t byteOffset);

    bool setVolume(int32_t hundredthsOfDecibel);
    int32_t volume() const;
    // Frames per second the buffer is played at; 0 returns to the format's own rate.
    bool setFrequency(uint32_t framesPerSecond);
    uint32_t frequency() const;

private:
    friend class Device;
    friend class Mixer;
    Buffer(Mixer& mixer, const Format& format, uint32_t bytes, const std::atomic<bool>& lockFault);
    float sampleAt(uint32_t frame, int channel) const;
    void mixInto(float* accumulator, size_t frames, int outputRate);

    Mixer& mixer;
    const Format fmt;
    const uint32_t frameCount;
    const std::atomic<bool>& lockFault;
    std::vector<uint8_t> data;

    std::mutex dataMutex; // held from lock() to unlock() and while mixing
    std::atomic<bool> locked{false};

    mutable std::mutex stateMutex; // guards the fields below
    bool playing = false;
    bool looping = false;
    uint64_t position = 0; // in frames, 32.32 fixed point
    int32_t vol = 0;
    uint32_t freq;
};
} // namespace host::sound

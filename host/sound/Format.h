// PCM sample layout of a sound buffer: channels, frames per second and sample width.
#pragma once

#include <cstdint>

namespace host::sound
{
struct Format
{
    int channels = 2;
    int samplesPerSecond = 44100;
    int bitsPerSample = 16;

    // Bytes of one frame (one sample of every channel).
    uint32_t blockAlign() const { return static_cast<uint32_t>(channels * bitsPerSample / 8); }
    // Mono or stereo, unsigned 8-bit or signed 16-bit, a rate the mixer can step through.
    bool isValid() const;
};
} // namespace host::sound

// Software mixer: sums every playing buffer, resampled and scaled, into interleaved stereo 16-bit frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace host::sound
{
class Buffer;

class Mixer
{
public:
    explicit Mixer(int outputRate);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int outputRate() const;
    // Writes frames × 2 samples (left, right), clipped to the 16-bit range.
    void mix(int16_t* out, size_t frames);

private:
    friend class Buffer;
    void attach(Buffer* buffer);
    void detach(Buffer* buffer);

    int rate;
    std::mutex mutex; // guards the list; held while mixing, so a buffer never goes away mid-mix
    std::vector<Buffer*> buffers;
    std::vector<float> accumulator;
};
} // namespace host::sound

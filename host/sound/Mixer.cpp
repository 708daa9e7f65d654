// Software mixer: accumulates in float, then clips once to 16 bits.
#include "host/sound/Mixer.h"

#include "host/sound/Buffer.h"

#include <algorithm>
#include <cmath>

namespace host::sound
{
// Sums the attached buffers into a float accumulator, then rounds and clips into the caller's
// samples; one mutex covers mix(), attach() and detach().
Mixer::Mixer(int outputRate) : rate(outputRate) {}

int Mixer::outputRate() const
{
    return rate;
}

void Mixer::mix(int16_t* out, size_t frames)
{
    std::lock_guard<std::mutex> guard(mutex);
    accumulator.assign(frames * 2, 0.0f);
    for (Buffer* buffer : buffers)
    {
        buffer->mixInto(accumulator.data(), frames, rate);
    }
    for (size_t i = 0; i < frames * 2; ++i)
    {
        float value = std::nearbyint(accumulator[i]);
        // Clipping waits for the whole sum: 30000 + 10000 - 10000 gives 30000, where clipping at
        // each step would give 22767.
        out[i] = static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
    }
}

void Mixer::attach(Buffer* buffer)
{
    std::lock_guard<std::mutex> guard(mutex);
    buffers.push_back(buffer);
}

void Mixer::detach(Buffer* buffer)
{
    std::lock_guard<std::mutex> guard(mutex);
    buffers.erase(std::remove(buffers.begin(), buffers.end(), buffer), buffers.end());
}
} // namespace host::sound

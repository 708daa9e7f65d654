// A device on a manual output, and helpers to fill buffers with known signals.
#pragma once

#include "host/sound/Buffer.h"
#include "host/sound/Device.h"
#include "host/sound/ManualOutput.h"

#include <cstring>
#include <memory>
#include <vector>

namespace soundtest
{
struct TestDevice
{
    explicit TestDevice(int rate = 44100)
    {
        auto manual = std::make_unique<host::sound::ManualOutput>(rate);
        output = manual.get();
        device = host::sound::Device::open(std::move(manual));
    }
    std::unique_ptr<host::sound::Buffer> buffer(int channels, int rate, const std::vector<int16_t>& samples)
    {
        host::sound::Format format{channels, rate, 16};
        auto made = device->createBuffer(format, static_cast<uint32_t>(samples.size() * 2));
        host::sound::LockedRegions regions;
        if (made && made->lock(0, made->size(), regions))
        {
            std::memcpy(regions.first, samples.data(), regions.firstBytes);
            made->unlock();
        }
        return made;
    }

    host::sound::ManualOutput* output = nullptr;
    std::unique_ptr<host::sound::Device> device;
};

// Mono ramp 1, 2, 3, ... n (times a step so it spans the range without clipping).
inline std::vector<int16_t> ramp(int n, int step = 1)
{
    std::vector<int16_t> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        samples[static_cast<size_t>(i)] = static_cast<int16_t>((i + 1) * step);
    }
    return samples;
}

// Left channel of interleaved stereo frames.
inline std::vector<int16_t> left(const std::vector<int16_t>& frames)
{
    std::vector<int16_t> out;
    for (size_t i = 0; i < frames.size(); i += 2)
    {
        out.push_back(frames[i]);
    }
    return out;
}
} // namespace soundtest

// Fixtures for the audio tests: generated WAV and Ogg files, a captured log, a manager on the manual output.
#pragma once

#include "audio/AudioManager.h"
#include "audio/DirectSound_AudioManager.h"
#include "audio/vox.h"
#include "base/hmutex.h"
#include "host/sound/Device.h"
#include "host/sound/ManualOutput.h"
#include "tests/base/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace voxtest
{
using Bytes = std::vector<unsigned char>;

// One RIFF chunk, with its pad byte when the payload is odd.
Bytes chunk(const std::string& id, const Bytes& payload);
// The 16-byte PCM format payload.
Bytes pcmFormat(int channels, int rate, int bits);
Bytes riff(const std::vector<Bytes>& chunks);
Bytes samplesToBytes(const std::vector<int16_t>& samples);
// A plain 16-bit PCM WAV file.
Bytes wav(int channels, int rate, const std::vector<int16_t>& samples);
// Interleaved samples 0, 1, 2, ... wrapping at 32768 (exact through every stage that does not resample).
std::vector<int16_t> ramp(int count, int start = 0);
// A Vorbis file of a sine tone; its sample count is exact.
Bytes ogg(int channels, int rate, int frames, float frequency = 440.0f);
// The same tone with one packet per page, the last page claiming that the stream ends at sample claim (the
// length a reader is told, whatever really decodes).
Bytes oggClaiming(int channels, int rate, int frames, int64_t claim);

// The texts of the log lines (without their tags) written while it exists, over the tests' shared capture.
class LogCapture
{
public:
    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const;

private:
    tarn::test::LogCapture capture;
};

// A folder under the temporary folder that resources are resolved against while the test runs.
class VoxTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const;
    void write(const std::string& name, const Bytes& bytes) const;
    void remove(const std::string& name) const;

    // A DirectSound manager on a manual output, not initialised: the test drives its updates.
    vox::DirectSound_AudioManager* directSound(int outputRate = 44100);
    // One update step under the manager's mutex, as the update thread runs it.
    void step(float timeDelta = 0.01f);
    // Pulls frames from the output, stepping the manager every 441 frames (10 ms at 44.1 kHz).
    std::vector<int16_t> play(size_t frames, bool update = true);

    std::string folder;
    std::string previousWorkingDirectory;
    host::sound::ManualOutput* output = nullptr;
    host::sound::Device* device = nullptr;
    host::sound::Device::Opener previousOpener;
    LogCapture* log = nullptr;
    int outputRate = 44100;
};
} // namespace voxtest

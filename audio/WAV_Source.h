// vox::WAV_Source: integer PCM from RIFF WAVE files, parsed by the library itself.
#pragma once

#include "audio/Source.h"

#include <cstdint>

namespace vox
{
class WAV_Source : public Source
{
public:
    WAV_Source(const stratum::String& filename, int sourceMode, int bufferMode);
    ~WAV_Source() override;

    bool open() override;
    void close() override;
    void rewind() override;
    bool load(stratum::Stream& output) override;
    int loadChunk(stratum::Stream& output, int count) override;

protected:
    // Puts the file at the first sample; remembers where the samples end.
    bool seekToData();

    int64_t dataEnd = 0;
};
} // namespace vox

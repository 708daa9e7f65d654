// vox::FLAC_Source: FLAC files are recognised and opened, but not decoded: they play as silence of length 0.
#pragma once

#include "audio/Source.h"

namespace vox
{
class FLAC_Source : public Source
{
public:
    FLAC_Source(const stratum::String& filename, int sourceMode, int bufferMode);
    ~FLAC_Source() override;

    bool open() override;
    void close() override;
    bool load(stratum::Stream& output) override;
    int loadChunk(stratum::Stream& output, int count) override;
};
} // namespace vox

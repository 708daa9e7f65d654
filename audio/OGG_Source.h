// vox::OGG_Source: Ogg Vorbis decoded through vorbisfile over the source's own stream.
#pragma once

#include "audio/Source.h"

#include <cstdint>
#include <memory>

namespace vox
{
class OGG_Source : public Source
{
public:
    OGG_Source(const stratum::String& filename, int sourceMode, int bufferMode);
    ~OGG_Source() override;

    bool open() override;
    void close() override;
    void rewind() override;
    bool load(stratum::Stream& output) override;
    int loadChunk(stratum::Stream& output, int count) override;

    // Bytes of 16-bit PCM for so many samples per channel; 64-bit so long files do not overflow, and
    // INT64_MAX for a claim that does not fit even there.
    static int64_t decodedSize(int64_t samples, int channels);
    // The most samples per channel one byte of a file can decode to.
    static constexpr int64_t kMaxSamplesPerFileByte = 4096;

protected:
    struct Decoder;
    // Decodes into memory until count bytes are written or the data ends; returns the bytes written.
    int decode(unsigned char* target, int count);

    std::unique_ptr<Decoder> decoder;
};
} // namespace vox

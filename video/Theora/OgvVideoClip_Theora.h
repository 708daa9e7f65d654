// OgvVideoClip_Theora: a clip that demultiplexes an Ogg file and decodes its Theora video stream.
#pragma once

#include "video/OgvVideoClip.h"

#include <cstdint>

class OgvVideoClip_Theora : public OgvVideoClip
{
public:
    OgvVideoClip_Theora(std::unique_ptr<OgvDataSource> source, int outputMode, int numPrecachedFrames,
                        bool usePower2Stride);
    ~OgvVideoClip_Theora() override;

    // Throws _OgvGenericException for input without a usable Theora stream (missing, broken or cut-off headers,
    // a size of 0 or beyond the frame limits, a frame rate outside minFps ... maxFps, a reserved pixel format),
    // before anything is allocated for the pictures.
    void load() override;
    bool readData() override;
    void rewind() override;
    stratum::String getDecoderName() override;
    bool decodeNextFrame() override;
    void doSeek() override;
    // Bisection over the byte positions for a page shortly before targetFrame. With returnKeyFrame, the key
    // frame number the last seen granule refers to; otherwise the source is left positioned and -1 returned.
    int64_t seekPage(int64_t targetFrame, bool returnKeyFrame);

private:
    struct State;

    // One block of the source into the demultiplexer; the number of bytes read.
    int readBlock();
    void readHeaders();
    void findDuration();
    // Refuses geometry, rate and pixel format outside the limits; the ring length that fits the byte budget.
    int checkHeader();
    void resetDecoder();
    // The granule position that makes the next decoded frame frame 0.
    int64_t startGranule() const;

    std::unique_ptr<State> state;
};

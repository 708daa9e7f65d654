// OgvVideoFrame: one buffer of a clip's frame ring, holding a converted picture and its display time.
#pragma once

#include "video/OgvOutputMode.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class OgvVideoClip;

class OgvVideoFrame
{
public:
    // Allocates bytes per pixel × the clip's stride × height bytes; only the pad bytes that the conversion never
    // writes are set (to 0xFF), so the pages are committed as frames are decoded into them. A failed allocation
    // leaves the buffer null (the queue then drops the frame).
    explicit OgvVideoFrame(OgvVideoClip* parent);
    virtual ~OgvVideoFrame();
    OgvVideoFrame(const OgvVideoFrame&) = delete;
    OgvVideoFrame& operator=(const OgvVideoFrame&) = delete;

    // Converts the planes into the buffer in the clip's output mode (width halved for alpha clips) and marks
    // the frame ready under the queue's lock.
    virtual void decode(const OgvConversionParams& planes);

    unsigned char* getBuffer() { return buffer.get(); }
    size_t getBufferSize() const { return bufferSize; }
    int getBytesPerPixel() const { return bytesPerPixel; }
    // Every byte frame buffers have asked for in this process, allocated or not; for tests and measurements.
    static int64_t getBytesAsked() { return bytesAsked.load(); }

    OgvVideoClip* parent;
    int frameNumber = 0;
    // The start of the frame within the current pass through the video, in seconds.
    float timeToDisplay = 0.0f;
    // Guarded by the frame queue's mutex.
    bool ready = false;
    bool inUse = false;
    // The clip's decoder pass in which the frame was decoded.
    int iteration = 0;

private:
    static std::atomic<int64_t> bytesAsked;

    std::unique_ptr<unsigned char[]> buffer;
    size_t bufferSize = 0;
    int bytesPerPixel;
};

/*
 * Allocates a frame's pixel buffer once, in the constructor, and later fills it in place from
 * decoded planes. The conversion runs before the queue's lock is taken, and the lock covers only
 * the setting of ready, so a reader that checks the flag under that lock finds a finished picture.
 */
#include "video/OgvVideoFrame.h"

#include "video/OgvFrameQueue.h"
#include "video/OgvVideoClip.h"

#include <new>

std::atomic<int64_t> OgvVideoFrame::bytesAsked{0};

OgvVideoFrame::OgvVideoFrame(OgvVideoClip* parent)
    : parent(parent), bytesPerPixel(ogvBytesPerPixel(parent->getOutputMode()))
{
    // The clip's geometry is capped, so the product cannot overflow size_t.
    size_t size = static_cast<size_t>(bytesPerPixel) * static_cast<size_t>(parent->getStride()) *
                  static_cast<size_t>(parent->getHeight());
    if (size == 0)
    {
        return;
    }
    bytesAsked.fetch_add(static_cast<int64_t>(size));
    buffer.reset(new (std::nothrow) unsigned char[size]);
    if (buffer == nullptr)
    {
        return;
    }
    bufferSize = size;
    int pad = ogvPadOffset(parent->getOutputMode());
    if (pad >= 0)
    {
        // With 4 bytes per pixel and a pad offset of 3, this sets bytes 3, 7, 11 and so on.
        for (size_t i = static_cast<size_t>(pad); i < size; i += static_cast<size_t>(bytesPerPixel))
        {
            buffer[i] = 0xFF;
        }
    }
}

OgvVideoFrame::~OgvVideoFrame() = default;

void OgvVideoFrame::decode(const OgvConversionParams& planes)
{
    OgvConversionParams params = planes;
    params.output = buffer.get();
    params.outputWidth = parent->getWidth();
    params.outputHeight = parent->getHeight();
    // A frame without a buffer skips the conversion but is still marked ready below.
    if (params.output != nullptr)
    {
        ogvConvertFrame(parent->getOutputMode(), params);
    }
    OgvFrameQueue* queue = parent->getFrameQueue();
    stratum::Mutex::ScopeLock lock(&queue->getMutex());
    ready = true;
}

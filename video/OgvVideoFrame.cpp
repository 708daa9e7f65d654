#include "video/OgvVideoFrame.h"

#include "video/OgvFrameQueue.h"
#include "video/OgvVideoClip.h"

#include <cstring>
#include <new>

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
    buffer.reset(new (std::nothrow) unsigned char[size]);
    if (buffer != nullptr)
    {
        std::memset(buffer.get(), 0xFF, size);
        bufferSize = size;
    }
}

OgvVideoFrame::~OgvVideoFrame() = default;

void OgvVideoFrame::decode(const OgvConversionParams& planes)
{
    OgvConversionParams params = planes;
    params.output = buffer.get();
    params.outputWidth = parent->getWidth();
    params.outputHeight = parent->getHeight();
    if (params.output != nullptr)
    {
        ogvConvertFrame(parent->getOutputMode(), params);
    }
    OgvFrameQueue* queue = parent->getFrameQueue();
    stratum::Mutex::ScopeLock lock(&queue->getMutex());
    ready = true;
}

/*
 * Keeps pictures in a list used as a ring: requestEmptyFrame hands out a free slot, the front is
 * read once its ready flag is set, and a pop frees it and moves it to the back. The flags inUse
 * and ready carry a slot's state, and the mutex guards them together with the list order.
 */
#include "video/OgvFrameQueue.h"

#include "video/OgvLog.h"
#include "video/OgvVideoFrame.h"

OgvFrameQueue::OgvFrameQueue(OgvVideoClip* parent) : parent(parent), mutex("OgvFrameQueue")
{
}

OgvFrameQueue::~OgvFrameQueue() = default;

void OgvFrameQueue::setSize(int n)
{
    stratum::Mutex::ScopeLock lock(&mutex);
    // Destroys the old frames, so no frame pointer handed out earlier may be used after this.
    frames.clear();
    size = 0;
    for (int i = 0; i < n; ++i)
    {
        auto frame = std::make_unique<OgvVideoFrame>(parent);
        if (frame->getBuffer() == nullptr)
        {
            ogvLogMessage("OgvFrameQueue: unable to create " + stratum::String(n) + " frames, out of memory. Created " +
                          stratum::String(size) + " frames.");
            break;
        }
        frames.push_back(std::move(frame));
        ++size;
    }
}

int OgvFrameQueue::getSize()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return size;
}

void OgvFrameQueue::clear()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    for (auto& frame : frames)
    {
        frame->ready = false;
        frame->inUse = false;
    }
}

void OgvFrameQueue::pop()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    popUnlocked(1);
}

void OgvFrameQueue::popUnlocked(int n)
{
    for (int i = 0; i < n && !frames.empty(); ++i)
    {
        OgvVideoFrame* frame = frames.front().get();
        frame->ready = false;
        frame->inUse = false;
        // Relinks the node without touching the frame object, so pointers to it stay valid. With
        // four frames, n = 6 frees them all and leaves the third in front.
        frames.splice(frames.end(), frames, frames.begin());
    }
}

OgvVideoFrame* OgvFrameQueue::requestEmptyFrame()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    for (auto& frame : frames)
    {
        if (!frame->inUse)
        {
            frame->inUse = true;
            frame->ready = false;
            return frame.get();
        }
    }
    return nullptr;
}

int OgvFrameQueue::getReadyCount()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return getReadyCountUnlocked();
}

int OgvFrameQueue::getReadyCountUnlocked()
{
    int count = 0;
    for (auto& frame : frames)
    {
        count += frame->ready ? 1 : 0;
    }
    return count;
}

OgvVideoFrame* OgvFrameQueue::getFirstAvailableFrame()
{
    // A ready frame behind an unready front is not returned, which keeps the ring order.
    OgvVideoFrame* frame = front();
    return frame != nullptr && frame->ready ? frame : nullptr;
}

OgvVideoFrame* OgvFrameQueue::front()
{
    return frames.empty() ? nullptr : frames.front().get();
}

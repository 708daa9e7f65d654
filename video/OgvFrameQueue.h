// OgvFrameQueue: a clip's fixed ring of frame buffers, filled by the decoder and emptied by the main thread.
#pragma once

#include "base/hmutex.h"

#include <list>
#include <memory>

class OgvVideoClip;
class OgvVideoFrame;

class OgvFrameQueue
{
public:
    explicit OgvFrameQueue(OgvVideoClip* parent);
    ~OgvFrameQueue();
    OgvFrameQueue(const OgvFrameQueue&) = delete;
    OgvFrameQueue& operator=(const OgvFrameQueue&) = delete;

    // Replaces every frame with n new ones; frames whose buffer cannot be allocated end the creation (logged),
    // and the size is the number made.
    void setSize(int n);
    int getSize();
    // Every slot free again.
    void clear();
    // The front frame, free again, to the back; pop takes the lock, popUnlocked expects it held.
    void pop();
    void popUnlocked(int n);
    // The first free slot in ring order, now in use and not ready; null when all are taken.
    OgvVideoFrame* requestEmptyFrame();
    int getReadyCount();
    // The caller holds the lock.
    int getReadyCountUnlocked();
    // The front frame when it is ready, else null; the caller holds the lock.
    OgvVideoFrame* getFirstAvailableFrame();
    // The front frame whatever its state (null for an empty queue); the caller holds the lock.
    OgvVideoFrame* front();
    // The frames front first; the caller holds the lock.
    const std::list<std::unique_ptr<OgvVideoFrame>>& getFrames() const { return frames; }

    stratum::Mutex& getMutex() { return mutex; }

private:
    std::list<std::unique_ptr<OgvVideoFrame>> frames;
    int size = 0;
    OgvVideoClip* parent;
    stratum::Mutex mutex;
};

#include "video/OgvVideoClip.h"

#include "host/sys/Clock.h"
#include "video/OgvDataSource.h"
#include "video/OgvException.h"
#include "video/OgvFrameQueue.h"
#include "video/OgvOutputMode.h"
#include "video/OgvTimer.h"
#include "video/OgvVideoFrame.h"
#include "video/OgvVideoManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

OgvVideoClip::OgvVideoClip(std::unique_ptr<OgvDataSource> source, int outputMode, int numPrecachedFrames,
                           bool usePower2Stride)
    : dataSource(std::move(source)), defaultTimer(std::make_unique<OgvTimer>()), timer(defaultTimer.get()),
      numPrecachedFrames(numPrecachedFrames), usePower2Stride(usePower2Stride), outputMode(outputMode),
      threadAccessMutex("OgvVideoClip")
{
    name = dataSource != nullptr ? dataSource->getName() : stratum::String();
    if (ogvBytesPerPixel(outputMode) == 0)
    {
        OGV_THROW(outputMode == TH_UNDEFINED ? "Invalid output mode: TH_UNDEFINED for video: " + name
                                             : "Invalid output mode: " + stratum::String(outputMode) +
                                                   " for video: " + name);
    }
    useAlpha = ogvHasAlpha(outputMode);
}

OgvVideoClip::~OgvVideoClip()
{
    // A worker still decoding finishes first.
    threadAccessMutex.lock();
    threadAccessMutex.unlock();
}

void OgvVideoClip::setTimer(OgvTimer* timer)
{
    this->timer = timer != nullptr ? timer : defaultTimer.get();
}

void OgvVideoClip::setFrameLimits(int maxSide, int64_t maxRingBytes)
{
    this->maxSide = maxSide;
    this->maxRingBytes = maxRingBytes;
}

void OgvVideoClip::setAutoRestart(bool value)
{
    autoRestart.store(value);
    if (value)
    {
        endOfFile.store(false);
        signalWork();
    }
}

void OgvVideoClip::signalWork()
{
    if (OgvVideoManager* manager = workSignal.load())
    {
        manager->wakeWorkers();
    }
}

float OgvVideoClip::frameTime(const OgvVideoFrame* frame) const
{
    float length = duration.load();
    return (length > 0.0f ? frame->iteration * length : 0.0f) + frame->timeToDisplay;
}

void OgvVideoClip::update(float timeDelta)
{
    OgvTimer* clock = getTimer();
    // A pending seek holds the clock until the worker has found the frame.
    if (clock->isPaused() || seekFrame.load() != -1)
    {
        clock->update(0.0f);
        return;
    }
    float t = clock->getTime();
    float s = clock->getSpeed();
    float next = s * timeDelta + t;
    float length = duration.load();
    // A clip whose length is not known yet runs on; the decoder learns the length at the end of the data.
    if (length <= 0.0f || next < length)
    {
        clock->update(timeDelta);
        return;
    }
    if (autoRestart.load() && restarted.load())
    {
        // The clock takes the step first: one that follows a time of its own (the sound's) lands where that time
        // is, which may differ from the step's.
        clock->update(timeDelta);
        const float reached = clock->getTime();
        if (reached < length)
        {
            return;
        }
        // Whole periods at once: subtracting one period a pass never ends when the period is tiny beside the
        // step, or below the step's float precision.
        double over = static_cast<double>(reached);
        double periods = std::isfinite(over) ? std::floor(over / length) : 1.0;
        double rest = std::isfinite(over) ? over - periods * length : 0.0;
        if (!(rest >= 0.0 && rest < length))
        {
            rest = 0.0;
        }
        int passes = playbackIteration.load();
        double total = static_cast<double>(passes) + std::max(periods, 1.0);
        playbackIteration.store(total < INT_MAX ? static_cast<int>(total) : INT_MAX);
        clock->wrap(static_cast<float>(rest), std::isfinite(over) ? over - rest : 0.0);
    }
    else if (t != length)
    {
        // Land exactly on the end; a step that cannot be scaled back (speed 0, or not finite) sets the end.
        float step = (length - t) / s;
        if (s != 0.0f && std::isfinite(step) && std::isfinite(s))
        {
            clock->update(step);
        }
        else
        {
            clock->seek(length);
        }
    }
}

int OgvVideoClip::discardOutdatedFrames(float time)
{
    int ready = frameQueue->getReadyCountUnlocked();
    if (ready <= 1)
    {
        return 0;
    }
    int count = 0;
    for (const auto& frame : frameQueue->getFrames())
    {
        if (!frame->ready || !(time > frameTime(frame.get()) + frameDuration))
        {
            break;
        }
        ++count;
        if (--ready == 1)
        {
            break;
        }
    }
    if (count > 0)
    {
        frameQueue->popUnlocked(count);
        signalWork();
    }
    return count;
}

float OgvVideoClip::playbackTime()
{
    float length = duration.load();
    return getTimer()->getTime() + (length > 0.0f ? playbackIteration.load() * length : 0.0f);
}

bool OgvVideoClip::hasDueFrame()
{
    if (seekFrame.load() != -1)
    {
        return false;
    }
    stratum::Mutex::ScopeLock lock(&frameQueue->getMutex());
    // At the end of the data every frame still to come is in the queue.
    if (endOfFile.load())
    {
        return true;
    }
    float time = playbackTime();
    discardOutdatedFrames(time);
    const auto& frames = frameQueue->getFrames();
    auto next = frames.begin();
    if (next == frames.end() || !(*next)->ready)
    {
        return false;
    }
    if (time > frameTime(next->get()) + frameDuration)
    {
        return false;
    }
    // The frame after the due one too: once the last frame shows, the end of the data is known.
    ++next;
    return next == frames.end() || (*next)->ready;
}

bool OgvVideoClip::waitForDueFrame(float maxWaitSeconds)
{
    if (frameQueue == nullptr || getTimer()->isPaused())
    {
        return true;
    }
    // By the clock: a sleep of a millisecond lasts longer, so counting them waited half as long again.
    const double limit = maxWaitSeconds > 0.0f ? static_cast<double>(maxWaitSeconds) * 1000.0 : 0.0;
    const double start = host::sys::milliseconds();
    while (!hasDueFrame())
    {
        if (!(host::sys::milliseconds() - start < limit))
        {
            return false;
        }
        signalWork();
        host::sys::sleep(1);
    }
    return true;
}

OgvVideoFrame* OgvVideoClip::getNextFrame()
{
    if (seekFrame.load() != -1 || frameQueue == nullptr)
    {
        return nullptr;
    }
    stratum::Mutex::ScopeLock lock(&frameQueue->getMutex());
    float time = playbackTime();
    discardOutdatedFrames(time);
    OgvVideoFrame* frame = frameQueue->getFirstAvailableFrame();
    if (frame == nullptr)
    {
        return nullptr;
    }
    if (frameTime(frame) > time && firstFrameDisplayed)
    {
        return nullptr;
    }
    return frame;
}

void OgvVideoClip::popFrame()
{
    if (frameQueue == nullptr)
    {
        return;
    }
    if (!firstFrameDisplayed)
    {
        stratum::Mutex::ScopeLock lock(&frameQueue->getMutex());
        frameQueue->popUnlocked(1);
        firstFrameDisplayed = true;
    }
    else
    {
        frameQueue->pop();
    }
    signalWork();
}

bool OgvVideoClip::isDone()
{
    if (!endOfFile.load())
    {
        return false;
    }
    if (frameQueue == nullptr)
    {
        return true;
    }
    stratum::Mutex::ScopeLock lock(&frameQueue->getMutex());
    OgvVideoFrame* frame = frameQueue->getFirstAvailableFrame();
    float length = duration.load();
    return frame == nullptr || (length >= 0.0f && frame->timeToDisplay >= length);
}

void OgvVideoClip::seek(float time)
{
    double target = std::floor(static_cast<double>(fps) * time);
    int frames = numFrames.load();
    // NaN and negative times go to the start; an unknown frame count sets no upper bound.
    if (!(target > 0.0))
    {
        target = 0.0;
    }
    if (frames >= 0 && target > frames)
    {
        target = frames;
    }
    if (target > 2147483647.0)
    {
        target = 2147483647.0;
    }
    firstFrameDisplayed = false;
    endOfFile.store(false);
    // The clock is the main thread's: it moves here, and holds (update) until the worker has done the seek.
    getTimer()->seek(static_cast<float>(target) / fps);
    seekFrame.store(static_cast<int>(target));
    signalWork();
}

void OgvVideoClip::stop()
{
    getTimer()->pause();
    if (frameQueue != nullptr)
    {
        frameQueue->clear();
    }
    firstFrameDisplayed = false;
    iteration.store(0);
    playbackIteration.store(0);
    endOfFile.store(false);
    getTimer()->seek(0.0f);
    seekFrame.store(0);
    signalWork();
}

float OgvVideoClip::waitForCache(float desiredFactor, float maxWaitSeconds)
{
    int size = frameQueue != nullptr ? frameQueue->getSize() : 0;
    if (size == 0)
    {
        return 0.0f;
    }
    waitingForCache.store(true);
    signalWork();
    bool paused = getTimer()->isPaused();
    if (!paused)
    {
        getTimer()->pause();
    }
    int target = static_cast<int>(std::ceil(size * desiredFactor));
    // Whole milliseconds: a float sum stops growing long before a large limit. Not a number waits not at all.
    constexpr float longest = static_cast<float>(std::numeric_limits<int>::max() / 2);
    const int limit = maxWaitSeconds > 0.0f ? static_cast<int>(std::min(maxWaitSeconds * 1000.0f, longest)) : 0;
    constexpr int step = 10;
    int ready = 0;
    int waited = 0;
    while (true)
    {
        const bool seeking = seekFrame.load() != -1;
        ready = seeking ? 0 : frameQueue->getReadyCount();
        // At the end of the data every frame the clip still has is in the queue: a clip shorter than the target,
        // or one whose frames do not decode, has nothing more to wait for.
        if (ready >= target || (!seeking && endOfFile.load()))
        {
            break;
        }
        if (waited >= limit)
        {
            break;
        }
        host::sys::sleep(step);
        waited += step;
    }
    if (!paused)
    {
        getTimer()->play();
    }
    waitingForCache.store(false);
    return static_cast<float>(ready) / static_cast<float>(size);
}

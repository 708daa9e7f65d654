/*
 * Shares a pool of decoding threads among the clips it owns. A worker notes the wake count, calls
 * requestWork, and sleeps in waitForWork until the count moves on if it got no clip or decoded
 * nothing. workMutex guards the clip list and the work log, while wakeMutex serves two signals:
 * new work, and a clip let go. A clip is loaded and given its first frame before it joins the
 * list, and is deleted only when no worker holds it.
 */
#include "video/OgvVideoManager.h"

#include "video/OgvDataSource.h"
#include "video/OgvException.h"
#include "video/OgvFrameQueue.h"
#include "video/OgvLog.h"
#include "video/OgvTimer.h"
#include "video/OgvVideoClip.h"
#include "video/OgvWorkerThread.h"
#include "video/Theora/OgvVideoClip_Theora.h"

#include <theora/codec.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <new>

std::atomic<OgvVideoManager*> OgvVideoManager::instance{nullptr};

OgvVideoManager::OgvVideoManager(int workerThreadCount)
    : workMutex("OgvVideoManager"), maxRingBytes(OgvVideoClip::defaultMaxRingBytes)
{
    // Checked before the instance is published, so a refused count leaves the static pointer as it
    // was.
    if (workerThreadCount < 1)
    {
        OGV_THROW("Unable to create OgvVideoManager, at least one worker thread is reqired");
    }
    instance.store(this);
    logMessage("Initializing Velqor (" + getVersionString() + ")\n  - libtheora version: " +
               stratum::String(th_version_string()) + "\n  - libvorbis version: " +
               stratum::String(vorbis_version_string()) + "\n------------------------------------");
    createWorkerThreads(workerThreadCount);
}

OgvVideoManager::~OgvVideoManager()
{
    // The workers go first, because one of them may still be decoding a clip that is deleted
    // below.
    destroyWorkerThreads();
    {
        stratum::Mutex::ScopeLock lock(&workMutex);
        clips.clear();
        workLog.clear();
        workLogSize = 0;
    }
    OgvVideoManager* self = this;
    // Cleared only if it still points to this manager; one created later that has replaced it
    // stays published.
    instance.compare_exchange_strong(self, nullptr);
}

void OgvVideoManager::createWorkerThreads(int count)
{
    for (int i = 0; i < count; ++i)
    {
        auto worker = std::make_unique<OgvWorkerThread>(this);
        worker->start();
        workerThreads.push_back(std::move(worker));
    }
}

void OgvVideoManager::destroyWorkerThreads()
{
    // Every worker is told first, so none waits for another's join.
    for (auto& worker : workerThreads)
    {
        worker->requestStop();
    }
    wakeWorkers();
    for (auto& worker : workerThreads)
    {
        worker->join();
    }
    workerThreads.clear();
}

void OgvVideoManager::wakeWorkers()
{
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        // Raised under the lock that waitForWork holds while it tests the count, so a signal
        // cannot fall between that test and the sleep.
        ++wakeCount;
    }
    wakeCondition.notify_all();
}

uint64_t OgvVideoManager::getWakeCount()
{
    std::lock_guard<std::mutex> lock(wakeMutex);
    return wakeCount;
}

void OgvVideoManager::waitForWork(uint64_t seen, const std::atomic<bool>& running)
{
    std::unique_lock<std::mutex> lock(wakeMutex);
    // If a signal came after the worker took seen, the condition already holds and the wait
    // returns at once.
    wakeCondition.wait(lock, [&] { return wakeCount != seen || !running.load(); });
}

void OgvVideoManager::notifyClipReleased()
{
    {
        // The empty locked scope matters. destroyVideoClip tests assignedWorker under this mutex,
        // so passing through it means the waiter either has yet to test, and will see null, or is
        // already asleep and gets the notification. Without it the wake-up could be lost and the
        // destroy would hang.
        std::lock_guard<std::mutex> lock(wakeMutex);
    }
    releasedCondition.notify_all();
}

void OgvVideoManager::setFrameLimits(int maxSide, int64_t maxRingBytes)
{
    this->maxSide.store(maxSide);
    this->maxRingBytes.store(maxRingBytes);
}

stratum::String OgvVideoManager::getVersionString() const
{
    return stratum::String("1") + "." + "1";
}

std::vector<stratum::String> OgvVideoManager::getSupportedDecoders() const
{
    return {"Theora"};
}

void OgvVideoManager::logMessage(const stratum::String& text)
{
    ogvLogMessage(text);
}

OgvVideoClip* OgvVideoManager::createVideoClip(const stratum::String& filename, int outputMode,
                                               int numPrecachedOverride, bool usePower2Stride)
{
    return createVideoClip(std::make_unique<OgvFileDataSource>(filename), outputMode, numPrecachedOverride,
                           usePower2Stride);
}

OgvVideoClip* OgvVideoManager::createVideoClip(std::unique_ptr<OgvDataSource> source, int outputMode,
                                               int numPrecachedOverride, bool usePower2Stride)
{
    int n = numPrecachedOverride != 0 ? numPrecachedOverride : defaultPrecachedFrames;
    stratum::String name = source->getName();
    logMessage("Creating video from data source: " + name + " [" + stratum::String(n) + " precached frames].");
    // A clip that fails here is released with its source before the exception goes on.
    auto clip = std::unique_ptr<OgvVideoClip_Theora>(
        new (std::nothrow) OgvVideoClip_Theora(std::move(source), outputMode, n, usePower2Stride));
    if (clip == nullptr)
    {
        logMessage("Failed creating video clip: " + name);
        return nullptr;
    }
    // Set before load, which checks the picture size and the ring's memory against these limits.
    clip->setFrameLimits(maxSide.load(), maxRingBytes.load());
    // No worker knows the clip yet: it is opened and decoded on this thread without the work lock.
    clip->load();
    clip->decodeNextFrame();
    return addVideoClip(std::move(clip));
}

OgvVideoClip* OgvVideoManager::addVideoClip(std::unique_ptr<OgvVideoClip> clip)
{
    OgvVideoClip* added = clip.get();
    // Connected before the clip enters the list, since a worker may take it as soon as the lock is
    // let go.
    added->setWorkSignal(this);
    {
        stratum::Mutex::ScopeLock lock(&workMutex);
        clips.push_back(std::move(clip));
    }
    wakeWorkers();
    return added;
}

std::vector<OgvVideoClip*> OgvVideoManager::getVideoClips()
{
    stratum::Mutex::ScopeLock lock(&workMutex);
    std::vector<OgvVideoClip*> result;
    for (auto& clip : clips)
    {
        result.push_back(clip.get());
    }
    return result;
}

void OgvVideoManager::destroyVideoClip(OgvVideoClip* clip)
{
    if (clip == nullptr)
    {
        return;
    }
    logMessage("Destroying video clip: " + clip->getName());
    stratum::Mutex::ScopeLock lock(&workMutex);
    bool waited = false;
    // Holding the work lock keeps the scheduler from handing the clip out again; the worker clears the field
    // after it has let go of the clip's own lock, so the clip is free to delete once the wait ends.
    if (clip->assignedWorker.load() != nullptr)
    {
        logMessage(" - Waiting for WorkerThread to finish decoding in order to destroy");
        waited = true;
        std::unique_lock<std::mutex> wait(wakeMutex);
        releasedCondition.wait(wait, [clip] { return clip->assignedWorker.load() == nullptr; });
    }
    if (waited)
    {
        logMessage(" - WorkerThread done, destroying...");
    }
    auto found = std::find_if(clips.begin(), clips.end(), [clip](const auto& c) { return c.get() == clip; });
    if (found == clips.end())
    {
        return;
    }
    // The log holds plain pointers that requestWork dereferences when it trims old entries, so the
    // clip's entries must go before the clip does.
    for (auto entry = workLog.begin(); entry != workLog.end();)
    {
        if (*entry == clip)
        {
            entry = workLog.erase(entry);
            --workLogSize;
        }
        else
        {
            ++entry;
        }
    }
    clips.erase(found);
    // Released before the signal, so that woken workers do not run straight into a held work lock.
    lock.release();
    wakeWorkers();
}

OgvVideoClip* OgvVideoManager::requestWork(OgvWorkerThread* caller)
{
    workRequests.fetch_add(1);
    stratum::Mutex::ScopeLock lock(&workMutex);
    struct Candidate
    {
        OgvVideoClip* clip;
        float buffered;
        float history;
    };
    std::vector<Candidate> candidates;
    // The first pass leaves out paused clips unless they wait for their cache. Only if that finds
    // nothing does the second pass let paused clips fill their queues.
    for (int pass = 0; pass < 2 && candidates.empty(); ++pass)
    {
        for (auto& owned : clips)
        {
            OgvVideoClip* clip = owned.get();
            OgvFrameQueue* queue = clip->getFrameQueue();
            if (clip->assignedWorker.load() != nullptr || queue == nullptr)
            {
                continue;
            }
            // A finished clip has nothing to decode until it seeks or loops again, which wakes the workers.
            if (clip->isEndOfFile() && clip->getSeekFrame() == -1)
            {
                continue;
            }
            if (pass == 0 && clip->getTimer()->isPaused() && !clip->waitingForCache.load())
            {
                continue;
            }
            int size = queue->getSize();
            // A pending seek will clear the queue, so its ready frames count as none and the clip
            // is taken even when the queue is full.
            int ready = clip->getSeekFrame() != -1 ? 0 : queue->getReadyCount();
            if (ready == size)
            {
                continue;
            }
            // A clip whose clock stands still (speed 0) is weighed as at normal speed: a zero rate would turn
            // every weight into NaN and stop all decoding.
            float rate = clip->getTimer()->getSpeed() * clip->getFps();
            if (!(rate > 0.0f) || !std::isfinite(rate))
            {
                rate = clip->getFps() > 0.0f ? clip->getFps() : 1.0f;
            }
            // ready / rate is the playing time in stock: 6 ready frames at 30 fps last 0.2 s at
            // normal speed and 0.1 s at double speed.
            candidates.push_back({clip, ready / rate, static_cast<float>(clip->assignedCount)});
        }
    }
    if (candidates.empty())
    {
        return nullptr;
    }
    float sumHistory = 0.0f;
    float maxBuffered = 0.0f;
    for (const Candidate& c : candidates)
    {
        sumHistory += c.history;
        maxBuffered = std::max(maxBuffered, c.buffered);
    }
    // With no history, or with nothing buffered, the sum or maximum is 0; 1 takes its place to
    // avoid 0 / 0 below.
    if (sumHistory == 0.0f)
    {
        sumHistory = 1.0f;
    }
    if (maxBuffered == 0.0f)
    {
        maxBuffered = 1.0f;
    }
    std::vector<float> weights;
    float total = 0.0f;
    for (const Candidate& c : candidates)
    {
        // Weights run from 1 for an empty queue down to 0.5 for the fullest. Stocks of 0 s and 0.2
        // s give 1 and 0.5, a total of 1.5, and so fair shares of 0.67 and 0.33.
        weights.push_back(1.0f - 0.5f * c.buffered / maxBuffered);
        total += weights.back();
    }
    OgvVideoClip* chosen = nullptr;
    float best = -1.0f;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        // Fair share minus the share already received. With shares 0.67 and 0.33 and 30 and 10
        // logged assignments, the scores are 0.67 - 0.75 = -0.08 and 0.33 - 0.25 = 0.08, so the
        // second clip is chosen despite its fuller queue. On a tie the earlier clip wins.
        float score = weights[i] / total - candidates[i].history / sumHistory;
        if (score > best)
        {
            best = score;
            chosen = candidates[i].clip;
        }
    }
    if (chosen == nullptr)
    {
        chosen = candidates.front().clip;
    }
    // Stored while the work lock is held, so no other worker can be given the same clip; the
    // worker clears it when its pass ends.
    chosen->assignedWorker.store(caller);
    if (clips.size() > 1)
    {
        workLog.push_front(chosen);
        ++workLogSize;
        ++chosen->assignedCount;
    }
    // The log keeps 50 entries for each clip beyond the first, so 100 for three clips. Dropping
    // the oldest entry lowers its clip's count, which keeps assignedCount equal to that clip's
    // entries in the log and lets old service be forgotten. With one clip left the limit is 0 and
    // the log empties.
    while (workLogSize > 50 * (static_cast<int>(clips.size()) - 1) && !workLog.empty())
    {
        --workLog.back()->assignedCount;
        workLog.pop_back();
        --workLogSize;
    }
    return chosen;
}

// OgvVideoManager: owns every clip and the pool of decoding threads, and decides which clip a free thread decodes.
#pragma once

#include "base/hmutex.h"
#include "base/hstring.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

class OgvDataSource;
class OgvVideoClip;
class OgvWorkerThread;

class OgvVideoManager
{
public:
    // Throws _OgvGenericException below one worker.
    explicit OgvVideoManager(int workerThreadCount);
    // Joins the workers, then deletes every clip.
    virtual ~OgvVideoManager();
    OgvVideoManager(const OgvVideoManager&) = delete;
    OgvVideoManager& operator=(const OgvVideoManager&) = delete;

    // The live manager, through which the workers reach it.
    static std::atomic<OgvVideoManager*> instance;

    // A Theora clip, loaded and holding its first frame; numPrecachedOverride 0 takes the default queue length.
    // A clip that fails to load is deleted and its exception passed on. The clip is opened and decoded without the
    // work lock, so the other clips' workers go on meanwhile; the lock is taken only to hand it to them.
    OgvVideoClip* createVideoClip(const stratum::String& filename, int outputMode, int numPrecachedOverride = 0,
                                  bool usePower2Stride = false);
    OgvVideoClip* createVideoClip(std::unique_ptr<OgvDataSource> source, int outputMode, int numPrecachedOverride = 0,
                                  bool usePower2Stride = false);
    // Takes over a loaded clip of any decoder.
    OgvVideoClip* addVideoClip(std::unique_ptr<OgvVideoClip> clip);
    // Waits for the clip's worker, then deletes the clip; null is ignored.
    void destroyVideoClip(OgvVideoClip* clip);
    // The scheduler: the clip a free worker decodes next, or null. A clip at the end of its data (not looping, no
    // seek pending) is not handed out.
    OgvVideoClip* requestWork(OgvWorkerThread* caller);

    // Idle workers wait for a signal: a frame taken, a clip created, seeking, looping again or destroyed.
    void wakeWorkers();
    // The number of signals so far; a worker takes it before it asks for work and waits for a newer one.
    uint64_t getWakeCount();
    // Returns once the count differs from seen or the caller's running flag is cleared.
    void waitForWork(uint64_t seen, const std::atomic<bool>& running);
    // A worker let go of a clip (its assignedWorker cleared); a destroy waiting for it goes on.
    void notifyClipReleased();

    void createWorkerThreads(int count);
    // Tells every worker to stop, then joins them.
    void destroyWorkerThreads();

    // The limits every clip created from now on loads under (OgvVideoClip::setFrameLimits).
    void setFrameLimits(int maxSide, int64_t maxRingBytes);

    stratum::String getVersionString() const;
    std::vector<stratum::String> getSupportedDecoders() const;
    void logMessage(const stratum::String& text);

    int getDefaultPrecachedFrames() const { return defaultPrecachedFrames; }
    void setDefaultPrecachedFrames(int n) { defaultPrecachedFrames = n; }
    int getWorkerThreadCount() const { return static_cast<int>(workerThreads.size()); }
    int getWorkLogSize() const { return workLogSize; }
    // How often workers asked for work: an idle worker does not ask until it is signalled.
    uint64_t getWorkRequestCount() const { return workRequests.load(); }
    // Copies of the live clips, taken under the work lock.
    std::vector<OgvVideoClip*> getVideoClips();

protected:
    std::vector<std::unique_ptr<OgvWorkerThread>> workerThreads;
    std::vector<std::unique_ptr<OgvVideoClip>> clips;
    // Assignments, newest first, so that a clip served more than its share waits for the others.
    std::list<OgvVideoClip*> workLog;
    int workLogSize = 0;
    int defaultPrecachedFrames = 8;
    stratum::Mutex workMutex;
    std::atomic<int> maxSide{16384};
    std::atomic<uint64_t> workRequests{0};
    std::atomic<int64_t> maxRingBytes;

    // The workers' waiting: a plain lock of its own, never held while anything else is taken.
    std::mutex wakeMutex;
    std::condition_variable wakeCondition;
    std::condition_variable releasedCondition;
    uint64_t wakeCount = 0;
};

// OgvVideoManager: owns every clip and the pool of decoding threads, and decides which clip a free thread decodes.
#pragma once

#include "base/hmutex.h"
#include "base/hstring.h"

#include <atomic>
#include <list>
#include <memory>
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
    // A clip that fails to load is deleted and its exception passed on.
    OgvVideoClip* createVideoClip(const stratum::String& filename, int outputMode, int numPrecachedOverride = 0,
                                  bool usePower2Stride = false);
    OgvVideoClip* createVideoClip(std::unique_ptr<OgvDataSource> source, int outputMode, int numPrecachedOverride = 0,
                                  bool usePower2Stride = false);
    // Takes over a loaded clip of any decoder.
    OgvVideoClip* addVideoClip(std::unique_ptr<OgvVideoClip> clip);
    // Waits for the clip's worker, then deletes the clip; null is ignored.
    void destroyVideoClip(OgvVideoClip* clip);
    // The scheduler: the clip a free worker decodes next, or null.
    OgvVideoClip* requestWork(OgvWorkerThread* caller);

    void createWorkerThreads(int count);
    void destroyWorkerThreads();

    stratum::String getVersionString() const;
    std::vector<stratum::String> getSupportedDecoders() const;
    void logMessage(const stratum::String& text);

    int getDefaultPrecachedFrames() const { return defaultPrecachedFrames; }
    void setDefaultPrecachedFrames(int n) { defaultPrecachedFrames = n; }
    int getWorkerThreadCount() const { return static_cast<int>(workerThreads.size()); }
    int getWorkLogSize() const { return workLogSize; }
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
};

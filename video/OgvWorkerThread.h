// OgvWorkerThread: a decoding thread that asks the video manager for a clip and decodes one frame of it at a time.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

class OgvVideoClip;
class OgvVideoManager;

class OgvWorkerThread
{
public:
    explicit OgvWorkerThread(OgvVideoManager* manager);
    // Joins a thread still running; threads are never ended forcibly.
    ~OgvWorkerThread();
    OgvWorkerThread(const OgvWorkerThread&) = delete;
    OgvWorkerThread& operator=(const OgvWorkerThread&) = delete;

    void start();
    // Clears the running flag; the manager then wakes the waiting workers.
    void requestStop();
    // Asks the loop to stop and waits for it to finish its current pass.
    void join();
    bool isRunning() const { return running.load(); }
    // The clip being decoded right now, null between jobs.
    OgvVideoClip* getClip() const { return clip.load(); }

private:
    // Runs until join: a pending seek, then one frame. A pass that found no work, or decoded nothing, waits for
    // the manager's next signal.
    void execute();
    // One clip taken and one frame decoded, or the wait for a signal.
    void runPass();

    OgvVideoManager* manager;
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<OgvVideoClip*> clip{nullptr};
};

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
    // Asks the loop to stop and waits for it to finish its current pass.
    void join();
    bool isRunning() const { return running.load(); }
    // The clip being decoded right now, null between jobs.
    OgvVideoClip* getClip() const { return clip.load(); }

private:
    // Runs until join: a pending seek, then one frame; an idle pass waits 100 ms, a pass that decoded
    // nothing 1 ms.
    void execute();
    // One clip taken and one frame decoded, or the idle wait.
    void runPass();

    OgvVideoManager* manager;
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<OgvVideoClip*> clip{nullptr};
};

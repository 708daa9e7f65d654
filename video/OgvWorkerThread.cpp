#include "video/OgvWorkerThread.h"

#include "video/OgvException.h"
#include "video/OgvLog.h"
#include "video/OgvVideoClip.h"
#include "video/OgvVideoManager.h"

#include <chrono>
#include <exception>

OgvWorkerThread::OgvWorkerThread(OgvVideoManager* manager) : manager(manager)
{
}

OgvWorkerThread::~OgvWorkerThread()
{
    join();
}

void OgvWorkerThread::start()
{
    if (thread.joinable())
    {
        return;
    }
    running.store(true);
    thread = std::thread([this] { execute(); });
}

void OgvWorkerThread::join()
{
    running.store(false);
    if (thread.joinable())
    {
        thread.join();
    }
}

void OgvWorkerThread::execute()
{
    while (running.load())
    {
        // Anything thrown in a pass (a clip failing mid-stream, memory running out while taking work) is logged
        // and the thread goes on with the next pass.
        try
        {
            runPass();
        }
        catch (const _OgvGenericException& e)
        {
            ogvLogMessage("WorkerThread: " + e.getErrorText());
        }
        catch (const std::exception& e)
        {
            ogvLogMessage("WorkerThread: " + stratum::String(e.what()));
        }
    }
}

void OgvWorkerThread::runPass()
{
    OgvVideoClip* work = manager->requestWork(this);
    clip.store(work);
    if (work == nullptr)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return;
    }
    // Released only once the clip's lock is: destroyVideoClip may free the clip as soon as it sees this.
    struct Release
    {
        OgvWorkerThread* worker;
        OgvVideoClip* work;
        ~Release()
        {
            work->assignedWorker.store(nullptr);
            worker->clip.store(nullptr);
        }
    } release{this, work};
    stratum::Mutex::ScopeLock lock(&work->getThreadAccessMutex());
    bool decoded = false;
    try
    {
        if (work->getSeekFrame() >= 0)
        {
            work->doSeek();
        }
        decoded = work->decodeNextFrame();
    }
    catch (const _OgvGenericException& e)
    {
        ogvLogMessage("WorkerThread: " + work->getName() + ": " + e.getErrorText());
    }
    catch (const std::exception& e)
    {
        ogvLogMessage("WorkerThread: " + work->getName() + ": " + stratum::String(e.what()));
    }
    if (!decoded)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

#include "video/OgvWorkerThread.h"

#include "host/sys/NumberLocale.h"
#include "video/OgvException.h"
#include "video/OgvLog.h"
#include "video/OgvVideoClip.h"
#include "video/OgvVideoManager.h"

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
    thread = std::thread(
        [this]
        {
            // Engine code only: its numbers keep "." decimals whatever locale a script sets.
            host::sys::useClassicLocale();
            execute();
        });
}

void OgvWorkerThread::requestStop()
{
    running.store(false);
}

void OgvWorkerThread::join()
{
    running.store(false);
    manager->wakeWorkers();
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
    // Taken before asking, so that a signal sent meanwhile is not missed by the wait.
    uint64_t seen = manager->getWakeCount();
    OgvVideoClip* work = manager->requestWork(this);
    clip.store(work);
    if (work == nullptr)
    {
        manager->waitForWork(seen, running);
        return;
    }
    bool decoded = false;
    {
        // Released only once the clip's lock is: destroyVideoClip may free the clip as soon as it sees this.
        struct Release
        {
            OgvWorkerThread* worker;
            OgvVideoClip* work;
            ~Release()
            {
                work->assignedWorker.store(nullptr);
                worker->clip.store(nullptr);
                worker->manager->notifyClipReleased();
            }
        } release{this, work};
        stratum::Mutex::ScopeLock lock(&work->getThreadAccessMutex());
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
    }
    // Nothing could be decoded (the queue is full, the data ended): only a signal brings new work.
    if (!decoded)
    {
        manager->waitForWork(seen, running);
    }
}

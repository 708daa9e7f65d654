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
        OgvVideoClip* work = nullptr;
        try
        {
            work = manager->requestWork(this);
        }
        catch (const std::exception& e)
        {
            ogvLogMessage("WorkerThread: no work taken: " + stratum::String(e.what()));
        }
        clip.store(work);
        if (work == nullptr)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        {
            stratum::Mutex::ScopeLock lock(&work->getThreadAccessMutex());
            bool decoded = false;
            // A clip that fails mid-stream stays with its frames; the thread goes on with the others.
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
        // Released only once the clip's lock is: destroyVideoClip may free the clip as soon as it sees this.
        work->assignedWorker.store(nullptr);
        clip.store(nullptr);
    }
}

/*
 * Connects the video library to the UI's object factory and the program log, and holds the
 * manager, object list and lockstep flag that video code shares.
 */
#include "video/ui/lumenvideo.h"

#include "base/hlog.h"
#include "ui/lumenui.h"
#include "video/OgvLog.h"
#include "video/OgvVideoManager.h"
#include "video/ui/VideoObject.h"

#include <atomic>

namespace lumenvideo
{

stratum::String logTag = "lumenvideo";
stratum::String defaultVideoExtension = ".ogv";
int workerThreadCount = 1;
OgvVideoManager* manager = nullptr;
harray<VideoObject*> videoObjects;
stratum::Mutex videoObjectsMutex;

namespace
{

std::atomic<bool> lockstep{false};

void logToProgramLog(const stratum::String& text)
{
    stratum::Log::writePlain(logTag, text);
}

} // namespace

void init(int count)
{
    workerThreadCount = count;
    ogvLogFunction.store(&logToProgramLog);
    // Built only to read the class name for registration; it is gone when init returns.
    const VideoObject probe("");
    lumenui::registerObjectFactory(probe.getClassName(), &createVideoObject);
}

void destroy()
{
    // Objects outlive the manager in their datasets: their clips go first, while the manager can still wait for
    // the workers decoding them.
    for (VideoObject* object : getVideoObjects())
    {
        // The loop walks a copy, so videoObjectsMutex is not held during this call.
        object->destroyClip();
    }
    delete manager;
    // A second destroy then deletes null, which does nothing.
    manager = nullptr;
}

harray<VideoObject*> getVideoObjects()
{
    stratum::Mutex::ScopeLock lock(&videoObjectsMutex);
    // The copy is complete before the lock is released; the lock covers the list, not the lifetime
    // of the objects it points to.
    return videoObjects;
}

void setLockstep(bool on)
{
    lockstep.store(on);
}

bool isLockstep()
{
    return lockstep.load();
}

lumenui::Object* createVideoObject(const stratum::String& name)
{
    return new VideoObject(name);
}

} // namespace lumenvideo

// Named mutex over the host's recursive lock, with the re-entry report and the scoped holder.
#include "base/hmutex.h"

#include "base/hlog.h"
#include "host/sys/RecursiveLock.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace stratum
{

namespace
{

std::atomic<Mutex::DeadlockHandler> deadlockHandler{nullptr};

// A thread that would wait forever on itself cannot go on safely: its caller believes it has
// the section to itself while an outer frame of the same thread is inside it.
void endProcess(Mutex&)
{
    std::fflush(stdout);
    std::fputs("Mutex locked again by its holder; stopping.\n", stderr);
    std::abort();
}

} // namespace

Mutex::Mutex(const String& name) : section(new host::sys::RecursiveLock), name(name) {}

Mutex::~Mutex()
{
    delete section;
}

void Mutex::lock()
{
    section->lock();
    if (!locked)
    {
        locked = true;
        return;
    }
    // Leave the nested entry at once: the thread must not continue as if it held the section twice.
    section->unlock();
    Log::printToConsole("hmutex", format("'%s' is deadlocked!", describe(name, this).c_str()), 1000);
    DeadlockHandler handler = deadlockHandler.load();
    (handler ? handler : endProcess)(*this);
}

void Mutex::unlock()
{
    locked = false;
    section->unlock();
}

void Mutex::setDeadlockHandler(DeadlockHandler handler)
{
    deadlockHandler.store(handler);
}

String Mutex::describe(const String& name, const void* address)
{
    if (!name.empty())
    {
        return name;
    }
    return addressText(address);
}

Mutex::ScopeLock::ScopeLock(Mutex* mutex, bool warnOnAutoUnlock) : warnOnAutoUnlock(warnOnAutoUnlock)
{
    acquire(mutex);
}

Mutex::ScopeLock::~ScopeLock()
{
    if (!mutex)
    {
        return;
    }
    String name = mutex->name;
    mutex->unlock();
    mutex = nullptr;
    if (warnOnAutoUnlock)
    {
        Log::warningFormatted("hmutex", "'%s' has been scope-unlocked automatically!",
                              Mutex::describe(name, this).c_str());
    }
}

bool Mutex::ScopeLock::acquire(Mutex* mutex)
{
    if (this->mutex || !mutex)
    {
        return false;
    }
    // Remembered only once locked, so a scope whose lock was refused never unlocks.
    mutex->lock();
    this->mutex = mutex;
    return true;
}

bool Mutex::ScopeLock::release()
{
    if (!mutex)
    {
        return false;
    }
    mutex->unlock();
    mutex = nullptr;
    return true;
}

} // namespace stratum

// stratum::Mutex: a named, non-re-entrant lock that reports a holder locking it again.
#pragma once

#include "base/hstring.h"

namespace host::sys
{
class RecursiveLock;
}

namespace stratum
{

// Not re-entrant: a thread that locks a mutex it already holds is reported as deadlocked
// ("'<name>' is deadlocked!" under "hmutex") and then handled by the deadlock handler, which
// ends the process unless a test replaced it. The lock below is recursive only so that the
// second lock returns and the report can be made.
class Mutex
{
public:
    // Holds one mutex for a scope; may release early and acquire again.
    class ScopeLock
    {
    public:
        ScopeLock(Mutex* mutex = nullptr, bool warnOnAutoUnlock = false);
        ~ScopeLock();
        ScopeLock(const ScopeLock&) = delete;
        ScopeLock& operator=(const ScopeLock&) = delete;

        // False when a mutex is already held or the argument is null.
        bool acquire(Mutex* mutex);
        // False when nothing is held.
        bool release();

    protected:
        Mutex* mutex = nullptr;
        bool warnOnAutoUnlock = false;
    };

    // Called after a re-entry report, on the thread that locked twice, before lock() returns.
    using DeadlockHandler = void (*)(Mutex& mutex);

    Mutex(const String& name = "");
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    // Only the holder calls it.
    void unlock();

    String getName() const { return name; }
    bool isLocked() const { return locked; }

    // Replaces what follows a re-entry report; nullptr restores the default, which ends the
    // process. A handler that returns leaves the caller holding the mutex once, as before the
    // second lock; tests throw from it instead.
    static void setDeadlockHandler(DeadlockHandler handler);

protected:
    host::sys::RecursiveLock* section;
    String name;
    // Written only by the holder inside the section, so seeing it set after entering means
    // that the holder itself locked again.
    bool locked = false;

    // The name for reports: the mutex name, or an address in angle brackets for unnamed ones.
    static String describe(const String& name, const void* address);
};

} // namespace stratum

// A lock that its holder may take again; other threads block until it is fully released.
#pragma once

#include <mutex>

namespace host::sys
{

// The holder may lock again (each lock needs its unlock). Recursion is what lets the base
// library's mutex notice and report a holder that locks twice instead of hanging silently.
class RecursiveLock
{
public:
    RecursiveLock() = default;
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void lock() { section.lock(); }
    bool tryLock() { return section.try_lock(); }
    void unlock() { section.unlock(); }

private:
    std::recursive_mutex section;
};

} // namespace host::sys

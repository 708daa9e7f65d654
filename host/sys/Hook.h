// A replaceable hook: a function object that tests swap in for a desktop service, read and replaced under a lock.
#pragma once

#include <mutex>
#include <utility>

namespace host::sys
{

template <typename Function> class Hook
{
public:
    // A copy, so the call runs outside the lock.
    Function get() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return function;
    }
    // Installs the new function and returns the one it replaces.
    Function replace(Function next)
    {
        std::lock_guard<std::mutex> guard(lock);
        std::swap(function, next);
        return next;
    }

private:
    mutable std::mutex lock;
    Function function;
};

} // namespace host::sys

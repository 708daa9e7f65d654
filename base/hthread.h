// stratum::Thread: a named worker thread that runs one function.
#pragma once

#include "base/hstring.h"

#include <atomic>
#include <memory>

namespace host::sys
{
class Thread;
}

namespace stratum
{

// Owners keep their own stop flag under their own mutex, clear it, release that mutex and
// join. The Thread object must outlive the thread it runs.
class Thread
{
public:
    using Function = void (*)(Thread* thread);

    Thread(Function function = nullptr, const String& name = "");
    // A thread still running here is warned about, cancelled and waited for; owners join before deleting.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs execute() on a new thread. False, with an error line in the log, when the thread
    // could not be created or the previous one is still running; the Thread then reads as not running.
    bool start();
    // Waits without a time limit for the thread to end; returns at once when none was started.
    void join();
    bool isRunning() const { return running.load(); }
    String getName() const { return name; }

    // The thread's work: calls the function, if any, with this Thread. An exception leaving it is
    // logged with the thread's name and ends only the thread.
    virtual void execute();

protected:
    Function function;
    std::unique_ptr<host::sys::Thread> handle;
    String name;
    // Written by the worker and the owner without a lock; atomic so that neither sees a torn or stale value.
    std::atomic<bool> running{false};

private:
    void run();
};

} // namespace stratum

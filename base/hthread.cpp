// Named worker threads over host threads.
#include "base/hthread.h"

#include "base/hlog.h"
#include "host/sys/Thread.h"

namespace stratum
{

Thread::Thread(Function function, const String& name) : function(function), handle(new host::sys::Thread), name(name) {}

Thread::~Thread()
{
    if (running.load())
    {
        Log::warning("stratum", "Thread still running in destructor! Attempting 'stop', but this may be unsafe. "
                                "The thread should be joined before deleting it.");
        running = false;
        handle->cancel();
    }
    // A body that has returned leaves a thread that ends at once.
    handle->join();
    delete handle;
}

bool Thread::start()
{
    if (handle->attached())
    {
        if (running.load())
        {
            Log::errorFormatted("stratum", "Could not start thread '%s': it is still running.", name.c_str());
            return false;
        }
        handle->join(); // the previous body has returned; reap it before starting again
    }
    running = true;
    std::string reason;
    if (!handle->start([this] { execute(); }, name, &reason))
    {
        // Nobody may wait on a thread that never started.
        running = false;
        Log::errorFormatted("stratum", "Could not start thread '%s': %s", name.c_str(), reason.c_str());
        return false;
    }
    return true;
}

void Thread::join()
{
    running = false;
    handle->join();
}

void Thread::execute()
{
    if (function)
    {
        running = true;
        function(this);
    }
    running = false;
}

} // namespace stratum

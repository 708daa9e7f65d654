// Named worker threads over host threads.
#include "base/hthread.h"

#include "base/hlog.h"
#include "host/sys/Thread.h"

#include <cxxabi.h>
#include <exception>

namespace stratum
{

Thread::Thread(Function function, const String& name) : function(function), handle(std::make_unique<host::sys::Thread>()), name(name) {}

Thread::~Thread()
{
    if (running.load())
    {
        Log::warning("stratum", "Thread still running in destructor! Attempting 'stop', but this may be unsafe. "
                                "The thread should be joined before deleting it.");
        running = false;
        // Waits for the unwinding body: this object must outlive every use the thread makes of it.
        handle->cancel();
    }
    // A body that has returned leaves a thread that ends at once.
    handle->join();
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
    if (!handle->start([this] { run(); }, name, &reason))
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

void Thread::run()
{
    try
    {
        execute();
    }
    catch (const std::exception& exception)
    {
        Log::errorFormatted("stratum", "Thread '%s' ended by an exception: %s", name.c_str(), exception.what());
    }
    catch (...)
    {
        // Cancellation unwinds the thread with an exception of no C++ type; swallowing it would abort the
        // process. (Catching abi::__forced_unwind by reference binds a null object.)
        if (abi::__cxa_current_exception_type() == nullptr)
        {
            running = false;
            throw;
        }
        Log::errorFormatted("stratum", "Thread '%s' ended by an exception of unknown type.", name.c_str());
    }
    running = false;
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

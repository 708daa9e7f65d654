// Named operating-system threads: start, join and a forced end of last resort.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace host::sys
{

// One operating-system thread running one body. Not copyable. The owner joins it; a Thread
// destroyed while its thread is still attached lets that thread go on detached.
class Thread
{
public:
    using Body = std::function<void()>;

    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts body on a new thread. A non-empty name is given to the thread (cut to the 15 bytes
    // the system keeps) before the body runs. Returns false, with the reason in *error when given,
    // if the thread could not be created or this Thread still has an unjoined thread.
    bool start(Body body, const std::string& name, std::string* error = nullptr);
    // Waits without a time limit for the thread to end. Does nothing when no thread is attached.
    void join();
    // Asks the thread to end at its next cancellation point (a sleep, a wait, blocking I/O) and
    // waits until it has unwound, so nothing it uses is freed under it. Only for a thread that was
    // not stopped properly; a body that never reaches a cancellation point is waited for.
    void cancel();
    // True from a successful start until join or cancel.
    bool attached() const { return isAttached; }

    // Makes every following start fail with this error number, as the system would when out of
    // threads or memory; 0 restores normal creation. For tests of the callers' failure paths.
    static void setStartFault(int errorNumber);

private:
    std::uint64_t handle = 0;
    bool isAttached = false;
};

// A number identifying the calling thread while it lives.
std::uint64_t currentThreadId();
// The calling thread's name as the system keeps it ("" when unknown).
std::string currentThreadName();

} // namespace host::sys

// Tests of stratum::Thread: running, joining, restarting, failures and the destructor's last resort.
#include "base/hthread.h"
#include "host/sys/Thread.h"
#include "tests/base/LogCapture.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace
{

using stratum::String;
using stratum::Thread;

// Each test gets its own recorder, so the line counts cover that test alone. The start fault is
// set through a static function and would outlast the test, so TearDown clears it even when an
// assertion ended the test early.
class ThreadTest : public ::testing::Test
{
protected:
    void TearDown() override { host::sys::Thread::setStartFault(0); }
    tarn::test::LogCapture recorder;
};

// Waits up to five seconds for a condition that another thread makes true.
template <typename Condition> bool eventually(Condition condition)
{
    for (int i = 0; i < 500 && !condition(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The condition is asked once more, so a change during the last sleep still counts.
    return condition();
}

// The thread body receives only its Thread, so it reports through globals. Tests that use them set
// them back first.
std::atomic<int> runs{0};
std::atomic<Thread*> seenThread{nullptr};
// A plain String without a lock: it may be read only after join, once the worker has written it.
String seenName;

void countRun(Thread* thread)
{
    seenThread = thread;
    seenName = host::sys::currentThreadName();
    ++runs;
}

TEST_F(ThreadTest, WorkerRunsUnderItsNameIsJoinedAndMayRunAgain)
{
    runs = 0;
    Thread thread(countRun, "VOX update");
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.getName(), "VOX update");
    ASSERT_TRUE(thread.start());
    thread.join();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(seenThread.load(), &thread);
    EXPECT_EQ(seenName, "VOX update");

    ASSERT_TRUE(thread.start());
    thread.join();
    EXPECT_EQ(runs.load(), 2);
    // A normal run, a join and a second run must log nothing.
    EXPECT_TRUE(recorder.lines().empty());
}

TEST_F(ThreadTest, ThreadWithoutFunctionEndsAtOnce)
{
    // A null function is accepted: start succeeds and the thread ends by itself.
    Thread thread(nullptr, "");
    ASSERT_TRUE(thread.start());
    EXPECT_TRUE(eventually([&] { return !thread.isRunning(); }));
    thread.join();
    EXPECT_FALSE(thread.isRunning());
}

std::atomic<bool> releaseBody{false};

void waitForRelease(Thread*)
{
    while (!releaseBody)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST_F(ThreadTest, RunningUntilTheBodyReturnsThenRestartableWithoutJoin)
{
    // This must be cleared before start, or the body would return at once and the checks for a
    // running thread would fail.
    releaseBody = false;
    Thread thread(waitForRelease, "LUMEN async loader");
    ASSERT_TRUE(thread.start());
    EXPECT_TRUE(thread.isRunning());
    // The refused start logs one error and leaves the first run untouched.
    EXPECT_FALSE(thread.start()) << "a second start while the body runs";
    // ASSERT is needed because the next line reads element 0.
    ASSERT_EQ(recorder.lines().size(), 1);
    EXPECT_EQ(recorder.lines()[0], "[stratum] ERROR: Could not start thread 'LUMEN async loader': it is still running.");
    EXPECT_TRUE(thread.isRunning());

    releaseBody = true;
    EXPECT_TRUE(eventually([&] { return !thread.isRunning(); }));
    // Owners restart a worker whose body has returned.
    releaseBody = false;
    ASSERT_TRUE(thread.start());
    EXPECT_TRUE(thread.isRunning());
    // Without this release the join below would never return.
    releaseBody = true;
    thread.join();
    EXPECT_FALSE(thread.isRunning());
}

TEST_F(ThreadTest, CreationFailureIsReportedAndDoesNotReadAsRunning)
{
    runs = 0;
    // Makes the next thread creation fail with EAGAIN without using up system resources.
    host::sys::Thread::setStartFault(EAGAIN);
    Thread thread(countRun, "VOX async decoder");
    EXPECT_FALSE(thread.start());
    EXPECT_FALSE(thread.isRunning());
    ASSERT_EQ(recorder.lines().size(), 1);
    // rfind with position 0 is a test for a prefix. The reason after it comes from outside this
    // test, so only its presence is checked, by the size below.
    EXPECT_EQ(recorder.lines()[0].rfind("[stratum] ERROR: Could not start thread 'VOX async decoder': ", 0), 0u) << recorder.lines()[0];
    EXPECT_GT(recorder.lines()[0].size(), String("[stratum] ERROR: Could not start thread 'VOX async decoder': ").size());
    thread.join(); // nothing to wait for
    EXPECT_EQ(runs.load(), 0);

    host::sys::Thread::setStartFault(0);
    // A failed start must leave the object usable, so the same one now runs normally.
    ASSERT_TRUE(thread.start());
    thread.join();
    EXPECT_EQ(runs.load(), 1);
}

std::atomic<bool> stuckStarted{false};
std::atomic<bool> stuckUnwound{false};
std::atomic<bool> stuckFinished{false};

void sleepForever(Thread*)
{
    // The destructor of this local runs only when the frame is left or unwound, so it shows that
    // the thread was not simply cut off.
    struct Unwinding
    {
        ~Unwinding() { stuckUnwound = true; }
    } guard;
    stuckStarted = true;
    // The loop is bounded, 100000 pauses of 5 ms or about 500 seconds, so a thread that is not
    // stopped still ends in time.
    for (int i = 0; i < 100000; ++i)
    {
        // libc's sleep, called from this frame: the forced unwind skips the epilogue of every frame it passes, and
        // an instrumented frame between here and the cancellation point (sleep_for's, the library's sleep) is left
        // poisoned for ASan to trip on when the unwind reaches its handler.
        const timespec pause{0, 5000000};
        nanosleep(&pause, nullptr);
    }
    stuckFinished = true;
}

TEST_F(ThreadTest, DestroyingARunningThreadWarnsAndEndsIt)
{
    stuckStarted = false;
    stuckUnwound = false;
    stuckFinished = false;
    auto* thread = new Thread(sleepForever, "stuck worker");
    ASSERT_TRUE(thread->start());
    // The body must have built its guard before the delete; a thread stopped earlier would never
    // set stuckUnwound.
    ASSERT_TRUE(eventually([] { return stuckStarted.load(); }));
    delete thread;
    ASSERT_EQ(recorder.lines().size(), 1);
    EXPECT_EQ(recorder.lines()[0], "[stratum] WARNING: Thread still running in destructor! Attempting 'stop', but this may be "
                         "unsafe. The thread should be joined before deleting it.");
    // The destructor waits for the body to unwind before the object is gone.
    EXPECT_TRUE(stuckUnwound.load());
    EXPECT_FALSE(stuckFinished.load());
}

// Has no std::exception base, so it can be caught only by a handler for any type and has no
// message to log.
struct NotAStandardException
{
};

TEST_F(ThreadTest, ExceptionLeavingTheBodyIsLoggedAndEndsOnlyTheThread)
{
    struct Case
    {
        Thread::Function body;
        const char* line;
    };
    const Case cases[] = {
        {[](Thread*) { throw std::runtime_error("texture file vanished"); },
         "[stratum] ERROR: Thread 'loader' ended by an exception: texture file vanished"},
        {[](Thread*) { throw NotAStandardException(); },
         "[stratum] ERROR: Thread 'loader' ended by an exception of unknown type."},
    };
    for (const Case& c : cases)
    {
        // The fixture's recorder is shared by both cases, so the first one's lines must go before
        // the count below.
        recorder.clear();
        Thread thread(c.body, "loader");
        ASSERT_TRUE(thread.start());
        thread.join();
        EXPECT_FALSE(thread.isRunning());
        ASSERT_EQ(recorder.lines().size(), 1);
        EXPECT_EQ(recorder.lines()[0], c.line);
        // The worker may run again after the failure.
        ASSERT_TRUE(thread.start());
        // The second run has to be joined before the Thread goes out of scope, or its destructor
        // could find it still running.
        thread.join();
    }
}

TEST_F(ThreadTest, DestroyingAFinishedUnjoinedThreadIsQuiet)
{
    runs = 0;
    auto* thread = new Thread(countRun, "short");
    ASSERT_TRUE(thread->start());
    // Waits for the body to end without joining, which is the state that the destructor must
    // accept without a warning.
    ASSERT_TRUE(eventually([&] { return !thread->isRunning(); }));
    delete thread;
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(recorder.lines().empty());
}

} // namespace

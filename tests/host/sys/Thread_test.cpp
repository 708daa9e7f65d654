// Tests of named threads and the recursive lock.
#include "host/sys/RecursiveLock.h"
#include "host/sys/Thread.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace
{

using host::sys::Thread;

struct FaultRestorer
{
    ~FaultRestorer() { Thread::setStartFault(0); }
};

TEST(Thread, RunsTheBodyUnderItsNameAndJoins)
{
    struct Case
    {
        std::string given;
        std::string seen;
    };
    // The system keeps 15 bytes; a cut must not split the two-byte "é".
    const Case cases[] = {
        {"VOX update", "VOX update"},
        {"LUMEN async decoder", "LUMEN async dec"},
        {"abcdefghijklmn\xC3\xA9", "abcdefghijklmn"},
    };
    for (const Case& c : cases)
    {
        Thread thread;
        std::string name;
        std::uint64_t id = 0;
        ASSERT_TRUE(thread.start(
            [&]
            {
                name = host::sys::currentThreadName();
                id = host::sys::currentThreadId();
            },
            c.given));
        EXPECT_TRUE(thread.attached());
        thread.join();
        EXPECT_FALSE(thread.attached());
        EXPECT_EQ(name, c.seen);
        EXPECT_NE(id, 0u);
        EXPECT_NE(id, host::sys::currentThreadId());
    }
}

// An SDL call that fails on a worker (the sound watch's reopen on a driver that refuses a second device) gives the
// thread SDL's error buffer; the thread lets it go as it ends, or the sanitizer build's leak check fails this suite.
TEST(Thread, AWorkerLeavesNoneOfSdlsErrorBufferBehind)
{
    Thread thread;
    std::string told;
    ASSERT_TRUE(thread.start(
        [&]
        {
            SDL_SetError("Audio device already open");
            told = SDL_GetError();
        },
        "sdl error"));
    thread.join();
    EXPECT_EQ(told, "Audio device already open");
}

TEST(Thread, UnnamedThreadIsNotRenamedAndMayBeStartedAgainAfterJoin)
{
    Thread thread;
    std::atomic<int> runs{0};
    std::string seen;
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(thread.start(
            [&]
            {
                seen = host::sys::currentThreadName();
                ++runs;
            },
            ""));
        thread.join();
    }
    EXPECT_EQ(runs.load(), 2);
    // A new thread starts with its creator's name; an empty name leaves it so.
    EXPECT_EQ(seen, host::sys::currentThreadName());
}

TEST(Thread, SecondStartBeforeJoinIsRefused)
{
    Thread thread;
    std::mutex gate;
    gate.lock();
    ASSERT_TRUE(thread.start([&] { std::lock_guard<std::mutex> wait(gate); }, "worker"));
    std::string error;
    std::atomic<bool> ranSecond{false};
    EXPECT_FALSE(thread.start([&] { ranSecond = true; }, "worker", &error));
    EXPECT_FALSE(error.empty());
    gate.unlock();
    thread.join();
    EXPECT_FALSE(ranSecond.load());
}

TEST(Thread, CreationFailureIsReportedAndNothingRuns)
{
    FaultRestorer restore;
    Thread::setStartFault(EAGAIN);
    Thread thread;
    std::atomic<bool> ran{false};
    std::string error;
    EXPECT_FALSE(thread.start([&] { ran = true; }, "doomed", &error));
    EXPECT_FALSE(thread.attached());
    EXPECT_NE(error.find("unavailable"), std::string::npos) << error;
    thread.join(); // returns at once: nothing to wait for
    EXPECT_FALSE(ran.load());

    Thread::setStartFault(0);
    ASSERT_TRUE(thread.start([&] { ran = true; }, "healthy"));
    thread.join();
    EXPECT_TRUE(ran.load());
}

TEST(Thread, CancelEndsAThreadWaitingAtACancellationPointAndWaitsForIt)
{
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> unwound{false};
    struct Unwinding
    {
        std::atomic<bool>& flag;
        ~Unwinding() { flag = true; }
    };
    Thread thread;
    ASSERT_TRUE(thread.start(
        [&]
        {
            Unwinding guard{unwound};
            started = true;
            for (int i = 0; i < 10000; ++i)
            {
                // libc's sleep, called from this frame: the forced unwind skips the epilogue of every frame it
                // passes, and an instrumented frame between here and the cancellation point (sleep_for's, the
                // library's sleep) is left poisoned for ASan to trip on when the unwind reaches its handler.
                const timespec pause{0, 10000000};
                nanosleep(&pause, nullptr);
            }
            finished = true;
        },
        "stuck"));
    while (!started)
    {
        std::this_thread::yield();
    }
    thread.cancel();
    EXPECT_FALSE(thread.attached());
    // Unwound before cancel returns: the flags on this stack are not touched after it.
    EXPECT_TRUE(unwound.load());
    EXPECT_FALSE(finished.load());
}

TEST(RecursiveLock, HolderMayLockAgainOthersWaitForTheLastUnlock)
{
    host::sys::RecursiveLock lock;
    lock.lock();
    ASSERT_TRUE(lock.tryLock());

    auto otherThreadGets = [&]
    {
        bool got = false;
        std::thread other(
            [&]
            {
                got = lock.tryLock();
                if (got)
                {
                    lock.unlock();
                }
            });
        other.join();
        return got;
    };
    EXPECT_FALSE(otherThreadGets());
    lock.unlock();
    EXPECT_FALSE(otherThreadGets());
    lock.unlock();
    EXPECT_TRUE(otherThreadGets());
}

} // namespace

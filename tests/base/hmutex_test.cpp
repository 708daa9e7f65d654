// Tests of stratum::Mutex, its re-entry report and stratum::Mutex::ScopeLock.
#include "base/hmutex.h"
#include "tests/base/LogCapture.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace
{

using stratum::Mutex;
using stratum::String;

// Carries the reported mutex out of lock() as an exception, so a test can compare its address with
// the mutex it locked twice.
struct Deadlocked
{
    Mutex* mutex;
};

// Installed as the deadlock handler by MutexTest. It leaves by throwing, so the second lock()
// unwinds into the test's catch block instead of ending the process.
void throwDeadlocked(Mutex& mutex)
{
    throw Deadlocked{&mutex};
}

// The deadlock handler is shared by the whole process, so each test installs the throwing one and
// sets it back to null afterwards. Null means the default, which ends the process on a relock, as
// MutexDeathTest expects.
class MutexTest : public ::testing::Test
{
protected:
    void SetUp() override { Mutex::setDeadlockHandler(throwDeadlocked); }
    void TearDown() override { Mutex::setDeadlockHandler(nullptr); }
    tarn::test::LogCapture recorder;
};

// Whether another thread can take the mutex within a second. Called by the thread that last held it: when
// that thread still holds it, it lets go level by level so that the other thread ends and the test fails
// instead of hanging.
bool otherThreadCanLock(Mutex& mutex)
{
    // The future of an async launch blocks in its destructor until the thread has finished.
    // Returning while that thread still waits in lock() would therefore hang the test.
    auto done = std::async(std::launch::async,
                           [&]
                           {
                               mutex.lock();
                               mutex.unlock();
                           });
    if (done.wait_for(std::chrono::seconds(1)) == std::future_status::ready)
    {
        return true;
    }
    // Gives up one level per pass and then waits up to 100 ms for the other thread. A mutex still
    // held twice needs two passes.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
    {
        mutex.unlock();
    }
    return false;
}

// Builds the name that reports use when none was given: two hex digits per pointer byte, padded
// with zeros, so 16 digits where pointers have 8 bytes.
String addressName(const void* address)
{
    char text[64];
    std::snprintf(text, sizeof(text), "<0x%0*llX>", static_cast<int>(sizeof(void*) * 2),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
    return text;
}

TEST_F(MutexTest, LockedByOneThreadThenAnotherWithoutReport)
{
    Mutex mutex("textures");
    testing::internal::CaptureStdout();
    mutex.lock();
    EXPECT_TRUE(mutex.isLocked());
    mutex.unlock();
    EXPECT_FALSE(mutex.isLocked());
    EXPECT_TRUE(otherThreadCanLock(mutex));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(MutexTest, RelockByTheHolderIsReportedOnTheConsoleOnly)
{
    struct Case
    {
        const char* name;
        bool named;
    };
    // With an empty name the report must show the address of the mutex instead.
    for (const Case& c : {Case{"VOX manager", true}, Case{"", false}})
    {
        Mutex mutex(c.name);
        String expectedName = c.named ? String(c.name) : addressName(&mutex);
        mutex.lock();
        // Capturing begins after the first lock(), so the text compared below comes from the
        // second one alone.
        testing::internal::CaptureStdout();
        try
        {
            mutex.lock();
            ADD_FAILURE() << "the second lock returned normally";
        }
        catch (const Deadlocked& deadlocked)
        {
            EXPECT_EQ(deadlocked.mutex, &mutex);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "[hmutex] '" + expectedName + "' is deadlocked!\n");
        EXPECT_TRUE(recorder.lines().empty()) << "the report must not go through the log";

        // The holder still holds it exactly once: one unlock frees it for others.
        EXPECT_TRUE(mutex.isLocked());
        mutex.unlock();
        EXPECT_TRUE(otherThreadCanLock(mutex));
    }
}

TEST(MutexDeathTest, RelockEndsTheProcessByDefault)
{
    // In this style googletest runs the binary again for the child process instead of continuing
    // in a plain fork, which matters in a program whose other tests start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // This test has no MutexTest fixture, so it selects the default handler itself.
    Mutex::setDeadlockHandler(nullptr);
    EXPECT_DEATH(
        {
            Mutex mutex("settings");
            mutex.lock();
            mutex.lock();
        },
        "locked again by its holder");
}

TEST_F(MutexTest, ScopeLockEdgeCases)
{
    Mutex first("first");
    Mutex second("second");
    {
        // A scope without a mutex has nothing to release, and acquiring null is refused in the
        // same way.
        Mutex::ScopeLock empty(nullptr);
        EXPECT_FALSE(empty.release());
        EXPECT_FALSE(empty.acquire(nullptr));
    }
    {
        Mutex::ScopeLock scope(&first);
        EXPECT_TRUE(first.isLocked());
        // A scope holds one mutex at a time: while it has the first, acquiring the second fails
        // and changes neither.
        EXPECT_FALSE(scope.acquire(&second));
        EXPECT_TRUE(first.isLocked());
        EXPECT_FALSE(second.isLocked());
        EXPECT_TRUE(scope.release());
        EXPECT_FALSE(first.isLocked());
        EXPECT_FALSE(scope.release());
        // Held again after an early release, as the audio update loop does around its sleep.
        EXPECT_TRUE(scope.acquire(&second));
        EXPECT_TRUE(second.isLocked());
    }
    EXPECT_FALSE(second.isLocked());
    EXPECT_TRUE(otherThreadCanLock(first));
    EXPECT_TRUE(otherThreadCanLock(second));
    EXPECT_TRUE(recorder.lines().empty());
}

TEST_F(MutexTest, AutomaticUnlockWarnsOnlyWhenAskedAndStillHolding)
{
    Mutex named("buffers");
    Mutex unnamed;
    String unnamedScope;
    {
        Mutex::ScopeLock quiet(&named);
    }
    {
        Mutex::ScopeLock released(&named, true);
        released.release();
    }
    EXPECT_TRUE(recorder.lines().empty());
    {
        Mutex::ScopeLock loud(&named, true);
    }
    {
        Mutex::ScopeLock loud(&unnamed, true);
        // An unnamed mutex is reported under the address of the ScopeLock, not of the mutex. It
        // has to be noted here, while the lock object exists.
        unnamedScope = addressName(&loud);
    }
    ASSERT_EQ(recorder.lines().size(), 2);
    EXPECT_EQ(recorder.lines()[0], "[hmutex] WARNING: 'buffers' has been scope-unlocked automatically!");
    EXPECT_EQ(recorder.lines()[1], "[hmutex] WARNING: '" + unnamedScope + "' has been scope-unlocked automatically!");
    EXPECT_FALSE(named.isLocked());
    EXPECT_FALSE(unnamed.isLocked());
}

TEST_F(MutexTest, ExcludesOtherThreads)
{
    Mutex mutex("counter");
    long counter = 0;
    auto work = [&]
    {
        for (int i = 0; i < 5000; ++i)
        {
            // Without exclusion, the yield between reading and writing the counter would let the
            // other thread's increments be overwritten. Two threads of 5000 rounds must give
            // exactly 10000.
            Mutex::ScopeLock lock(&mutex);
            long seen = counter;
            std::this_thread::yield();
            counter = seen + 1;
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 10000);
}

} // namespace

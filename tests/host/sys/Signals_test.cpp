// Tests of the termination signal handling: a signal is handled on the thread that installed the handlers.
#include "host/sys/Signals.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>
#include <pthread.h>

namespace
{

std::atomic<bool> interruptedOnInstaller{false};
std::atomic<int> interruptions{0};
pthread_t installer;

void recordInterruption()
{
    interruptedOnInstaller = pthread_equal(pthread_self(), installer) != 0;
    ++interruptions;
}

// The interrupt function arms a hook on the main thread's script state, so it must run there whichever thread the
// system picked for a signal sent to the process: here one sent to a worker thread itself.
[[noreturn]] void signalAWorkerAndReport(int number)
{
    installer = pthread_self();
    host::sys::handleTerminationSignals(recordInterruption);
    std::thread worker([number] { pthread_kill(pthread_self(), number); });
    worker.join();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (host::sys::terminationSignal() == 0 && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (host::sys::terminationSignal() != number)
    {
        std::_Exit(2);
    }
    std::_Exit(interruptions == 1 && interruptedOnInstaller ? 0 : 1);
}

TEST(SignalsDeathTest, ASignalLandingOnAnotherThreadIsHandledOnTheInstallingOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int number : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(host::sys::signalName(number));
        EXPECT_EXIT(signalAWorkerAndReport(number), testing::ExitedWithCode(0), "");
    }
}

} // namespace

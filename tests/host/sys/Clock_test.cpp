// Tests of the process clock, the manual clock and their selection.
#include "host/sys/Clock.h"

#include <gtest/gtest.h>

namespace
{

using host::sys::ManualClock;

// Checks a clock that is moved by hand, the real system clock, and the process-wide slot that
// decides which of them the free functions read. That slot is shared by the whole process, so a
// test that installs its own clock holds one of these guards, whose destructor empties the slot
// even when the test ends early.
struct ClockRestorer
{
    ~ClockRestorer() { host::sys::setClock(nullptr); }
};

TEST(ManualClock, MovesOnlyWhenToldAndSleepAdvancesTime)
{
    ManualClock clock(1000.0);
    EXPECT_DOUBLE_EQ(clock.milliseconds(), 1000.0);
    EXPECT_DOUBLE_EQ(clock.milliseconds(), 1000.0);
    clock.advance(16.5);
    EXPECT_DOUBLE_EQ(clock.milliseconds(), 1016.5);
    clock.sleep(40);
    clock.sleep(10);
    EXPECT_DOUBLE_EQ(clock.milliseconds(), 1066.5);
    // Only the two sleeps count here, 40 + 10; the 16.5 moved by advance is left out.
    EXPECT_DOUBLE_EQ(clock.sleptMilliseconds(), 50.0);
    EXPECT_EQ(clock.sleepCount(), 2);
    clock.set(5.0);
    EXPECT_DOUBLE_EQ(clock.milliseconds(), 5.0);
}

TEST(ManualClock, TicksAreWholeMillisecondsWrappingAt32Bits)
{
    struct Case
    {
        double milliseconds;
        std::uint32_t ticks;
    };
    // The fraction is cut off, not rounded, and the count starts again at 2^32 = 4294967296, so 3
    // * 2^32 + 7 gives 7. A negative time gives 0.
    const Case cases[] = {
        {0.0, 0u},
        {999.9, 999u},
        {4294967295.5, 4294967295u},
        {4294967296.0, 0u},
        {4294967296.0 + 1234.7, 1234u},
        {3.0 * 4294967296.0 + 7.0, 7u},
        {-5.0, 0u},
    };
    for (const Case& c : cases)
    {
        ManualClock clock(c.milliseconds);
        EXPECT_EQ(clock.ticks(), c.ticks) << "at " << c.milliseconds;
    }
}

TEST(ProcessClock, InstalledClockDrivesTheShorthandsUntilRemoved)
{
    ClockRestorer restore;
    ManualClock manual(42.0);
    host::sys::setClock(&manual);
    EXPECT_EQ(&host::sys::clock(), &manual);
    EXPECT_DOUBLE_EQ(host::sys::milliseconds(), 42.0);
    host::sys::sleep(100);
    EXPECT_DOUBLE_EQ(host::sys::milliseconds(), 142.0);
    EXPECT_EQ(host::sys::tickCount(), 142u);
    EXPECT_EQ(manual.sleepCount(), 1);

    host::sys::setClock(nullptr);
    EXPECT_NE(&host::sys::clock(), &manual);
    EXPECT_GT(host::sys::milliseconds(), 0.0);
}

TEST(SystemClock, IsMonotonicAndSleepWaitsAtLeastTheTime)
{
    host::sys::SystemClock clock;
    double before = clock.milliseconds();
    clock.sleep(15);
    double after = clock.milliseconds();
    // Only a lower bound is checked, since the system may wake a sleeper late.
    EXPECT_GE(after - before, 15.0);
}

} // namespace

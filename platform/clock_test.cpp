/*
 * Checks the date override, set by call and by environment, and the millisecond counter across a
 * short sleep.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testprobe/testutil.h"

namespace platform::clock {
namespace {

TEST(Clock, FixedDateReplacesTheSystemDate) {
    setFixedDate(1994, 6, 1);
    DateTime d = now();
    EXPECT_EQ(d.year, 1994);
    EXPECT_EQ(d.month, 6);
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(minuteOfHour(), d.minute);
    setFixedDate(0, 0, 0);
    EXPECT_GE(now().year, 2020);
}

TEST(Clock, DateFromTheEnvironment) {
    testutil::TempDir d;
    ::setenv("TARVO_DATE", "1993-02-03", 1);
    // A child process is needed for each value, because a process reads the variable once and
    // keeps the result.
    EXPECT_EQ(testutil::runProbe(d, "year"), "1993\n");
    ::setenv("TARVO_DATE", "garbage", 1);
    EXPECT_NE(testutil::runProbe(d, "year"), "1993\n");
    ::unsetenv("TARVO_DATE");
}

TEST(Clock, TicksNeverGoBack) {
    std::uint64_t a = ticksMs();
    sleepMs(2);
    EXPECT_GE(ticksMs(), a + 2);
}

}  // namespace
}  // namespace platform::clock

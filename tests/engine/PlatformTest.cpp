#include "engine/Platform.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

TEST (Platform, clearSamplesZeroesExactlyTheGivenRange)
{
    std::vector<float> samples (10, 1.5f);
    vorn::platform::clearSamples (samples.data() + 2, 5);
    const std::vector<float> expected { 1.5f, 1.5f, 0, 0, 0, 0, 0, 1.5f, 1.5f, 1.5f };
    EXPECT_EQ (samples, expected);

    vorn::platform::clearSamples (samples.data(), 0);
    vorn::platform::clearSamples (samples.data(), -3);
    vorn::platform::clearSamples (nullptr, 4);
    EXPECT_EQ (samples, expected);
}

TEST (Platform, monotonicClockNeverGoesBackAndHasAPositiveTick)
{
    EXPECT_GT (vorn::platform::secondsPerTick(), 0.0);
    auto last = vorn::platform::monotonicTicks();
    for (int i = 0; i < 1000; ++i)
    {
        const auto now = vorn::platform::monotonicTicks();
        ASSERT_GE (now, last);
        last = now;
    }
    EXPECT_GE (vorn::platform::secondsBetween (0, last), 0.0);
}

// Reading after reading can only show a clock that ran backwards while the test watched; the
// system's monotonic clock, which no setting of the date moves, can show which clock it is. A
// wall clock lies decades away from it.
TEST (Platform, theMonotonicClockIsTheSystemsMonotonicClock)
{
    const auto systemSeconds = []
    {
        timespec t {};
        clock_gettime (CLOCK_MONOTONIC, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    };

    for (int i = 0; i < 100; ++i)
    {
        const double before = systemSeconds();
        const double ours = vorn::platform::secondsBetween (0, vorn::platform::monotonicTicks());
        const double after = systemSeconds();
        // One tick of slack on either side: the reading is truncated to whole ticks.
        const double tick = vorn::platform::secondsPerTick();
        ASSERT_GE (ours, before - tick) << i;
        ASSERT_LE (ours, after + tick) << i;
    }
}

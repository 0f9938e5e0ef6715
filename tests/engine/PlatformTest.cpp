#include "engine/Platform.h"

#include <gtest/gtest.h>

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

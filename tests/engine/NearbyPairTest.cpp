#include "engine/NearbyPair.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
    using vorn::tembra::Expansion;
    using vorn::tembra::NearbyPair;
    using vorn::tembra::NearbyResult;

    // Two curves with reaches of their own: one absolute (wide), one relative to x (narrow near
    // 0), as COLGAR's tone and power curves are.
    Expansion wide (float x)
    {
        Expansion e;
        e.c0 = std::exp2 (3.0f * x);
        e.c1 = e.c0 * 2.0794415f;
        e.c2 = e.c1 * 1.0397208f;
        e.c3 = e.c2 * 0.6931472f;
        e.reach = 0.01f;
        return e;
    }

    Expansion narrow (float x)
    {
        Expansion e;
        e.c0 = std::pow (x, 1.4f);
        if (! (x >= 1.0e-6f))
            return e;
        e.c1 = 1.4f * e.c0 / x;
        e.c2 = 0.2f * e.c1 / x;
        e.c3 = -0.04f * e.c1 / (x * x);
        e.reach = x / 64.0f;
        return e;
    }

    bool same (float a, float b) { return std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b); }
}

// Along levels that fall, rise, step and jump, both lanes give bit for bit what a NearbyResult of
// each curve gives, each made again on its own; a lane followed alone leaves the other as it was,
// and a forgotten lane is made again at once.
TEST (NearbyPair, eachLaneGivesWhatItsOwnNearbyResultGivesBitForBit)
{
    std::vector<float> xs;
    for (double x = 1.0; x > 1.0e-7; x *= 0.9997)
        xs.push_back ((float) x);
    for (int i = 0; i <= 3000; ++i)
        xs.push_back ((float) i / 3000.0f);
    for (int i = 0; i < 1000; ++i)
        xs.push_back ((float) ((i * 7919) % 1000) / 999.0f);
    xs.push_back (0.0f);
    xs.push_back (0.0f);

    NearbyPair pair;
    NearbyResult<0> first, second;
    int remadeFirst = 0, remadeSecond = 0;
    const auto countedWide = [&] (float x)
    { ++remadeFirst; return wide (x); };
    const auto countedNarrow = [&] (float x)
    { ++remadeSecond; return narrow (x); };
    for (size_t i = 0; i < xs.size(); ++i)
    {
        const auto [a, b] = pair (countedWide, countedNarrow, xs[i]);
        ASSERT_TRUE (same (a, first (wide, xs[i]))) << i;
        ASSERT_TRUE (same (b, second (narrow, xs[i]))) << i;
    }
    // Each lane was made again only when it had to be, not whenever the other was.
    EXPECT_LT (remadeFirst, (int) xs.size() / 4);
    EXPECT_GT (remadeSecond, 2 * remadeFirst);

    // Lane 0 alone: lane 1 is not made again, and takes up where it stood.
    const int before = remadeSecond;
    for (const float x : { 0.5f, 0.2f, 0.9f })
        EXPECT_TRUE (same (pair (countedWide, countedNarrow, x, false).first, first (wide, x)));
    EXPECT_EQ (remadeSecond, before);

    // Forgotten: made again at the very next x, and exactly the curve there.
    pair (countedWide, countedNarrow, 0.3f);
    pair.forget (0);
    const int made = remadeFirst;
    EXPECT_TRUE (same (pair (countedWide, countedNarrow, 0.3f).first, wide (0.3f).c0));
    EXPECT_EQ (remadeFirst, made + 1);
}

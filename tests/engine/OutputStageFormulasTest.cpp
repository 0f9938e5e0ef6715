#include "engine/FastMath.h"
#include "engine/OutputStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// OUTPUT with the engine's default formulas: the clip by fast::tanh, and a silent block skipped
// only once the gain has settled, so a glide goes on through silence.
namespace
{
    constexpr double kRate = 48000.0;

    void run (float& gain, std::vector<float>& left, std::vector<float>& right, float outputDb, bool exact)
    {
        vorn::tembra::applyOutputStage (gain, left.data(), right.data(), (int) left.size(), outputDb, kRate, exact);
    }
}

TEST (OutputStageFormulas, theDefaultClipIsTheApproximationAndStaysNearTheLibrary)
{
    const std::vector<float> input { 2.0f, -2.0f, 0.5f, 10.0f, -0.25f, 0.0f, std::numeric_limits<float>::quiet_NaN() };
    auto fastLeft = input, fastRight = input, exactLeft = input, exactRight = input;
    float fastGain = -1.0f, exactGain = -1.0f;
    run (fastGain, fastLeft, fastRight, 0.0f, false);
    run (exactGain, exactLeft, exactRight, 0.0f, true);
    for (size_t i = 0; i + 1 < input.size(); ++i)
    {
        EXPECT_EQ (fastLeft[i], vorn::fast::tanh (input[i])) << i;
        EXPECT_NEAR (fastLeft[i], exactLeft[i], 4.0e-7f) << i;
        EXPECT_EQ (fastRight[i], fastLeft[i]) << i;
    }
    EXPECT_EQ (fastLeft.back(), 0.0f); // not a number leaves as silence either way
    EXPECT_EQ (exactLeft.back(), 0.0f);
}

TEST (OutputStageFormulas, aSilentBlockStaysSilentAndTheGainGlidesOnThroughIt)
{
    float fast = -1.0f, exact = -1.0f;
    std::vector<float> left (256, 0.0f), right (256, 0.0f);
    run (fast, left, right, 0.0f, false);
    run (exact, left, right, 0.0f, true);
    ASSERT_EQ (fast, 1.0f);

    // OUTPUT moved to -12 dB: silent blocks still carry the glide, as the exact stage does.
    for (int block = 0; block < 60; ++block)
    {
        auto l = left, r = right;
        run (fast, l, r, -12.0f, false);
        run (exact, left, right, -12.0f, true);
        EXPECT_EQ (fast, exact) << block;
        EXPECT_EQ (l, left);
    }
    EXPECT_EQ (fast, std::pow (10.0f, -12.0f / 20.0f));
}

/*
 * Checks the final gain and tanh soft clip, applied in place to one or two channels. The gain is
 * carried from block to block and glides towards the level asked for in dB, so most tests first
 * run a block to set a starting gain and then ask for another. A negative gain means there is
 * nothing to glide from.
 */
#include "engine/OutputStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    constexpr double kRate = 48000.0;

    // The stage with its gain state, as the engine holds it.
    struct OutputStage
    {
        float outputGain = -1.0f;

        // The gain is passed by reference, so each call goes on from where the last one ended. The
        // right channel may be null for mono.
        void process (float* left, float* right, int n, float outputDb, double rate)
        {
            vorn::tembra::applyOutputStage (outputGain, left, right, n, outputDb, rate);
        }
    };
}

TEST (OutputStage, theFirstBlockStartsAtTheTargetAndSoftClips)
{
    OutputStage output;
    std::vector<float> left { 2.0f, -2.0f, 0.5f }, right { 0.0f, 10.0f, -0.25f };
    output.process (left.data(), right.data(), 3, 0.0f, kRate);
    EXPECT_FLOAT_EQ (output.outputGain, 1.0f);
    EXPECT_NEAR (left[0], 0.964f, 0.001f);
    EXPECT_FLOAT_EQ (left[0], std::tanh (2.0f));
    EXPECT_FLOAT_EQ (left[1], -std::tanh (2.0f));
    EXPECT_FLOAT_EQ (left[2], std::tanh (0.5f));
    EXPECT_FLOAT_EQ (right[1], std::tanh (10.0f));
    EXPECT_FLOAT_EQ (right[2], std::tanh (-0.25f));
}

TEST (OutputStage, aGainChangeSettlesWithinItsSmoothingTime)
{
    // -24 dB to +6 dB: a 10 ms one-pole, about two thirds of the way after
    // 10 ms, at the target (to single-precision rounding) by 150 ms.
    OutputStage output;
    std::vector<float> block (480, 0.0f);
    output.process (block.data(), nullptr, 480, -24.0f, kRate);
    const float from = std::pow (10.0f, -24.0f / 20.0f);
    const float to = std::pow (10.0f, 6.0f / 20.0f);
    ASSERT_FLOAT_EQ (output.outputGain, from);

    output.process (block.data(), nullptr, 480, 6.0f, kRate); // 10 ms
    const float progress = (output.outputGain - from) / (to - from);
    // One time constant covers 1 - 1/e, about 0.632 of the distance.
    EXPECT_NEAR (progress, 1.0f - std::exp (-1.0f), 0.01f);

    // With these, 15 time constants have passed. The remaining distance would be about 1.93 *
    // e^-15, or 6e-7, well inside the snapping range.
    for (int i = 0; i < 14; ++i)
        output.process (block.data(), nullptr, 480, 6.0f, kRate);
    EXPECT_NEAR (output.outputGain, to, 1.0e-4f * to);
    // Within 1e-5 of the target it snaps onto it, so the glide ends rather than creeping on.
    EXPECT_EQ (output.outputGain, to);
}

TEST (OutputStage, aNegativeGainTakesTheNextTargetAtOnceAndBelowMinus100dBIsSilence)
{
    OutputStage output;
    std::vector<float> block (16, 0.5f);
    output.process (block.data(), nullptr, 16, 6.0f, kRate);
    // Without this reset the gain would glide down from about 2.0 and the block would not be
    // silent.
    output.outputGain = -1.0f;
    // The first call overwrote the samples, so they are filled again.
    block.assign (16, 0.5f);
    output.process (block.data(), nullptr, 16, -120.0f, kRate);
    // -120 dB would be a gain of 0.000001 by the formula; the result must be exactly 0.
    EXPECT_EQ (output.outputGain, 0.0f);
    EXPECT_EQ (block, std::vector<float> (16, 0.0f));
}

// Only NaN turns into 0. Positive infinity clips to 1 like any very loud sample, and the sample
// after them is unaffected.
TEST (OutputStage, aNonFiniteSampleLeavesAsSilence)
{
    OutputStage output;
    std::vector<float> left { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.3f };
    output.process (left.data(), nullptr, 3, 0.0f, kRate);
    EXPECT_EQ (left[0], 0.0f);
    EXPECT_EQ (left[1], 1.0f);
    EXPECT_FLOAT_EQ (left[2], std::tanh (0.3f));
}

TEST (OutputStage, everyGlideEndsExactlyOnItsTarget)
{
    struct Case
    {
        float fromDb, toDb;
    };
    const Case cases[] = { { -24.0f, 6.0f }, { 6.0f, -24.0f }, { 0.0f, 6.0f }, { 0.0f, -3.0f }, { -6.0f, 0.0f }, { 5.5f, 6.0f } };
    for (const auto& c : cases)
    {
        OutputStage output;
        std::vector<float> block (480, 0.0f);
        output.process (block.data(), nullptr, 480, c.fromDb, kRate);
        for (int i = 0; i < 40; ++i) // 400 ms, forty smoothing times
            output.process (block.data(), nullptr, 480, c.toDb, kRate);
        // Compared exactly, because a one-pole in single precision can stall just short of its
        // target. The cases rise, fall and include a small move of half a dB.
        EXPECT_EQ (output.outputGain, std::pow (10.0f, c.toDb / 20.0f)) << c.fromDb << " to " << c.toDb;
    }
}

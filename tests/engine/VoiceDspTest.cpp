/*
 * Pins the voice's small DSP functions to expected values, from the velocity curve to the pitch
 * conversion. Most tests walk a table of inputs and results and name the input of a failing row,
 * so one run shows every bad row. The trigger latch and the expansion memo carry state from call
 * to call, so the order of their calls is part of the test. The LFO's fast sine and ease are
 * measured against double-precision functions over a grid instead.
 */
#include "engine/VoiceDsp.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
    using namespace vorn::tembra;

    // Compares false with everything, so EXPECT_NEAR also fails when a NaN gets through to a
    // result.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    // A parabola that starts at 0.13 and reaches 0.6 at 0.6 with slope 1 gives 0.3325 at 0.3, as
    // the table has it. Input outside 0..1 gives the value of the nearer end, and NaN counts as
    // zero.
    TEST (VelocityCurve, startsAt013AndJoinsTheLineAt06)
    {
        struct Case
        {
            float in;
            float out;
        };
        const Case cases[] = {
            { 0.0f, 0.13f },
            { 0.3f, 0.3325f },
            { 0.6f, 0.6f },
            { 0.8f, 0.8f },
            { 1.0f, 1.0f },
            { -0.5f, 0.13f },
            { 1.7f, 1.0f },
            { nan, 0.13f },
        };
        for (const auto& c : cases)
            EXPECT_NEAR (strikeVelocity (c.in), c.out, 1.0e-5f) << "velocity " << c.in;

        // Same value and slope where the curve meets the line.
        const float below = strikeVelocity (0.6f - 1.0e-3f);
        // The tolerance is 2 % of the 0.001 step, so a curve that meets the line with a slope off
        // by more than 0.02 fails here.
        EXPECT_NEAR (below, 0.6f - 1.0e-3f, 2.0e-5f);
        EXPECT_LT (strikeVelocity (0.2f), strikeVelocity (0.21f));
    }

    TEST (TriggerLatch, firesOnceAbove02AndReArmsOnlyAtOrBelow01)
    {
        // The first 0.25 fires, 0.3, 0.15 and 0.25 find the latch set, and exactly 0.1 releases
        // it, so the next 0.25 fires again. The closing 0.2 follows a release at 0.0 and still
        // gives no edge: the upper threshold itself does not fire.
        const std::vector<float> values { 0.0f, 0.25f, 0.3f, 0.15f, 0.25f, 0.1f, 0.25f, 0.05f, 0.15f, 0.15f, 0.21f, 0.2f, 0.0f, 0.2f };
        const std::vector<bool> edges { false, true, false, false, false, false, true, false, false, false, true, false, false, false };
        bool latched = false;
        for (size_t n = 0; n < values.size(); ++n)
            EXPECT_EQ (updateTriggerLatch (latched, values[n]), edges[n]) << "sample " << n;
    }

    TEST (TriggerLatch, aConstantBetweenTheThresholdsNeverFires)
    {
        bool latched = false;
        for (int n = 0; n < 1000; ++n)
            ASSERT_FALSE (updateTriggerLatch (latched, 0.15f));
        // Catches a latch that was set without reporting an edge.
        EXPECT_FALSE (latched);
    }

    TEST (ScaleQuantiser, picksTheNearestDegreeAndTheFirstOfEqualOnes)
    {
        const std::vector<int> major { 0, 2, 4, 5, 7, 9, 11 };
        const std::vector<int> minor { 0, 2, 3, 5, 7, 8, 10 };
        const std::vector<int> fifths { 0, 7 };
        const std::vector<int> chromatic { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
        const std::vector<int> none;

        struct Case
        {
            // Points at the vectors above, which must outlive the table.
            const std::vector<int>* scale;
            int root;
            float t;
            float expected;
        };
        // With fifths on root 7, 60 is 53 above the root: four octaves and 5. Degree 7 is nearest,
        // so the result is 7 + 48 + 7 = 62. The chromatic rows do not follow the tie rule: the
        // first of degrees 1 and 2 would turn 61.5 into 61, but 62 is expected. An empty scale
        // gives the nearest semitone.
        const Case cases[] = {
            { &major, 0, 60.5f, 60.0f }, // nearest degree 0
            { &major, 0, 61.6f, 62.0f }, // D
            { &major, 0, 61.0f, 60.0f }, // tie C / D: the lower degree comes first
            { &major, 0, 71.5f, 71.0f }, // tie B / next C: the degree comes before degree + 12
            { &major, 0, 71.6f, 72.0f }, // next octave's C
            { &major, 0, 59.6f, 60.0f },
            { &major, 2, 63.2f, 64.0f },     // D major: E
            { &major, 2, 62.9f, 62.0f },     // D major: D
            { &minor, 9, 57.4f, 57.0f },     // A minor: A
            { &minor, 9, 60.4f, 60.0f },     // A minor: C
            { &fifths, 0, 63.5f, 60.0f },    // tie 0 / 7
            { &fifths, 0, 70.0f, 72.0f },    // 12 is nearer than 7
            { &fifths, 7, 60.0f, 62.0f },    // G fifths: D (2 away) beats G (5 away)
            { &chromatic, 0, 61.5f, 62.0f }, // halves away from zero
            { &chromatic, 0, -0.5f, -1.0f },
            { &none, 0, 64.4f, 64.0f },
        };
        for (const auto& c : cases)
            EXPECT_FLOAT_EQ (quantiseToScale (c.t, *c.scale, c.root), c.expected)
                << "t " << c.t << " root " << c.root << " degrees " << c.scale->size();
    }

    TEST (EqualPowerPan, unityInTheMiddleAndFullyOnOneSideAtTheEnds)
    {
        struct Case
        {
            float position;
            float left;
            float right;
        };
        // The gains are the square root of 2 times the cosine and sine of (position + 1) * pi / 4,
        // which is 3 pi / 8 at 0.5. Positions beyond -1..1 count as the ends.
        const Case cases[] = {
            { -1.0f, 1.4142f, 0.0f },
            { 0.0f, 1.0f, 1.0f },
            { 1.0f, 0.0f, 1.4142f },
            { -3.0f, 1.4142f, 0.0f },
            { 2.0f, 0.0f, 1.4142f },
            { 0.5f, 1.4142f * std::cos (3.0f * kPiF / 8.0f), 1.4142f * std::sin (3.0f * kPiF / 8.0f) },
        };
        for (const auto& c : cases)
        {
            const auto gains = equalPowerPan (c.position);
            EXPECT_NEAR (gains.left, c.left, 1.0e-4f) << "pan " << c.position;
            EXPECT_NEAR (gains.right, c.right, 1.0e-4f) << "pan " << c.position;
            EXPECT_NEAR (gains.left * gains.left + gains.right * gains.right, 2.0f, 1.0e-3f);
        }
    }

    TEST (LfoWaves, valuesAtKnownPhasesAndSkews)
    {
        // The order gives the wave numbers 0 to 5 that lfoWaveValue takes; 6 and -1 in the table
        // are no wave and give 0.
        enum
        {
            sine,
            tri,
            saw,
            square,
            random,
            drift
        };
        struct Case
        {
            int wave;
            float phase;
            float skew;
            float expected;
        };
        // The skew is the phase where the first half of the cycle ends: the sine at 0.1 with skew
        // 0.2 is read at 0.5 * 0.1 / 0.2 = 0.25, its peak. The triangle at 0.51 with skew 0.02 is
        // (0.51 - 0.02) / 0.98 = half of the way down. The square is 1 below the skew and -1 from
        // it on.
        const Case cases[] = {
            { sine, 0.0f, 0.5f, 0.0f },
            { sine, 0.25f, 0.5f, 1.0f },
            { sine, 0.75f, 0.5f, -1.0f },
            { sine, 0.1f, 0.2f, 1.0f }, // skew 0.2: a quarter of the bent cycle at 0.1
            { tri, 0.0f, 0.5f, -1.0f },
            { tri, 0.25f, 0.5f, 0.0f },
            { tri, 0.5f, 0.5f, 1.0f },
            { tri, 0.75f, 0.5f, 0.0f },
            { tri, 0.02f, 0.02f, 1.0f },
            { tri, 0.51f, 0.02f, 0.0f }, // near ramp down
            { tri, 0.02f, 0.0f, 1.0f },  // skew held at 0.02
            { saw, 0.0f, 0.5f, -1.0f },
            { saw, 0.5f, 0.5f, 0.0f },
            { saw, 0.9999f, 0.5f, 0.9998f },
            { saw, 0.25f, 0.25f, 0.0f },
            { square, 0.2f, 0.25f, 1.0f },
            { square, 0.25f, 0.25f, -1.0f },
            { square, 0.9f, 0.25f, -1.0f },
            { square, 0.97f, 1.0f, 1.0f },
            { square, 0.99f, 1.0f, -1.0f }, // skew held at 0.98
            { random, 0.3f, 0.5f, 0.42f },
            { drift, 0.0f, 0.5f, -0.5f },
            { drift, 0.5f, 0.1f, 0.0f },
            { drift, 1.0f, 0.5f, 0.5f },
            { 6, 0.3f, 0.5f, 0.0f },
            { -1, 0.3f, 0.5f, 0.0f },
        };
        // The random wave returns the 0.42 passed in, and the drift eases from -0.5 to 0.5
        // whatever the skew.
        for (const auto& c : cases)
            EXPECT_NEAR (lfoWaveValue (c.wave, c.phase, c.skew, 0.42f, -0.5f, 0.5f), c.expected, 1.0e-4f)
                << "wave " << c.wave << " phase " << c.phase << " skew " << c.skew;
    }

    // The fast formulas' expansions of the LFO's sine and ease, made at a dense grid of phases over
    // a cycle and a little beyond, each evaluated over its whole reach as NearbyResult evaluates it
    // (the offset from the float the expansion was made at), against the double-precision functions.
    template <typename Expand, typename Truth>
    double worstExpansionError (Expand&& expand, Truth&& truth, float reach)
    {
        // A power of two makes each grid phase exact in float; each is tried at 33 offsets across
        // the reach.
        constexpr int points = 1 << 18, offsets = 16;
        double worst = 0.0;
        for (int i = -points / 16; i <= points + points / 16; ++i)
        {
            const auto at = (float) ((double) i / points);
            const Expansion e = expand (at);
            EXPECT_EQ (e.reach, reach);
            for (int j = -offsets; j <= offsets; ++j)
            {
                const float x = at + reach * (float) j / (float) offsets;
                // Adding the offset rounds x, so the true offset is taken back from it. One that
                // rounding pushed past the reach is skipped, as the expansion does not cover it.
                const float d = x - at;
                if (! (std::abs (d) <= e.reach))
                    continue;
                const float y = e.c0 + d * (e.c1 + d * (e.c2 + d * e.c3));
                worst = std::max (worst, std::abs ((double) y - truth ((double) x)));
            }
        }
        return worst;
    }

    TEST (LfoExpansions, theSineAndTheEaseAreWithinTheirBoundOverTheirWholeReach)
    {
        constexpr double pi = 3.141592653589793238;
        const auto sine = [] (double w)
        { return std::sin (2.0 * pi * w); };
        const auto ease = [] (double p)
        { return 0.5 - 0.5 * std::cos (pi * p); };
        const double sineError = worstExpansionError (lfoSineExpansion, sine, kLfoSineReach);
        const double easeError = worstExpansionError (lfoEaseExpansion, ease, kLfoEaseReach);
        EXPECT_LT (sineError, 1.0e-7);
        EXPECT_LT (easeError, 1.0e-7);

        // As the stages use it: the cubic within the reach, a new expansion far outside it.
        NearbyResult<0> memo;
        EXPECT_EQ (memo (lfoSineExpansion, 0.25f), 1.0f);
        // Half a reach r past the peak, sin (2 pi (0.25 + r / 2)) equals cos (pi r).
        EXPECT_NEAR (memo (lfoSineExpansion, 0.25f + 0.5f * kLfoSineReach), std::cos (pi * kLfoSineReach), 1.0e-7);
        EXPECT_NEAR (memo (lfoSineExpansion, 0.75f), -1.0f, 1.0e-7);

        for (const float bad : { nan, std::numeric_limits<float>::infinity() })
        {
            EXPECT_EQ (lfoSineExpansion (bad).c0, 0.0f);
            // A reach of 0 keeps an expansion made at a bad phase from covering other phases.
            EXPECT_EQ (lfoEaseExpansion (bad).reach, 0.0f);
        }
    }

    // Twelve semitones halve or double the frequency: 57 gives 220, and 60 gives 440 * 2^(-9 / 12)
    // = 261.6256.
    TEST (PitchToHz, a440AtNote69AndOctavesDouble)
    {
        EXPECT_FLOAT_EQ (pitchToHz (69.0f), 440.0f);
        EXPECT_NEAR (pitchToHz (57.0f), 220.0f, 1.0e-3f);
        EXPECT_NEAR (pitchToHz (60.0f), 261.6256f, 1.0e-3f);
    }
}

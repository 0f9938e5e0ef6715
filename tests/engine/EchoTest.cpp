#include "engine/Echo.h"
#include "EffectRender.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    using vorn::tembra::Echo;

    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;

    Echo::Params makeParams (int type, double beats, double bpm, float feedback, float level = 1.0f)
    {
        Echo::Params p;
        p.type = type;
        p.beats = beats;
        p.bpm = bpm;
        p.feedback = feedback;
        p.level = level;
        return p;
    }

    using vorn::tembra::test::Stereo;

    Stereo render (Echo& echo, const std::vector<float>& input, const Echo::Params& params)
    {
        return vorn::tembra::test::renderEffect (echo, input, params, kBlock);
    }

    size_t loudest (const std::vector<float>& x, size_t from, size_t to)
    {
        size_t best = from;
        for (size_t i = from; i < to; ++i)
            if (std::abs (x[i]) > std::abs (x[best]))
                best = i;
        return best;
    }
}

TEST (Echo, delayTargetIsTheTimeAtTheTempoInSamples)
{
    Echo echo;
    echo.prepare (kRate);
    const double length = echo.lineLength();
    ASSERT_EQ (echo.lineLength(), (int) (kRate * 4) + 16);

    struct Case
    {
        int type;
        double beats, bpm, samples;
    };
    const Case cases[] = {
        { Echo::typeTape, 1.0, 120.0, 24000.0 },     // 1/4 at 120 BPM
        { Echo::typeDigital, 0.75, 120.0, 18000.0 }, // 1/8.
        { Echo::typeTape, 0.25, 20.0, 36000.0 },
        { Echo::typeTape, 0.25, 10.0, 36000.0 }, // below 20 BPM: the 20 BPM figure
        { Echo::typeBucket, 0.25, 0.0, 36000.0 },
        { Echo::typeTape, 2.0, 20.0, length - 8.0 },          // 6 s does not fit: the longest
        { Echo::typeReverse, 2.0, 20.0, 0.5 * length - 8.0 }, // REVERSE: half the line
        { Echo::typeReverse, 1.0, 120.0, 24000.0 },
        { Echo::typeTape, 0.0, 120.0, 1.0 },
        { 7, 2.0, 20.0, 0.5 * length - 8.0 }, // the type is clamped to REVERSE
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (echo.targetDelay (makeParams (c.type, c.beats, c.bpm, 0.4f)), c.samples)
            << c.type << " " << c.beats << " " << c.bpm;
}

TEST (Echo, digitalRepeatsPingPongAtTheDelay)
{
    Echo echo;
    echo.prepare (kRate);
    const auto params = makeParams (Echo::typeDigital, 0.25, 120.0, 1.0f, 0.5f); // 6000 samples
    std::vector<float> input (20000, 0.0f);
    input[100] = 1.0f;
    const auto out = render (echo, input, params);

    // The first repeat is on the left only, exactly one delay later, at ECHO LEVEL.
    EXPECT_EQ (loudest (out.left, 0, 9000), 6100u);
    EXPECT_FLOAT_EQ (out.left[6100], 0.5f);
    for (size_t i = 0; i < 9000; ++i)
        ASSERT_EQ (out.right[i], 0.0f) << i;

    // The second comes back on the right, darker and smaller.
    const size_t second = loudest (out.right, 9000, 15000);
    EXPECT_NEAR ((double) second, 12100.0, 3.0);
    EXPECT_LT (std::abs (out.right[second]), 0.5f);
    EXPECT_GT (std::abs (out.right[second]), 0.05f);
}

TEST (Echo, aTypeChangeEmptiesTheLines)
{
    Echo echo;
    echo.prepare (kRate);
    std::vector<float> input (30000, 0.0f);
    for (size_t i = 0; i < 2000; ++i)
        input[i] = 0.5f * (float) std::sin ((double) i * 0.05);
    render (echo, input, makeParams (Echo::typeTape, 0.5, 120.0, 0.8f));

    Echo kept;
    kept.prepare (kRate);
    render (kept, input, makeParams (Echo::typeTape, 0.5, 120.0, 0.8f));

    const std::vector<float> silence (30000, 0.0f);
    const auto stillRinging = render (kept, silence, makeParams (Echo::typeTape, 0.5, 120.0, 0.8f));
    const auto emptied = render (echo, silence, makeParams (Echo::typeBucket, 0.5, 120.0, 0.8f));
    EXPECT_GT (std::abs (stillRinging.left[loudest (stillRinging.left, 0, silence.size())]), 0.01f);
    EXPECT_EQ (emptied.left, silence);
    EXPECT_EQ (emptied.right, silence);
}

TEST (Echo, fullFeedbackStaysBoundedInEveryType)
{
    for (int type = 0; type < Echo::typeCount; ++type)
    {
        SCOPED_TRACE (testing::Message() << "type " << type);
        Echo echo;
        echo.prepare (kRate);
        juce::Random random (5);
        std::vector<float> input ((size_t) kRate * 6, 0.0f);
        for (size_t i = 0; i < 48000; ++i)
            input[i] = 4.0f * (random.nextFloat() * 2.0f - 1.0f);
        const auto out = render (echo, input, makeParams (type, 0.25, 180.0, 1.0f));

        float peak = 0.0f;
        for (size_t i = 48000; i < input.size(); ++i)
            peak = std::max ({ peak, std::abs (out.left[i]), std::abs (out.right[i]) });
        EXPECT_TRUE (std::isfinite (peak));
        EXPECT_GT (peak, 0.01f);
        EXPECT_LT (peak, 6.0f); // the loop saturates near 1 (clips at 2 for DIGITAL)
    }
}

TEST (Echo, bucketRepeatsDarkenAgainstDigital)
{
    // White noise through one repeat: BUCKET's two-pole 3 kHz keeps far less of the top octave.
    auto highShare = [] (int type)
    {
        Echo echo;
        echo.prepare (kRate);
        juce::Random random (8);
        std::vector<float> input (30000, 0.0f);
        for (size_t i = 0; i < 4000; ++i)
            input[i] = random.nextFloat() * 2.0f - 1.0f;
        const auto out = render (echo, input, makeParams (type, 0.25, 120.0, 1.0f));
        // Second repeat (on the right): energy of the sample differences against the energy.
        double diff = 0.0, all = 0.0;
        for (size_t i = 12000; i < 16000; ++i)
        {
            diff += std::pow (out.right[i] - out.right[i - 1], 2.0);
            all += std::pow (out.right[i], 2.0);
        }
        return diff / std::max (all, 1.0e-12);
    };
    EXPECT_LT (highShare (Echo::typeBucket), 0.5 * highShare (Echo::typeDigital));
}

TEST (Echo, nonFiniteInputNeverLeavesANonFiniteState)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int type = 0; type < Echo::typeCount; ++type)
    {
        SCOPED_TRACE (testing::Message() << "type " << type);
        Echo echo;
        echo.prepare (kRate);
        std::vector<float> input (48000, 0.1f);
        for (size_t i = 0; i < input.size(); i += 50)
            input[i] = (i / 50) % 3 == 0 ? nan : (i / 50) % 3 == 1 ? -inf
                                                                   : 3.0e38f;
        auto out = render (echo, input, makeParams (type, 0.25, 120.0, 1.0f));
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (out.left[i])) << i;
            ASSERT_TRUE (std::isfinite (out.right[i])) << i;
        }

        Echo::Params bad = makeParams (type, std::numeric_limits<double>::quiet_NaN(), inf, nan, 1.0f);
        out = render (echo, std::vector<float> (4800, 0.2f), bad);
        for (size_t i = 0; i < out.left.size(); ++i)
            ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << i;
    }
}

TEST (Echo, nothingRunsBeforePrepare)
{
    Echo echo;
    EXPECT_FALSE (echo.isPrepared());
    std::vector<float> left (64, 0.5f), right (64, 0.5f);
    const std::vector<float> input (64, 1.0f);
    echo.process (input.data(), input.data(), left.data(), right.data(), 64, makeParams (Echo::typeTape, 0.25, 120.0, 0.5f));
    EXPECT_EQ (left, std::vector<float> (64, 0.5f));
    EXPECT_EQ (right, std::vector<float> (64, 0.5f));
}

TEST (Echo, aRateThatIsNotAPositiveNumberPreparesFortyEightKilohertzLines)
{
    struct Case
    {
        double rate;
        double expected;
    };
    const Case cases[] = {
        { 0.0, 48000.0 },
        { -44100.0, 48000.0 },
        { std::nan (""), 48000.0 },
        { std::numeric_limits<double>::infinity(), 48000.0 },
        { 96000.0, 96000.0 },
        { 22050.0, 22050.0 },
    };
    for (const auto& c : cases)
    {
        Echo echo;
        echo.prepare (c.rate);
        EXPECT_EQ (echo.lineLength(), (int) (c.expected * 4.0) + 16) << c.rate;
        // 1/4 at 120 BPM is half a second at the rate the lines were made for.
        EXPECT_DOUBLE_EQ (echo.targetDelay (makeParams (Echo::typeTape, 1.0, 120.0, 0.5f)), 0.5 * c.expected) << c.rate;
    }
}

TEST (Echo, theWowAndFlutterSinesByTheirRecurrenceStayWithinABillionthOverEachRun)
{
    // The default formulas step the modulating sines on by s[n+1] = 2 cos(w) s[n] - s[n-1] from
    // the phase at a block's start, for kRun samples at most. Over starting phases all round the
    // cycle and steps from far slower than the slowest wow at the highest rate to far faster
    // than any flutter at the lowest, each value stays at the library's sine of the phase reached.
    double largest = 0.0;
    for (const double step : { 1.0e-7, 1.1458e-5, 1.3125e-4, 7.875e-4, 1.0e-2 })
        for (int start = 0; start < 16; ++start)
        {
            const double phase0 = (double) start / 16.0 + 0.013;
            vorn::dsp::SineRecurrence sine;
            sine.start (phase0, step);
            for (int i = 0; i < vorn::dsp::SineRecurrence::kRun; ++i)
                largest = std::max (largest, std::abs (sine.next() - std::sin (vorn::dsp::kTwoPi * (phase0 + step * (double) i))));
        }
    EXPECT_LT (largest, 1.0e-9);
}

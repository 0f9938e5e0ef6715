/*
 * Feeds Escucha a side chain sample by sample and checks the frequency and root it reports, its
 * onset pulses, its modulation sources and its THROUGH signal. A Listener prepares one Escucha,
 * hands it the settings at every block start and steps it with a signal computed from the running
 * sample number. Results come back in three ways: through the two atomics, through source() after
 * a step, and as the return value of step() itself. Estimates build up over time, so the pitch
 * tests listen for a second or more before they look.
 */
#include "engine/Escucha.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>

namespace
{
    using vorn::tembra::Escucha;

    constexpr double kRate = 48000.0;
    constexpr int kBlock = 256;

    // degreeCount is both the place to write the next degree and, at the end, the number of
    // degrees. An empty list leaves the scale without degrees.
    Escucha::BlockSettings settings (std::initializer_list<int> degrees, bool on = true, float sense = 0.5f,
                                     float gainDb = 0.0f, float through = 0.0f)
    {
        Escucha::BlockSettings s;
        s.on = on;
        s.sense = sense;
        s.gainDb = gainDb;
        s.through = through;
        for (int d : degrees)
            s.degrees[(size_t) s.degreeCount++] = d;
        return s;
    }

    // The list is a named constant at namespace scope, so the array behind it lives as long as the
    // tests that pass it on.
    const std::initializer_list<int> kMajor { 0, 2, 4, 5, 7, 9, 11 };

    // Feeds `samples` side-chain samples made by `signal(n)` in blocks; returns the number of
    // onset pulses (rising edges of ESCUCHA HIT) seen.
    struct Listener
    {
        // The atomics must stay declared before escucha: members are built in this order and
        // destroyed in reverse, so they exist for as long as the object that was given them.
        std::atomic<float> heardFrequency { 0.0f };
        std::atomic<std::int32_t> heardRoot { -1 };
        Escucha escucha { heardFrequency, heardRoot };
        Escucha::BlockSettings blockSettings;
        // Runs on across calls of listen, which keeps both the signal's phase and the block grid.
        // After 48000 samples, for example, the next call starts 128 samples into a block, and
        // beginBlock comes next at 48128.
        long long clock = 0;

        explicit Listener (const Escucha::BlockSettings& s) : blockSettings (s) { escucha.prepare (kRate); }

        int listen (long long samples, const std::function<float (long long)>& signal)
        {
            juce::ScopedNoDenormals noDenormals;
            int pulses = 0;
            // Starting from the present value keeps a pulse that is still high from an earlier
            // call from being counted again.
            float lastHit = escucha.source (Escucha::hitSource);
            for (long long i = 0; i < samples; ++i, ++clock)
            {
                if (clock % kBlock == 0)
                    escucha.beginBlock (blockSettings);
                // The signal is evaluated before the step, so a signal that reads the sources sees
                // them as the previous sample left them.
                escucha.step (signal (clock));
                const float hit = escucha.source (Escucha::hitSource);
                pulses += hit > 0.5f && lastHit < 0.5f ? 1 : 0;
                lastHit = hit;
            }
            return pulses;
        }
    };

    std::function<float (long long)> sine (double hz, float amplitude = 0.5f)
    {
        return [hz, amplitude] (long long n)
        { return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) n / kRate); };
    }

    // Bursts of a constant level starting at the given times (ms), 10 ms long.
    std::function<float (long long)> bursts (std::initializer_list<double> startsMs, float level)
    {
        // The start times are turned into sample numbers once and captured by value, since the
        // returned function outlives this call. A burst at 20 ms covers samples 960 to 1439.
        std::vector<long long> starts;
        for (double ms : startsMs)
            starts.push_back ((long long) (ms * 0.001 * kRate));
        return [starts, level] (long long n)
        {
            for (long long s : starts)
                if (n >= s && n < s + (long long) (0.010 * kRate))
                    return level;
            return 0.0f;
        };
    }
}

TEST (Escucha, hearsASteadySineAtItsFrequency)
{
    for (const double hz : { 80.0, 110.0, 220.0, 261.63, 440.0, 880.0, 1200.0 })
    {
        Listener listener (settings (kMajor));
        listener.listen ((long long) kRate, sine (hz));
        EXPECT_NEAR (listener.heardFrequency.load(), hz, 0.01 * hz) << hz;
    }
}

TEST (Escucha, a220HzSineIsPitchMinusAQuarterAndFollowsTheKeyOfA)
{
    Listener listener (settings (kMajor));
    // Before anything is heard there is no root, so the 9 below can only come from the tone.
    EXPECT_EQ (listener.escucha.root(), -1);
    listener.listen ((long long) kRate, sine (220.0));
    EXPECT_NEAR (listener.heardFrequency.load(), 220.0f, 2.2f);
    EXPECT_NEAR (listener.escucha.source (Escucha::pitchSource), -0.25f, 0.01f);
    EXPECT_EQ (listener.escucha.root(), 9);
    EXPECT_EQ (listener.heardRoot.load(), 9);
    EXPECT_GT (listener.escucha.source (Escucha::envelopeSource), 0.5f);
}

TEST (Escucha, theFollowedKeyMovesWithWhatIsHeard)
{
    Listener listener (settings (kMajor));
    listener.listen ((long long) kRate, sine (220.0));
    ASSERT_EQ (listener.escucha.root(), 9);
    listener.listen ((long long) (3 * kRate), sine (261.63)); // C, heard longer than A
    EXPECT_EQ (listener.escucha.root(), 0);

    // Silence keeps the estimate as it was.
    listener.listen ((long long) (2 * kRate), [] (long long)
                     { return 0.0f; });
    EXPECT_EQ (listener.escucha.root(), 0);
}

TEST (Escucha, noRootIsFollowedForAChromaticOrEmptyScale)
{
    // All twelve roots of a chromatic scale hold the same notes, so none can be preferred, and an
    // empty scale has nothing to match. The frequency is checked as well, to show that the tone
    // was heard and only the root is withheld.
    for (const auto& s : { settings ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }), settings ({}) })
    {
        Listener listener (s);
        listener.listen ((long long) kRate, sine (220.0));
        EXPECT_NEAR (listener.heardFrequency.load(), 220.0f, 2.2f);
        EXPECT_EQ (listener.escucha.root(), -1);
        EXPECT_EQ (listener.heardRoot.load(), -1);
    }
}

TEST (Escucha, onsetsCloserThanTheRestGiveOnePulse)
{
    struct Case
    {
        double gapMs;
        int pulses;
    };
    // The gap runs from start to start: with 40 ms the bursts begin at 20 and 60 ms and count as
    // one onset, with 70 ms as two.
    for (const auto& c : { Case { 40.0, 1 }, Case { 70.0, 2 }, Case { 200.0, 2 } })
    {
        Listener listener (settings (kMajor));
        EXPECT_EQ (listener.listen ((long long) (0.5 * kRate), bursts ({ 20.0, 20.0 + c.gapMs }, 0.5f)), c.pulses) << c.gapMs;
    }
}

TEST (Escucha, anOnsetPulseLastsFifteenMilliseconds)
{
    Listener listener (settings (kMajor));
    long long high = 0;
    listener.listen ((long long) (0.2 * kRate), [&] (long long n)
                     {
        // The signal doubles as a probe that counts the samples on which the pulse is high. It
        // sees each value one sample late, which doesn't change the count, as the pulse ends well
        // within the 200 ms. 15 ms are 720 samples.
        high += listener.escucha.source (Escucha::hitSource) > 0.5f ? 1 : 0;
        return bursts ({ 10.0 }, 0.5f) (n); });
    EXPECT_NEAR ((double) high, 0.015 * kRate, 2.0);
}

TEST (Escucha, senseSetsTheOnsetThreshold)
{
    // SENSE 1 needs the onset follower above 0.002 and 1.3 x the reference; SENSE 0 above 0.052
    // and 3 x the reference.
    struct Case
    {
        float sense;
        float level;
        int pulses;
    };
    // 0.04 stays under the 0.052 that SENSE 0 asks for and 0.001 under the 0.002 of SENSE 1, so
    // neither gives a pulse, while 0.01 is enough for SENSE 1 only.
    for (const auto& c : { Case { 1.0f, 0.01f, 1 }, Case { 0.0f, 0.01f, 0 }, Case { 0.0f, 0.04f, 0 },
                           Case { 0.0f, 0.2f, 1 }, Case { 1.0f, 0.001f, 0 } })
    {
        Listener listener (settings (kMajor, true, c.sense));
        EXPECT_EQ (listener.listen ((long long) (0.2 * kRate), bursts ({ 20.0 }, c.level)), c.pulses)
            << "sense " << c.sense << " level " << c.level;
    }
}

TEST (Escucha, throughPassesTheGainedInputOnlyWhileOn)
{
    Listener onListener (settings (kMajor)), offListener (settings (kMajor));
    auto& on = onListener.escucha;
    auto& off = offListener.escucha;
    // These blocks are begun and stepped by hand, so the settings given here replace those the
    // listeners were made with.
    on.beginBlock (settings (kMajor, true, 0.5f, 6.0f, 0.5f));
    off.beginBlock (settings (kMajor, false, 0.5f, 6.0f, 0.5f));
    const float gain = std::pow (10.0f, 6.0f / 20.0f);
    // The gain makes about 0.499 of 0.25, and THROUGH halves that to 0.249. AUDIO IN is taken
    // before THROUGH, so it shows the 0.499.
    EXPECT_FLOAT_EQ (on.step (0.25f), 0.25f * gain * 0.5f);
    EXPECT_FLOAT_EQ (on.source (Escucha::audioInSource), 0.25f * gain);
    EXPECT_EQ (off.step (0.25f), 0.0f);
    for (int s = 0; s < Escucha::sourceCount; ++s)
        EXPECT_EQ (off.source (s), 0.0f) << s;

    // -100 dB or lower is no gain at all.
    on.beginBlock (settings (kMajor, true, 0.5f, -120.0f, 1.0f));
    // A plain conversion of -120 dB would leave about 0.0000009 here, so the exact zero shows that
    // the gain is cut off altogether.
    EXPECT_EQ (on.step (0.9f), 0.0f);
}

TEST (Escucha, aNonFiniteSideChainSampleEntersAsSilence)
{
    // With 0 dB and THROUGH at 1, step returns the sample as it entered, so a NaN turned into
    // silence shows up as exactly 0.
    Listener listener (settings (kMajor, true, 0.5f, 0.0f, 1.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto tone = sine (220.0);
    float worstThrough = 0.0f;
    bool allFinite = true;
    listener.listen ((long long) kRate, [&] (long long n)
                     {
        for (int s = 0; s < Escucha::sourceCount; ++s)
            allFinite = allFinite && std::isfinite (listener.escucha.source (s));
        // About one sample in 150 is not finite, 319 in the whole second, few enough for the pitch
        // and root still to be found. Had one NaN reached a follower that feeds on its own last
        // value, it would have stayed there.
        return n % 300 == 0 ? nan : n % 301 == 0 ? inf : tone (n); });
    EXPECT_TRUE (allFinite);
    worstThrough = listener.escucha.step (nan);
    EXPECT_EQ (worstThrough, 0.0f);
    EXPECT_EQ (listener.escucha.source (Escucha::audioInSource), 0.0f);
    EXPECT_NEAR (listener.heardFrequency.load(), 220.0f, 2.2f);
    EXPECT_EQ (listener.escucha.root(), 9);
}

/*
 * Renders noise bursts, impulses and sines through freshly prepared reverbs and judges the result
 * by exact sample equality, by summed energy or by decay slope. Most tests go through render,
 * which feeds the input in blocks of 256 samples; a few call process directly to choose null
 * inputs or per-block parameters. A reverb must be prepared before it sounds, and it carries its
 * tail from one render to the next, which the reset and bad-input tests rely on. Equality tests on
 * rendered noise also demand some energy, so that two silent outputs cannot pass as a match.
 */
#include "engine/SpaceReverb.h"
#include "EffectRender.h"
#include "SignalProbe.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // Sample positions in the tests below are written for this rate: 48000 samples are one second,
    // 2400 are 50 ms.
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 256;

    using Params = vorn::SpaceReverb::Params;

    // Fields not named here keep the defaults of Params, among them the choice of formulas; a test
    // that needs another value sets it on the returned copy.
    Params makeParams (int type, float size, float decay, float level = 1.0f)
    {
        Params p;
        p.type = type;
        p.size = size;
        p.decay = decay;
        p.level = level;
        return p;
    }

    using vorn::tembra::test::Stereo;

    // The reverb is taken by reference and is not reset here, so a second call with the same
    // instance goes on from the tail the first one left.
    Stereo render (vorn::SpaceReverb& reverb, const std::vector<float>& input, const Params& params)
    {
        return vorn::tembra::test::renderEffect (reverb, input, params, kBlock);
    }

    // The generator is seeded on each call, so equal arguments give equal samples, which the
    // bit-exact comparisons need. The noise lies in -1 to 1 and is followed by zeros; a burst
    // longer than the length is cut to the length, leaving no silent part.
    std::vector<float> noiseBurst (size_t length, size_t burst, int seed)
    {
        juce::Random random (seed);
        std::vector<float> x (length, 0.0f);
        for (size_t i = 0; i < std::min (burst, length); ++i)
            x[i] = random.nextFloat() * 2.0f - 1.0f;
        return x;
    }

    // Sums the squares of both channels over from up to but not including to, which must not
    // exceed the signal's length. One factor is widened first, so the products and the sum are
    // worked out in double. A single NaN sample makes the whole result NaN, which the finiteness
    // tests make use of.
    double energy (const Stereo& s, size_t from, size_t to)
    {
        double e = 0.0;
        for (size_t i = from; i < to; ++i)
            e += (double) s.left[i] * s.left[i] + (double) s.right[i] * s.right[i];
        return e;
    }

    // Energy of a signal in a band of frequencies: Goertzel powers summed over 1 Hz steps (the
    // crossfading taps of an octave shifter spread a partial into side bands).
    double bandEnergy (const std::vector<float>& x, size_t from, size_t to, double lowHz, double highHz)
    {
        const std::vector<double> part (x.begin() + (std::ptrdiff_t) from, x.begin() + (std::ptrdiff_t) to);
        double sum = 0.0;
        // Both ends of the band are included, so 600 to 720 Hz sums 121 powers. A window of half a
        // second resolves about 2 Hz, so neighbouring steps overlap and the sum is no absolute
        // energy; it is meant for ratios between bands measured over the same window.
        for (double hz = lowHz; hz <= highHz; hz += 1.0)
            sum += std::pow (vorn::tembra::test::goertzelMagnitude (part, hz, kRate), 2.0);
        return sum;
    }
}

// Two fresh reverbs get the same input and differ only in the decay asked for. If both figures are
// limited to the same value before anything is derived from them, the outputs must be equal to the
// last bit, so no tolerance is allowed.
TEST (SpaceReverb, decayValuesThatClampToTheSameFigureGiveIdenticalOutput)
{
    struct Case
    {
        int type;
        float decayA, decayB;
    };
    // The second figure of each pair is the limit itself, the first lies beyond it. ROOM asked for
    // 12 s must therefore sound exactly like ROOM asked for 2.5 s.
    const Case cases[] = {
        { vorn::SpaceReverb::typeRoom, 12.0f, 2.5f },   // ROOM stops at 2.5 s
        { vorn::SpaceReverb::typeHall, 0.1f, 0.2f },    // below the range acts as 0.2 s
        { vorn::SpaceReverb::typeHall, 40.0f, 30.0f },  // HALL stops at 30 s
        { vorn::SpaceReverb::typeSpring, 12.0f, 6.0f }, // SPRING stops at 6 s
        { vorn::SpaceReverb::typeSpring, 0.05f, 0.2f },
        { vorn::SpaceReverb::typeCloud, 0.0f, 0.2f },
    };
    const auto input = noiseBurst (24000, 2400, 3);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " decay " << c.decayA << " vs " << c.decayB);
        vorn::SpaceReverb a, b;
        a.prepare (kRate);
        b.prepare (kRate);
        const auto outA = render (a, input, makeParams (c.type, 0.6f, c.decayA));
        const auto outB = render (b, input, makeParams (c.type, 0.6f, c.decayB));
        EXPECT_EQ (outA.left, outB.left);
        EXPECT_EQ (outA.right, outB.right);
        // Two silent renders would also compare equal; this makes sure there was sound to compare.
        EXPECT_GT (energy (outA, 0, input.size()), 1.0e-3);
    }
}

// Both decays stay under ROOM's limit of 2.5 s, so neither is clamped. One second in, a 1.0 s
// decay has fallen about 60 dB and a 2.4 s decay about 25 dB, so the factor of 10 (10 dB) in the
// second half leaves a wide margin.
TEST (SpaceReverb, longerDecayInsideTheRangeRingsLonger)
{
    const auto input = noiseBurst (96000, 2400, 5);
    vorn::SpaceReverb shortOne, longOne;
    shortOne.prepare (kRate);
    longOne.prepare (kRate);
    const auto a = render (shortOne, input, makeParams (vorn::SpaceReverb::typeRoom, 0.5f, 1.0f));
    const auto b = render (longOne, input, makeParams (vorn::SpaceReverb::typeRoom, 0.5f, 2.4f));
    EXPECT_GT (energy (b, 48000, 96000), 10.0 * energy (a, 48000, 96000));
}

TEST (SpaceReverb, hallImpulseFallsSixtyDecibelsInAboutItsDecayTime)
{
    for (const float decay : { 1.0f, 2.0f, 4.0f })
    {
        SCOPED_TRACE (testing::Message() << "decay " << decay);
        vorn::SpaceReverb reverb;
        reverb.prepare (kRate);
        // Twice the decay time leaves room for about 120 dB of fall, so cutting the tail off at
        // the end hardly bends the part of the curve that is measured.
        std::vector<float> input ((size_t) (kRate * decay * 2.0), 0.0f);
        input[0] = 1.0f;
        const auto out = render (reverb, input, makeParams (vorn::SpaceReverb::typeHall, 0.5f, decay));

        // Schroeder backward integration; the slope between -5 and -35 dB gives the decay rate.
        std::vector<double> remaining (input.size() + 1, 0.0);
        // Runs backwards so that remaining[i] holds the energy from sample i to the end. The extra
        // last element stays 0 and starts the sum, and the curve can only fall as i grows, which
        // gives timeAt a clear first crossing.
        for (size_t i = input.size(); i-- > 0;)
            remaining[i] = remaining[i + 1] + (double) out.left[i] * out.left[i] + (double) out.right[i] * out.right[i];
        // The thresholds are fractions of the total, so a silent render would give a threshold of
        // 0 that nothing falls below.
        ASSERT_GT (remaining[0], 0.0);
        // Finds the first moment the remaining energy is under the given level relative to the
        // total. The level is divided by 10, not 20, because these are energies: -5 dB is a factor
        // of about 0.316. A level never reached returns the full length.
        auto timeAt = [&] (double db)
        {
            const double threshold = remaining[0] * std::pow (10.0, db / 10.0);
            for (size_t i = 0; i < remaining.size(); ++i)
                if (remaining[i] < threshold)
                    return (double) i / kRate;
            return (double) remaining.size() / kRate;
        };
        // The span covers 30 dB, so doubling it gives the time for 60 dB. With a decay of 2 s it
        // should take about 1 s, and results from 1.7 to 2.3 s pass. Leaving out the first 5 dB
        // keeps the onset out of the slope.
        const double t60 = (timeAt (-35.0) - timeAt (-5.0)) * 2.0;
        EXPECT_NEAR (t60, decay, 0.15 * decay);
    }
}

// Two reverbs get the same history and only one is reset. The kept one proves that a tail was
// still sounding at that point, so the silence of the other comes from reset and not from a tail
// that had died by itself.
TEST (SpaceReverb, resetEmptiesTheTailAtOnce)
{
    for (int type = 0; type < vorn::SpaceReverb::typeCount; ++type)
    {
        SCOPED_TRACE (testing::Message() << "type " << type);
        const auto params = makeParams (type, 0.8f, 8.0f);
        vorn::SpaceReverb kept, emptied;
        kept.prepare (kRate);
        emptied.prepare (kRate);
        render (kept, noiseBurst (9600, 9600, 7), params);
        render (emptied, noiseBurst (9600, 9600, 7), params);

        const std::vector<float> silence (4800, 0.0f);
        EXPECT_GT (energy (render (kept, silence, params), 0, silence.size()), 1.0e-3);
        emptied.reset();
        // Exactly zero is asked for, not merely quiet: one sample left in a delay or filter memory
        // would show here.
        EXPECT_EQ (energy (render (emptied, silence, params), 0, silence.size()), 0.0);
    }
}

TEST (SpaceReverb, shimmerCarriesAnOctaveUpThatOtherTypesDoNot)
{
    // The 330 Hz sine lasts one second of the two, and the ratio is measured from 1.25 to 1.75 s.
    // By then the input is silent, so only what the reverb itself keeps sounding is compared.
    const size_t length = 96000;
    std::vector<float> input (length, 0.0f);
    for (size_t i = 0; i < 48000; ++i)
        input[i] = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * (double) i / kRate);

    auto octaveRatio = [&] (int type)
    {
        vorn::SpaceReverb reverb;
        reverb.prepare (kRate);
        const auto out = render (reverb, input, makeParams (type, 0.5f, 6.0f));
        // The upper band surrounds 660 Hz, the octave of the input, and the lower one 330 Hz.
        // Dividing by the lower band removes the differences in loudness between the types.
        return bandEnergy (out.left, 60000, 84000, 600.0, 720.0) / bandEnergy (out.left, 60000, 84000, 300.0, 360.0);
    };
    EXPECT_GT (octaveRatio (vorn::SpaceReverb::typeShimmer), 0.05);
    for (const int type : { vorn::SpaceReverb::typeHall, vorn::SpaceReverb::typeRoom, vorn::SpaceReverb::typePlate, vorn::SpaceReverb::typeCloud })
        EXPECT_LT (octaveRatio (type), 0.005) << type;
}

// The spacing is a whole number of samples, so 44.1 and 48 kHz share 5, while twice 48 kHz gives
// 11 and not 10. The low and high rates show the range from 1 to 31.
TEST (SpaceReverb, springSpacesItsDispersionStagesByTheRate)
{
    struct Case
    {
        double rate;
        int spacing;
    };
    for (const auto& c : { Case { 44100.0, 5 }, Case { 48000.0, 5 }, Case { 96000.0, 11 }, Case { 8000.0, 1 }, Case { 384000.0, 31 } })
        EXPECT_EQ (vorn::SpaceReverb::dispersionSpacing (c.rate), c.spacing) << c.rate;
}

// Two instances with the same settings and input must agree bit for bit, so nothing in the
// starting state may differ from one instance to another.
TEST (SpaceReverb, springIsTheSameFromEveryFreshStart)
{
    const auto input = noiseBurst (24000, 1200, 9);
    vorn::SpaceReverb a, b;
    a.prepare (kRate);
    b.prepare (kRate);
    const auto params = makeParams (vorn::SpaceReverb::typeSpring, 0.4f, 3.0f);
    const auto outA = render (a, input, params);
    EXPECT_EQ (outA.left, render (b, input, params).left);
    EXPECT_GT (energy (outA, 0, input.size()), 1.0e-3);
}

TEST (SpaceReverb, nullInputReadsAsSilenceAndNothingRunsBeforePrepare)
{
    // The outputs are filled with 0.25 beforehand so that an untouched buffer can be told from one
    // overwritten with zeros.
    std::vector<float> left (kBlock, 0.25f), right (kBlock, 0.25f);
    const auto params = makeParams (vorn::SpaceReverb::typeSpring, 0.5f, 2.0f);

    vorn::SpaceReverb unprepared;
    EXPECT_FALSE (unprepared.isPrepared());
    const std::vector<float> loud (kBlock, 0.9f);
    // Loud input with full level would be heard at once if process did any work here; before
    // prepare it must leave the outputs as they are.
    unprepared.process (loud.data(), loud.data(), left.data(), right.data(), kBlock, params);
    EXPECT_EQ (left, std::vector<float> (kBlock, 0.25f));

    for (int type = 0; type < vorn::SpaceReverb::typeCount; ++type)
    {
        vorn::SpaceReverb reverb;
        reverb.prepare (kRate);
        // A fresh reverb has no tail, so null inputs read as silence give nothing to hear, and the
        // 0.25 already in the outputs must survive unchanged in both channels.
        reverb.process (nullptr, nullptr, left.data(), right.data(), kBlock, makeParams (type, 0.5f, 2.0f));
        EXPECT_EQ (left, std::vector<float> (kBlock, 0.25f)) << type;
        EXPECT_EQ (right, std::vector<float> (kBlock, 0.25f)) << type;
    }
}

TEST (SpaceReverb, nonFiniteOrHugeInputNeverLeavesANonFiniteState)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int type = 0; type < vorn::SpaceReverb::typeCount; ++type)
    {
        SCOPED_TRACE (testing::Message() << "type " << type);
        vorn::SpaceReverb reverb;
        reverb.prepare (kRate);
        auto input = noiseBurst (48000, 48000, 11 + type);
        // Every 97th sample is replaced in turn: sample 0 is NaN, 97 infinity, 194 minus infinity,
        // 291 a finite value close to the largest float, and 388 NaN again. The last kind matters
        // because it passes a finiteness check on the input but can overflow in later sums.
        for (size_t i = 0; i < input.size(); i += 97)
            input[i] = (i / 97) % 4 == 0 ? nan : (i / 97) % 4 == 1 ? inf
                                             : (i / 97) % 4 == 2   ? -inf
                                                                   : 3.0e38f;
        // The largest size and a long decay keep the loops recirculating, so a bad value that
        // entered a memory would keep coming back in the output.
        const auto params = makeParams (type, 1.0f, 12.0f);
        auto out = render (reverb, input, params);
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            // ASSERT leaves the test at the first bad sample, since one that recirculates could
            // otherwise report thousands of failures.
            ASSERT_TRUE (std::isfinite (out.left[i])) << i;
            ASSERT_TRUE (std::isfinite (out.right[i])) << i;
        }

        // After the bad input, ordinary input still gives ordinary output.
        out = render (reverb, noiseBurst (4800, 4800, 2), params);
        // The same instance is used without a reset, so this shows that it recovers by itself. The
        // energy must also be above zero: falling silent for good after bad input would not count
        // as recovery.
        EXPECT_TRUE (std::isfinite (energy (out, 0, 4800)));
        EXPECT_GT (energy (out, 0, 4800), 0.0);
    }
}

TEST (SpaceReverb, prepareAtAnotherRateKeepsEveryTypeFiniteAtTheLargestSize)
{
    for (const double rate : { 8000.0, 44100.0, 192000.0, 0.0 })
        for (int type = 0; type < vorn::SpaceReverb::typeCount; ++type)
        {
            vorn::SpaceReverb reverb;
            reverb.prepare (rate);
            // The larger of the rate and 44100 sets the length, so the rate of 0.0 still renders
            // 13230 samples instead of an empty buffer. The full size asks for the longest delays
            // at each rate, where storage sized for another rate would show.
            const auto out = render (reverb, noiseBurst ((size_t) (std::max (rate, 44100.0) * 0.3), 512, 4), makeParams (type, 1.0f, 12.0f));
            const double e = energy (out, 0, out.left.size());
            EXPECT_TRUE (std::isfinite (e)) << rate << " " << type;
            EXPECT_GT (e, 0.0) << rate << " " << type;
        }
}

TEST (SpaceReverb, aRateThatIsNotAPositiveNumberPreparesFortyEightKilohertz)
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
    };
    for (const auto& c : cases)
    {
        vorn::SpaceReverb reverb;
        // An unprepared reverb already reports 48 kHz. The 96 kHz case is therefore needed to show
        // that prepare really takes over a usable rate.
        EXPECT_EQ (reverb.getSampleRate(), 48000.0);
        reverb.prepare (c.rate);
        EXPECT_TRUE (reverb.isPrepared()) << c.rate;
        EXPECT_EQ (reverb.getSampleRate(), c.expected) << c.rate;
    }
}

TEST (SpaceReverb, everyTypeGivesTheSameOutputHoweverTheBlocksAreCut)
{
    // One sample at a time, odd lengths and long blocks must all render the same samples: no
    // state may be read out of turn, whatever is worked out several samples at once. SIZE stays
    // at its starting 0.5: SPRING takes its loop gains from the size at each block start, so a
    // gliding size would rightly differ between cuts.
    struct Case
    {
        int type;
        double rate;
    };
    // The SPRING rates give dispersion spacings of 5, 1, 11 and 31 samples, so work done several
    // samples at once is tried with both tight and wide gaps between the stages.
    const Case cases[] = {
        { vorn::SpaceReverb::typeSpring, 48000.0 },
        { vorn::SpaceReverb::typeSpring, 8000.0 },
        { vorn::SpaceReverb::typeSpring, 96000.0 },
        { vorn::SpaceReverb::typeSpring, 384000.0 },
        { vorn::SpaceReverb::typeHall, 48000.0 },
        { vorn::SpaceReverb::typeShimmer, 48000.0 },
        { vorn::SpaceReverb::typeCloud, 44100.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " at " << c.rate);
        const auto input = noiseBurst ((size_t) (c.rate * 0.15), (size_t) (c.rate * 0.02), 21);
        const auto params = makeParams (c.type, 0.5f, 3.0f);
        std::vector<vorn::tembra::test::Stereo> outs;
        // Each block length gets a new reverb, and the single-sample render comes first to serve
        // as the reference. A length of 7 leaves an odd sample over from any pairing.
        for (const int block : { 1, 7, 256, 1000 })
        {
            vorn::SpaceReverb reverb;
            reverb.prepare (c.rate);
            outs.push_back (vorn::tembra::test::renderEffect (reverb, input, params, block));
        }
        EXPECT_GT (energy (outs[0], 0, input.size()), 1.0e-3);
        for (size_t i = 1; i < outs.size(); ++i)
        {
            EXPECT_EQ (outs[i].left, outs[0].left) << i;
            EXPECT_EQ (outs[i].right, outs[0].right) << i;
        }
    }
}

// Three renders of the same input are made: exact formulas throughout, default formulas
// throughout, and a mix of both. The exact one is the reference for the other two.
TEST (SpaceReverb, springByTheDefaultFormulasFollowsTheExactOnesAndSwitchesBetweenThemMidTail)
{
    // The default formulas keep the dispersion memories otherwise than the exact ones; switching
    // between them from block to block must carry the tail on, not garble it. Against the exact
    // rendering both differ only by the rounding of the cheap formulas, far below -100 dB.
    for (const double rate : { 8000.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (testing::Message() << "at " << rate);
        const auto input = noiseBurst ((size_t) (rate * 0.3), (size_t) (rate * 0.03), 5);
        auto params = makeParams (vorn::SpaceReverb::typeSpring, 0.5f, 2.5f);
        params.stayAwake = true;
        // Renders in blocks of 100 samples and asks the given function, by block number, which
        // formulas to use. The reverb lives through the whole render, so a change of formulas
        // meets the memories left by the block before.
        const auto renderWith = [&] (auto exactInBlock)
        {
            vorn::SpaceReverb reverb;
            reverb.prepare (rate);
            Stereo out { std::vector<float> (input.size(), 0.0f), std::vector<float> (input.size(), 0.0f) };
            int b = 0;
            for (size_t start = 0; start < input.size(); start += 100, ++b)
            {
                const int n = (int) std::min<size_t> (100, input.size() - start);
                auto p = params;
                p.exactFormulas = exactInBlock (b);
                reverb.process (input.data() + start, input.data() + start, out.left.data() + start,
                                out.right.data() + start, n, p);
            }
            return out;
        };
        const auto exact = renderWith ([] (int)
                                       { return true; });
        const auto fast = renderWith ([] (int)
                                      { return false; });
        // Blocks 1, 4, 7 and so on are exact, the rest are not. The tail is thus handed over in
        // both directions, into the exact formulas at block 1 and out of them at block 2.
        const auto switching = renderWith ([] (int b)
                                           { return b % 3 == 1; });

        const double signal = energy (exact, 0, input.size());
        ASSERT_GT (signal, 1.0e-3);
        for (const auto* other : { &fast, &switching })
        {
            double error = 0.0;
            for (size_t i = 0; i < input.size(); ++i)
                error += std::pow ((double) other->left[i] - exact.left[i], 2.0) + std::pow ((double) other->right[i] - exact.right[i], 2.0);
            // The error is an energy relative to the signal's, so -100 dB means a
            // ten-thousand-millionth of it. The floor of 1.0e-30 keeps the logarithm's argument
            // above zero when the two renders are identical.
            EXPECT_LT (10.0 * std::log10 (std::max (error, 1.0e-30) / signal), -100.0) << (other == &fast ? "fast" : "switching");
        }
    }
}

TEST (SpaceReverb, theLoopGainNearItsRestingDelayStaysWithinTwoTenthsOfAMillionthOverItsWholeRange)
{
    // The default formulas make a modulated line's gain as gain(d0) x 2^(e (d - d0)); the
    // polynomial for the second factor holds over -1/8..1/8 (beyond it fast::exp2 takes over).
    double largest = 0.0;
    // A power of two keeps i and the division exact in float, and the loop includes both ends, so
    // the polynomial is tried at exactly -1/8 and +1/8, the edges of its range.
    constexpr int steps = 1 << 20;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = -vorn::dsp::kExp2Near0Range + 2.0f * vorn::dsp::kExp2Near0Range * (float) i / (float) steps;
        const double exact = std::exp2 ((double) t);
        // The error is taken relative to the true value, because the factor multiplies a gain: the
        // same relative error matters equally at both ends of the range.
        largest = std::max (largest, std::abs ((double) vorn::dsp::exp2Near0 (t) - exact) / exact);
    }
    EXPECT_LT (largest, 2.0e-7);
    EXPECT_EQ (vorn::dsp::exp2Near0 (0.0f), 1.0f); // a line at rest keeps its gain exactly
    EXPECT_EQ (vorn::dsp::exp2Near0 (-0.0f), 1.0f);
}

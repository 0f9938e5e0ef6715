/*
 * Checks the oscillator and resonator code of a voice against closed formulas, mode tables and its
 * own exact path. Most tests prepare a TimbreVoice, optionally set its resonators with updateModes
 * and strike it with excite, then call render once per sample or read the voice's public state
 * directly. The order matters: prepare allocates the string that excite writes to, and excite
 * scales its kick by the gains that updateModes left behind. Noise comes from a juce::Random with
 * a fixed seed, so repeated renders can be compared sample by sample.
 */
#include "engine/Timbre.h"
#include "engine/VoiceDsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    using namespace vorn::tembra;

    constexpr float kRate = 48000.0f;

    // The brace list fills TimbreInputs by position, so its order must follow that struct. The
    // second value is the phase step per sample in turns: 100 Hz at 48 kHz gives 0.00208. The
    // exact flag is not set here; the test that needs it sets it afterwards.
    TimbreInputs inputsAt (float hz, float color, float shape)
    {
        return { hz, hz / kRate, color, shape, kRate };
    }

    // Renders `count` samples of one model on a fresh voice.
    std::vector<float> renderModel (TimbreModel model, float morph, const TimbreInputs& in, int count, int seed = 7)
    {
        // A new voice and a new generator per call give two renders the same starting phases and
        // noise. The Morph test depends on this when it compares separate renders sample by
        // sample.
        TimbreVoice voice;
        voice.prepare (kRate);
        juce::Random random (seed);
        std::vector<float> out;
        for (int n = 0; n < count; ++n)
            out.push_back (voice.render ((int) model, morph, in, random));
        return out;
    }

    // The correction spans one phase step on each side of the wrap and is zero elsewhere. With a
    // step of 0.01, phase 0.005 lies half a step past the wrap: 2 * 0.5 - 0.5 * 0.5 - 1 = -0.25.
    // Phase 0.995 mirrors it at +0.25, while 0.98 is two steps away and gets nothing.
    TEST (Blep, correctsOnlyTheSamplesAroundTheWrap)
    {
        struct Case
        {
            float t;
            float i;
            float expected;
        };
        const Case cases[] = {
            { 0.0f, 0.01f, -1.0f },
            { 0.005f, 0.01f, -0.25f },
            { 0.5f, 0.01f, 0.0f },
            { 0.995f, 0.01f, 0.25f },
            { 1.0f, 0.01f, 1.0f },
            { 0.98f, 0.01f, 0.0f },
        };
        for (const auto& c : cases)
            EXPECT_NEAR (blep (c.t, c.i), c.expected, 1.0e-5f) << "t " << c.t;
        // Far from the wrap the saw is the plain ramp 2 * t - 1, here 2 * 0.25 - 1 = -0.5.
        EXPECT_NEAR (bandLimitedSaw (0.25f, 0.01f), -0.5f, 1.0e-6f);
    }

    // Both expected sizes fit rate / 12 + 8: 48000 gives 4008 cells and 44100 gives 3683.
    // Preparing again must also reset the write index, since an index kept from a longer string
    // could point past the end of a shorter one.
    TEST (TimbreVoice, prepareMakesTheStringFromTheRateAndZeroesIt)
    {
        TimbreVoice voice;
        EXPECT_TRUE (voice.string.empty());
        voice.prepare (48000.0);
        EXPECT_EQ (voice.string.size(), 4008u);
        // Leaves a mark in the string and moves the index, so that the second prepare has
        // something to clear.
        voice.string[17] = 0.5f;
        voice.stringWrite = 99;
        voice.prepare (44100.0);
        EXPECT_EQ (voice.string.size(), 3683u);
        EXPECT_EQ (voice.stringWrite, 0);
        for (float cell : voice.string)
            ASSERT_EQ (cell, 0.0f);
    }

    // Without prepare the string has no cells, so both the burst and the reading of the string
    // have to cope with size zero instead of wrapping an index by it.
    TEST (TimbreVoice, anUnpreparedVoicePlaysItsStringSilentlyAndIgnoresTheBurst)
    {
        TimbreVoice voice;
        juce::Random random (3);
        voice.excite (1.0f, 48.0f, 0.5f, random, kRate);
        for (int n = 0; n < 100; ++n)
            ASSERT_EQ (voice.render ((int) TimbreModel::cuerda, 0.0f, inputsAt (220.0f, 0.3f, 0.3f), random), 0.0f);
    }

    // Fraction of one period that the wave spends above zero.
    double dutyAboveZero (const std::vector<float>& x, int from, int period)
    {
        // Counts one whole period, so the result does not depend on where in the cycle it starts.
        // The vector must hold at least from + period samples, and a sample of exactly zero counts
        // as low.
        int high = 0;
        for (int n = from; n < from + period; ++n)
            high += x[(size_t) n] > 0.0f ? 1 : 0;
        return (double) high / period;
    }

    TEST (ParModel, shapeRunsFromSawsThroughSquaresToNarrowPulses)
    {
        // A whole number of samples per cycle makes the duty a plain count: a width of 0.1 means
        // 48 of 480 samples above zero. The measurements begin at the second period, which leaves
        // the start of the render out.
        const int period = 480; // 100 Hz at 48 kHz
        const auto saws = renderModel (TimbreModel::par, 0.0f, inputsAt (100.0f, 0.0f, 0.0f), 4 * period);
        const auto squares = renderModel (TimbreModel::par, 0.0f, inputsAt (100.0f, 0.0f, 0.5f), 4 * period);
        const auto pulses = renderModel (TimbreModel::par, 0.0f, inputsAt (100.0f, 0.0f, 1.0f), 4 * period);

        // A saw rises by 2 / period per sample away from its wrap.
        EXPECT_NEAR (saws[(size_t) period + 200] - saws[(size_t) period + 199], 2.0f / period, 1.0e-4f);
        EXPECT_NEAR (dutyAboveZero (saws, period, period), 0.5, 0.01);
        EXPECT_NEAR (dutyAboveZero (squares, period, period), 0.5, 0.01);
        EXPECT_NEAR (dutyAboveZero (pulses, period, period), 0.1, 0.01);
        // Samples 120 and 200 of the period lie on flat parts of the waves, away from the
        // corrected edges, so the level there must be full scale. The absolute value leaves the
        // polarity open.
        EXPECT_NEAR (std::abs (squares[(size_t) period + 120]), 1.0f, 1.0e-4f);
        EXPECT_NEAR (std::abs (pulses[(size_t) period + 200]), 1.0f, 1.0e-4f);
    }

    // Each expected value is computed from the phase the voice reports, so no second oscillator
    // has to be kept in step with it.
    TEST (SineModels, followTheirFormulasOnTheFirstOscillator)
    {
        // PLIEGUE at COLOR 0 and SHAPE 0 plays its base sine unfolded; DOBLADO folds a sine with
        // COLOR 0.5 (gain 4.5) and SHAPE 0.8 (bias 0.6).
        struct Case
        {
            TimbreModel model;
            float hz;
            float color;
            float shape;
            // A plain function pointer is enough because the lambdas below capture nothing.
            float (*expected) (float a);
        };
        const Case cases[] = {
            { TimbreModel::pliegue, 100.0f, 0.0f, 0.0f, [] (float a)
              { return 0.85f * std::sin (kTwoPiF * a); } },
            { TimbreModel::doblado, 150.0f, 0.5f, 0.8f,
              [] (float a)
              { return 0.9f * std::sin ((std::sin (kTwoPiF * a) * 4.5f + 0.6f) * kPiF / 2.0f); } },
        };
        for (const auto& c : cases)
        {
            TimbreVoice voice;
            voice.prepare (kRate);
            juce::Random random (1);
            for (int n = 0; n < 480; ++n)
            {
                const float y = voice.render ((int) c.model, 0.0f, inputsAt (c.hz, c.color, c.shape), random);
                // phaseA is read after render returns, so the phase left in the voice must be the
                // one this sample was computed from. Advancing it after the output instead would
                // shift the comparison by one step.
                ASSERT_NEAR (y, c.expected ((float) voice.phaseA), 1.0e-4f) << "model " << (int) c.model << " sample " << n;
            }
        }
    }

    // The two ends of COLOR must give the same level: the folded square still sits at plus or
    // minus 0.85. Samples 600 and 800 are 120 and 320 samples into the second period, one in each
    // half and clear of the edges at 480, 720 and 960.
    TEST (PliegueModel, atShapeOneFoldsASquareIntoASquare)
    {
        for (const float color : { 0.0f, 1.0f })
        {
            const auto square = renderModel (TimbreModel::pliegue, 0.0f, inputsAt (100.0f, color, 1.0f), 960);
            EXPECT_NEAR (std::abs (square[600]), 0.85f, 1.0e-3f);
            EXPECT_NEAR (std::abs (square[800]), 0.85f, 1.0e-3f);
            EXPECT_NEAR (dutyAboveZero (square, 480, 480), 0.5, 0.02);
        }
    }

    // The partner of a model is the next one in the enum: PAR mixes towards DOBLADO, and PLIEGUE
    // towards PAR. The mix is linear, so at 0.5 each sample is the mean of the two models rendered
    // alone.
    TEST (Morph, belowTheThresholdPlaysTheModelAndAtOnePlaysOnlyThePartner)
    {
        const auto in = inputsAt (130.0f, 0.4f, 0.3f);
        const auto par = renderModel (TimbreModel::par, 0.0f, in, 2000);
        const auto doblado = renderModel (TimbreModel::doblado, 0.0f, in, 2000);
        const auto parTiny = renderModel (TimbreModel::par, 0.0005f, in, 2000);
        const auto pliegueFull = renderModel (TimbreModel::pliegue, 1.0f, in, 2000);
        const auto parHalf = renderModel (TimbreModel::par, 0.5f, in, 2000);
        for (size_t n = 0; n < par.size(); ++n)
        {
            // Exact equality, not a tolerance: a morph of 0.0005 must leave the partner out
            // altogether, since even a tiny share of it would change the bits.
            ASSERT_EQ (parTiny[n], par[n]) << "sample " << n;
            ASSERT_NEAR (pliegueFull[n], par[n], 1.0e-6f) << "sample " << n;
            ASSERT_NEAR (parHalf[n], 0.5f * (par[n] + doblado[n]), 1.0e-6f) << "sample " << n;
        }
    }

    // The model itself has to be checked, not just its partner. For -1 the partner rule (model +
    // 1) % count gives 0, a valid model, which would sound at morph 0.5 if the check came later.
    TEST (Morph, anUnknownModelIsSilent)
    {
        TimbreVoice voice;
        voice.prepare (kRate);
        juce::Random random (1);
        for (const int model : { -1, 7, 40 })
            for (int n = 0; n < 50; ++n)
                ASSERT_EQ (voice.render (model, 0.5f, inputsAt (200.0f, 0.5f, 0.5f), random), 0.0f);
    }

    // Frequency ratio of resonator m to f0, read back from its rotation.
    float modeRatio (const TimbreVoice& voice, int m, float f0)
    {
        // The sine and cosine carry the same decay radius, which cancels in atan2 and leaves the
        // angle per sample. Multiplying by rate / (2 pi * f0) turns it into a ratio. A silenced
        // resonator, with both at zero, reads as ratio 0.
        return std::atan2 (voice.modeSin[(size_t) m], voice.modeCos[(size_t) m]) * kRate / (kTwoPiF * f0);
    }

    // Shapes 0, 0.5 and 1 hit a row exactly, and values between them blend the two neighbours
    // linearly. At 0.25 the second ratio is (1.59 + 2.756) / 2 = 2.173. The row for -2 equals the
    // row for 0, so a shape below the range is clamped.
    TEST (GolpeModes, shapeBlendsTheRatioRows)
    {
        struct Case
        {
            float shape;
            float ratios[6];
        };
        const Case cases[] = {
            { 0.0f, { 1, 1.59f, 2.14f, 2.3f, 2.65f, 2.92f } },
            { 0.5f, { 1, 2.756f, 5.404f, 8.933f, 13.344f, 18.64f } },
            { 1.0f, { 1, 2.32f, 4.25f, 6.63f, 9.38f, 12.5f } },
            { 0.25f, { 1, 2.173f, 3.772f, 5.6165f, 7.997f, 10.78f } },
            { -2.0f, { 1, 1.59f, 2.14f, 2.3f, 2.65f, 2.92f } },
        };
        for (const auto& c : cases)
        {
            TimbreVoice voice;
            voice.updateModes (100.0f, 0.5f, c.shape, kRate);
            for (int m = 0; m < 6; ++m)
                EXPECT_NEAR (modeRatio (voice, m, 100.0f), c.ratios[m], 2.0e-3f) << "shape " << c.shape << " mode " << m;
        }
    }

    // COLOR lengthens the ring and lets the higher resonators keep more of their time and gain.
    // Mode 2 rings for 0.04 / 2.8 = 0.014 s at COLOR 0, but for 3.04 / 1.6 = 1.9 s at COLOR 1.
    TEST (GolpeModes, colorSetsRingTimeAndBrightness)
    {
        struct Case
        {
            float color;
            int mode;
            float seconds;
            float gain;
        };
        const Case cases[] = {
            { 0.0f, 0, 0.04f, 1.0f },
            { 1.0f, 0, 3.04f, 1.0f },
            { 0.0f, 2, 0.04f / 2.8f, 1.0f / 3.4f },
            { 1.0f, 2, 3.04f / 1.6f, 1.0f / 1.4f },
        };
        for (const auto& c : cases)
        {
            TimbreVoice voice;
            voice.updateModes (100.0f, c.color, 0.0f, kRate);
            const auto m = (size_t) c.mode;
            const float radius = std::hypot (voice.modeCos[m], voice.modeSin[m]);
            // The radius shrinks the amplitude once per sample, so the time to fall to 1/e is -1 /
            // (ln(radius) * rate). At 3.04 s the radius is about 1 - 6.9e-6, where the spacing of
            // floats alone moves the result by around one percent; hence the relative tolerance.
            EXPECT_NEAR (-1.0f / (std::log (radius) * kRate), c.seconds, 0.03f * c.seconds) << "color " << c.color;
            EXPECT_NEAR (voice.modeGain[m], c.gain, 1.0e-5f);
        }
    }

    // The limit is 0.45 * 48000 = 21600 Hz. With f0 at 2000 Hz, ratio 8.933 lands at 17866 Hz and
    // stays, while 13.344 lands at 26688 Hz and must have both its rotation and its gain zeroed.
    TEST (GolpeModes, modesAtOrAbove045OfTheRateAreSilenced)
    {
        TimbreVoice voice;
        voice.updateModes (2000.0f, 0.5f, 0.5f, kRate); // ratios 13.344 and 18.64 pass 21.6 kHz
        for (size_t m = 0; m < 4; ++m)
            EXPECT_GT (voice.modeGain[m], 0.0f) << "mode " << m;
        for (size_t m = 4; m < 6; ++m)
        {
            EXPECT_EQ (voice.modeGain[m], 0.0f) << "mode " << m;
            EXPECT_EQ (voice.modeCos[m], 0.0f);
            EXPECT_EQ (voice.modeSin[m], 0.0f);
        }

        TimbreVoice broken;
        // NaN fails every ordered comparison, so a test of the form "at or above the limit" would
        // let it through. The coefficients must end at zero, because a NaN in a rotation would
        // stay in the resonator's state from then on.
        broken.updateModes (std::nanf (""), 0.5f, std::nanf (""), kRate);
        for (size_t m = 0; m < 6; ++m)
            EXPECT_TRUE (broken.modeCos[m] == 0.0f && broken.modeSin[m] == 0.0f && broken.modeGain[m] == 0.0f);
    }

    // A strike adds to the resonator state and does not replace it: mode 1 starts at 0.25 and must
    // end at 0.25 + 0.5 * gain. A note struck into a ringing voice therefore keeps its tail.
    TEST (Strike, kicksEveryResonatorByVelocityTimesItsGain)
    {
        TimbreVoice voice;
        voice.prepare (kRate);
        voice.updateModes (200.0f, 0.6f, 0.3f, kRate);
        voice.modeRe[1] = 0.25f;
        juce::Random random (5);
        voice.excite (0.5f, 60.0f, 0.5f, random, kRate);
        for (size_t m = 0; m < 6; ++m)
            EXPECT_FLOAT_EQ (voice.modeRe[m], (m == 1 ? 0.25f : 0.0f) + 0.5f * voice.modeGain[m]);
    }

    // Correlation of neighbouring cells of the burst: near 0 for white noise, near 1 for dark.
    double neighbourCorrelation (const std::vector<float>& cells)
    {
        // Divides the product of neighbours by the energy. Cells that are all zero give 0 / 0, a
        // NaN that fails both range checks of the caller.
        double product = 0.0, energy = 0.0;
        for (size_t j = 1; j < cells.size(); ++j)
        {
            product += (double) cells[j] * cells[j - 1];
            energy += (double) cells[j] * cells[j];
        }
        return product / energy;
    }

    // Note 33 is 55 Hz, and 48000 / 55 = 872.7 is cut to 872 cells. From write index 100 the burst
    // covers cells 99 down to 0 and wraps on to 3236. Shape 1 leaves the noise nearly white, and
    // shape 0 darkens it.
    TEST (Strike, writesOnePeriodOfNoiseBehindTheWriteIndexColouredByShape)
    {
        struct Case
        {
            float shape;
            double lowest;
            double highest;
        };
        const Case cases[] = { { 1.0f, -0.1, 0.15 }, { 0.0f, 0.75, 0.95 } };
        for (const auto& c : cases)
        {
            TimbreVoice voice;
            voice.prepare (kRate);
            voice.stringWrite = 100;
            juce::Random random (11);
            voice.excite (1.0f, 33.0f, c.shape, random, kRate); // 55 Hz: 872 cells

            const int n = (int) voice.string.size();
            std::vector<float> burst;
            int written = 0;
            for (int j = 0; j < n; ++j)
            {
                // The remainder of a negative number is negative in C++, so n is added before the
                // second one. Step j = 100 gives -1, which becomes cell 4007.
                const int cell = ((100 - 1 - j) % n + n) % n;
                if (voice.string[(size_t) cell] != 0.0f)
                    ++written;
                if (j < 872)
                    burst.push_back (voice.string[(size_t) cell]);
            }
            EXPECT_EQ (written, 872);
            // The first cell beyond the burst, 99 - 872 + 4008 = 3235, must be untouched.
            EXPECT_EQ (voice.string[99 - 872 + n], 0.0f);
            const double correlation = neighbourCorrelation (burst);
            EXPECT_GE (correlation, c.lowest) << "shape " << c.shape;
            EXPECT_LE (correlation, c.highest) << "shape " << c.shape;
        }
    }

    // At velocity 0 the new noise adds nothing, which leaves just the kept share: 0.3 of the
    // former 1.0. The write index is 0 after prepare, so the 109 cells lie at the end of the
    // string, and cell n - 110 is the first to keep its full value.
    TEST (Strike, aSecondBurstKeepsThirtyPercentOfWhatRings)
    {
        TimbreVoice voice;
        voice.prepare (kRate);
        std::fill (voice.string.begin(), voice.string.end(), 1.0f);
        juce::Random random (2);
        voice.excite (0.0f, 69.0f, 0.5f, random, kRate); // 440 Hz: 109 cells, velocity 0
        const int n = (int) voice.string.size();
        EXPECT_FLOAT_EQ (voice.string[(size_t) n - 1], 0.3f);
        EXPECT_FLOAT_EQ (voice.string[(size_t) n - 109], 0.3f);
        EXPECT_FLOAT_EQ (voice.string[(size_t) n - 110], 1.0f);
    }

    // The approximations' path against the exact formulas, every model and morph pair, with
    // pitch, COLOR and SHAPE swept across their ranges (every PLIEGUE blend, every PAR width,
    // increments from 0.001 to 0.45) and two strikes. PAR, CUERDA, GOLPE and VOCAL take the
    // same arithmetic on both paths, so a pair of them plays bit for bit the same; DOBLADO and
    // PLIEGUE differ by the sine's error folded, BANDA by the warp's in a resonant filter. The
    // phases run bit for bit the same on both.
    TEST (TimbreVoice, theApproximationsPlayEveryModelAndMorphAsTheExactFormulasWithinTheirBounds)
    {
        const auto sameArithmetic = [] (int m)
        {
            return m == (int) TimbreModel::par || m == (int) TimbreModel::cuerda || m == (int) TimbreModel::golpe || m == (int) TimbreModel::vocal;
        };
        const auto bound = [&sameArithmetic] (int m)
        {
            return sameArithmetic (m) ? 0.0f : 1.0e-5f; // measured: at most 5.3e-6
        };
        constexpr int kSamples = 24000;
        for (int model = 0; model < kTimbreModelCount; ++model)
            for (const float morph : { 0.0f, 0.4f, 1.0f })
            {
                TimbreVoice voices[2];
                // Each voice draws from its own generator with the same seed. Sharing one would
                // hand the two paths different noise, and they would no longer be comparable.
                juce::Random randoms[2] = { juce::Random (9), juce::Random (9) };
                for (auto& voice : voices)
                {
                    voice.prepare (kRate);
                    voice.updateModes (180.0f, 0.6f, 0.4f, kRate);
                }
                const int partner = (model + 1) % kTimbreModelCount;
                const bool identical = sameArithmetic (model) && (morph == 0.0f || sameArithmetic (partner));
                // A model that is not heard adds nothing to the allowance. PLIEGUE at morph 1
                // plays PAR alone, so its allowance is 0 even though its own bound is 1.0e-5.
                const float allowed = std::max (morph < 1.0f ? bound (model) : 0.0f, morph > 0.0f ? bound (partner) : 0.0f);
                float worst = 0.0f;
                for (int n = 0; n < kSamples; ++n)
                {
                    const float t = (float) n / kSamples;
                    const float hz = 40.0f * std::pow (540.0f, t); // 40 Hz .. 21.6 kHz
                    float outputs[2];
                    for (int v = 0; v < 2; ++v)
                    {
                        if (n == 0 || n == kSamples / 2)
                            voices[v].excite (0.9f, 45.0f, 0.5f, randoms[v], kRate);
                        auto in = inputsAt (hz, 0.5f + 0.5f * std::sin (37.0f * t), 0.5f - 0.5f * std::cos (23.0f * t));
                        in.exact = v == 0;
                        outputs[v] = voices[v].render (model, morph, in, randoms[v]);
                    }
                    // Has to come before the maximum below: std::max (worst, NaN) returns worst,
                    // so a NaN from the approximated path would otherwise pass unnoticed.
                    ASSERT_TRUE (std::isfinite (outputs[1]));
                    if (identical)
                    {
                        ASSERT_EQ (outputs[1], outputs[0]) << "model " << model << " morph " << morph << " sample " << n;
                    }
                    worst = std::max (worst, std::abs (outputs[1] - outputs[0]));
                }
                EXPECT_LE (worst, allowed) << "model " << model << " morph " << morph;
                EXPECT_EQ (voices[1].phaseA, voices[0].phaseA);
                EXPECT_EQ (voices[1].phaseB, voices[0].phaseB);
                EXPECT_EQ (voices[1].subPhase, voices[0].subPhase);
            }
    }

    // Both strike targets are filled and the oscillators are running before the clear. Afterwards
    // CUERDA and GOLPE must give exactly zero, while phaseA keeps its value, so an oscillator
    // model goes on without a jump in its phase.
    TEST (TimbreVoice, clearRingingSilencesTheStringAndTheResonatorsButKeepsThePhases)
    {
        TimbreVoice voice;
        voice.prepare (kRate);
        voice.updateModes (220.0f, 0.5f, 0.5f, kRate);
        juce::Random random (4);
        voice.excite (1.0f, 57.0f, 0.5f, random, kRate);
        for (int n = 0; n < 100; ++n)
            voice.render ((int) TimbreModel::banda, 0.5f, inputsAt (220.0f, 0.5f, 0.5f), random);
        const double phase = voice.phaseA;
        voice.clearRinging();
        EXPECT_EQ (voice.phaseA, phase);
        for (const auto model : { TimbreModel::cuerda, TimbreModel::golpe })
            EXPECT_EQ (voice.render ((int) model, 0.0f, inputsAt (220.0f, 0.5f, 0.5f), random), 0.0f);
    }
}

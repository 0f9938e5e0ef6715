/*
 * Checks the filter by measurement against formulas worked out independently in this code. A
 * steady sine is run through a fresh filter, and its output amplitude is compared with the gain of
 * an analog second-order prototype, alone, in series or summed over three formants, depending on
 * the type. A further test runs the fast path beside the exact one under sweeping and jumping
 * controls and bounds the energy of their difference. The last test pins the formant table and its
 * blending directly.
 */
#include "engine/BocinaFilter.h"

#include "SignalProbe.h"
#include "model/MusicTables.h"
#include "model/ParamTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
    using namespace vorn::tembra;
    using Complex = std::complex<double>;

    constexpr double kRate = 48000.0;
    constexpr double kPiD = 3.14159265358979323846;

    // The analog prototype the filter discretises, at the warped frequency of hz relative to a
    // filter tuned to tunedHz (the bilinear map is exact at the tuning).
    struct Prototype
    {
        Complex low, band, high;
    };

    // hz must lie below half the sample rate, where tan is still finite and positive. At hz equal
    // to the tuning, omega is 1 and s * s + 1 vanishes, leaving d = k * s, so all three outputs
    // have magnitude 1 / k: 0.5 for k = 2 and 25 for k = 0.04.
    Prototype prototype (double hz, double tunedHz, double k)
    {
        // The same limits the filter is expected to apply to its cutoff: at 48 kHz a request for
        // 30000 Hz becomes 21600 and one for 2 Hz becomes 10.
        const double tuned = std::min (std::max (tunedHz, 10.0), 0.45 * kRate);
        const double omega = std::tan (kPiD * hz / kRate) / std::tan (kPiD * tuned / kRate);
        const Complex s (0.0, omega);
        const Complex d = s * s + k * s + 1.0;
        return { 1.0 / d, s / d, s * s / d };
    }

    // Complex gain of the filter's steady state for a sine at hz.
    double measuredGain (FilterType type, double hz, float cutoff, float resonance, float vowel)
    {
        BocinaFilter filter;
        // The first half second is thrown away so that the start-up transient dies out. The
        // slowest-ringing LP12 case, k = 0.04 at 1000 Hz, decays with a time constant of about 8
        // ms, so nothing of it is left in the second that is measured.
        const int settle = 24000, length = 48000;
        std::vector<float> out;
        out.reserve ((size_t) length);
        for (int n = 0; n < settle + length; ++n)
        {
            const float x = (float) std::sin (2.0 * kPiD * hz * n / kRate);
            const float y = filter.process ((int) type, x, cutoff, resonance, vowel, (float) kRate);
            if (n >= settle)
                out.push_back (y);
        }
        // The magnitude drops the phase, so the filter's delay and the point where recording
        // starts do not matter.
        return std::abs (test::toneAmplitude (out, hz, kRate));
    }

    double expectedGain (FilterType type, double hz, float cutoff, float resonance)
    {
        // Resonance 0 gives k = 2 and resonance 1 gives k = 0.04. A smaller k means less damping
        // and a higher peak.
        const double k = 2.0 - 1.96 * resonance;
        switch (type)
        {
            case FilterType::lp12: return std::abs (prototype (hz, cutoff, k).low);
            // Two stages in series, where only the second follows the resonance. At the cutoff
            // with resonance 0.5, k is 1.02 and the gain is 1 / (1.6 * 1.02) = 0.613.
            case FilterType::lp24: return std::abs (prototype (hz, cutoff, 1.6).low * prototype (hz, cutoff, k).low);
            // The factor k cancels the 1 / k peak of the band output, so the centre stays at 1 for
            // any resonance.
            case FilterType::bandPass: return std::abs (k * prototype (hz, cutoff, k).band);
            case FilterType::highPass: return std::abs (prototype (hz, cutoff, k).high);
            // The sum is taken before the magnitude: at the cutoff high and low are equal and
            // opposite and cancel, which adding magnitudes would hide.
            case FilterType::notch: return std::abs (prototype (hz, cutoff, k).high + prototype (hz, cutoff, k).low);
            // Not covered by this formula; expectedVowelGain computes that response.
            case FilterType::vowel: break;
        }
        return 0.0;
    }

    TEST (BocinaFilter, eachTypeFollowsItsResponseAtKnownFrequencies)
    {
        struct Case
        {
            FilterType type;
            float cutoff;
            float resonance;
            double hz;
            // Limits written by hand, so a mistake shared by the filter and expectedGain would
            // still be caught.
            double atLeast;
            double atMost;
        };
        // The 30000 Hz row has wide limits, so there the formula does the work: tuned to 21600 Hz,
        // omega at 10000 Hz is about 0.12 and the expected gain about 0.985.
        const Case cases[] = {
            { FilterType::lp12, 1000.0f, 0.0f, 1000.0, 0.49, 0.51 }, // 1 / k at the cutoff
            { FilterType::lp12, 1000.0f, 0.0f, 100.0, 0.98, 1.0 },
            { FilterType::lp12, 1000.0f, 0.0f, 8000.0, 0.0, 0.02 },
            { FilterType::lp12, 1000.0f, 1.0f, 1000.0, 24.0, 26.0 }, // k = 0.04 rings
            { FilterType::lp24, 1000.0f, 0.5f, 1000.0, 0.60, 0.62 }, // 1 / (1.6 k)
            { FilterType::lp24, 1000.0f, 0.5f, 8000.0, 0.0, 0.001 },
            { FilterType::bandPass, 2000.0f, 0.3f, 2000.0, 0.99, 1.01 }, // unity at the centre
            { FilterType::bandPass, 2000.0f, 0.3f, 200.0, 0.0, 0.15 },
            { FilterType::highPass, 500.0f, 0.0f, 500.0, 0.49, 0.51 },
            { FilterType::highPass, 500.0f, 0.0f, 50.0, 0.0, 0.02 },
            { FilterType::highPass, 500.0f, 0.0f, 5000.0, 0.98, 1.0 },
            { FilterType::notch, 1500.0f, 0.2f, 1500.0, 0.0, 0.002 }, // nothing at the notch
            { FilterType::notch, 1500.0f, 0.2f, 150.0, 0.97, 1.0 },
            { FilterType::lp12, 30000.0f, 0.0f, 10000.0, 0.0, 2.0 }, // cutoff held at 0.45 x rate
            { FilterType::lp12, 2.0f, 0.0f, 10.0, 0.4, 0.6 },        // cutoff raised to 10 Hz
        };
        for (const auto& c : cases)
        {
            const double measured = measuredGain (c.type, c.hz, c.cutoff, c.resonance, 0.0f);
            const double expected = expectedGain (c.type, c.hz, c.cutoff, c.resonance);
            // One percent of the expected gain plus a small fixed allowance; without the latter
            // the notch centre, where the expected gain is practically 0, would leave no room for
            // rounding.
            EXPECT_NEAR (measured, expected, 0.01 * expected + 2.0e-4)
                << "type " << (int) c.type << " cutoff " << c.cutoff << " at " << c.hz << " Hz";
            EXPECT_GE (measured, c.atLeast) << "type " << (int) c.type << " at " << c.hz << " Hz";
            EXPECT_LE (measured, c.atMost) << "type " << (int) c.type << " at " << c.hz << " Hz";
        }
    }

    // VOWEL: three band-passes on the formants of the vowel, scaled by cutoff / 900.
    double expectedVowelGain (double hz, std::array<double, 3> formants, float resonance)
    {
        // Narrower than the other types: k runs from 0.3 at resonance 0 to 0.04 at resonance 1.
        const double k = 0.3 - 0.26 * resonance;
        const double weights[3] = { 1.0, 0.55, 0.3 };
        // Starts at zero and adds complex values, because the three bands overlap with different
        // phases and their magnitudes alone would give the wrong total.
        Complex sum;
        for (int j = 0; j < 3; ++j)
            sum += weights[j] * prototype (hz, formants[(size_t) j], k).band;
        // Multiplying by k makes each band peak at its weight times 2.2, whatever the resonance.
        return std::abs (2.2 * k * sum);
    }

    TEST (BocinaFilter, vowelPeaksOnTheFormantsOfTheVowelScaledByCutoff)
    {
        struct Case
        {
            float vowel;
            float cutoff;
            float resonance;
            std::array<double, 3> formants;
            double hz;
        };
        // The formants are given after scaling. For vowel 0.125 at 1800 Hz, the first is (730 +
        // 530) / 2 = 630, times 1800 / 900 = 1260. At 100 Hz the ratio 0.11 is held at 0.25, so
        // 270 becomes 67.5.
        const Case cases[] = {
            { 0.0f, 900.0f, 0.5f, { 730, 1090, 2440 }, 730.0 }, // A
            { 0.0f, 900.0f, 0.5f, { 730, 1090, 2440 }, 1700.0 },
            { 1.0f, 900.0f, 0.0f, { 300, 870, 2240 }, 300.0 },       // U
            { 0.125f, 1800.0f, 0.5f, { 1260, 2930, 4920 }, 1260.0 }, // half way A to E, one octave up
            { 0.5f, 100.0f, 0.5f, { 67.5, 572.5, 752.5 }, 572.5 },   // I, scale held at 0.25
            { 0.5f, 9000.0f, 0.5f, { 1080, 9160, 12040 }, 1080.0 },  // I, scale held at 4
        };
        for (const auto& c : cases)
        {
            const double measured = measuredGain (FilterType::vowel, c.hz, c.cutoff, c.resonance, c.vowel);
            const double expected = expectedVowelGain (c.hz, c.formants, c.resonance);
            EXPECT_NEAR (measured, expected, 0.01 * expected + 2.0e-4) << "vowel " << c.vowel << " at " << c.hz << " Hz";
        }
        // On a formant the vowel passes far more than between its formants.
        EXPECT_GT (measuredGain (FilterType::vowel, 730.0, 900.0f, 0.8f, 0.0f),
                   3.0 * measuredGain (FilterType::vowel, 1700.0, 900.0f, 0.8f, 0.0f));
    }

    TEST (BocinaFilter, anOutOfRangeTypeIsHeldInsideTheChoice)
    {
        // Values below the range act as the first type, whose gain at the cutoff without resonance
        // is 1 / 2; values above it act as the last, VOWEL.
        EXPECT_NEAR (measuredGain ((FilterType) -3, 1000.0, 1000.0f, 0.0f, 0.0f), 0.5, 0.01); // LP12
        EXPECT_NEAR (measuredGain ((FilterType) 9, 730.0, 900.0f, 0.5f, 0.0f),
                     expectedVowelGain (730.0, { 730, 1090, 2440 }, 0.5f), 0.01);
    }

    // The fast formulas against the exact ones, every type, driven (tanh (x gain) / sqrt (gain),
    // gain 1 + 6 drive), on a cutoff that sweeps with an envelope across both of its bounds (10 Hz
    // and 0.45 x rate, VOWEL's scale 0.25..4) and jumps (a new cutoff or vowel): the same sound
    // within rounding.
    TEST (BocinaFilter, theFastFormulasFollowTheExactOnesOnEveryType)
    {
        for (int type = 0; type <= 5; ++type)
            for (const float rate : { 44100.0f, 48000.0f, 96000.0f })
            {
                // Each path needs its own filter because the state carries over from sample to
                // sample; both start fresh for every type and rate.
                BocinaFilter exact, fast;
                double signal = 0.0, error = 0.0;
                const int length = (int) rate;
                for (int n = 0; n < length; ++n)
                {
                    const double t = (double) n / rate;
                    const float x = (float) (0.5 * std::sin (2.0 * kPiD * 110.0 * t) + 0.3 * std::sin (2.0 * kPiD * 1730.0 * t));
                    const float octaves = (float) (10.0 * std::cos (2.0 * kPiD * 1.5 * t)); // -10 .. 10
                    // Cutoff, vowel and drive change at a half, a third and a quarter of the run,
                    // so each jump is met separately.
                    const float cutoff = n < length / 2 ? 1400.0f : 300.0f;
                    const float vowel = n < length / 3 ? 0.3f : 0.8f;
                    const float resonance = 0.7f;
                    const float drive = n < length / 4 ? 0.0f : 0.4f;
                    const float gain = 1.0f + 6.0f * drive;
                    const float driven = drive > 0.0f ? std::tanh (x * gain) / std::sqrt (gain) : x;
                    // The exact path is handed a signal that is already driven and a cutoff that
                    // is already modulated, while runFast gets the raw input and has to derive
                    // both from the controls.
                    const float a = exact.process (type, driven, cutoff * std::exp2 (octaves), resonance, vowel, rate);
                    float controls[kParamsPerLine] {}, sums[kNumDests] {};
                    controls[kBocType] = (float) type;
                    controls[kBocCutoff] = cutoff;
                    controls[kBocRes] = resonance;
                    controls[kBocDrive] = drive;
                    controls[kBocVowel] = vowel;
                    controls[kBocLevel] = 1.0f;
                    controls[kBocEnv] = 0.5f; // half the octaves from the envelope, half from the CUTOFF cords
                    // At octaves = 10 this sum is 1.0 and the envelope passed below is 10 / 6;
                    // each has to contribute 5 octaves for the two cutoffs to agree.
                    sums[kDstCutoff] = 0.1f * octaves;
                    const float b = fast.runFast (controls, sums, x, octaves / 6.0f, 60.0f, rate);
                    signal += (double) a * a;
                    error += ((double) a - b) * ((double) a - b);
                }
                // Rules out silence, which would make the ratio below meaningless.
                ASSERT_GT (signal, 1.0) << "type " << type;
                // -100 dB means that the difference holds less than 1e-10 of the signal's energy,
                // about 1e-5 in amplitude.
                EXPECT_LT (10.0 * std::log10 (error / signal), -100.0) << "type " << type << " at " << rate;
            }
    }

    TEST (FormantFrequencies, blendBetweenVowelsAndStayOnUAtTheEnd)
    {
        struct Case
        {
            float position;
            float scale;
            std::array<float, 3> expected;
        };
        // Five vowels sit 0.25 apart, with straight-line blending between them: 0.875 lies midway
        // between the last two, so its first formant is (570 + 300) / 2 = 435. Positions outside
        // 0..1 are held at the nearer end, and a position that is not a number gives the first
        // vowel.
        const Case cases[] = {
            { 0.0f, 1.0f, { 730, 1090, 2440 } },
            { 0.25f, 1.0f, { 530, 1840, 2480 } },
            { 0.5f, 1.0f, { 270, 2290, 3010 } },
            { 0.75f, 1.0f, { 570, 840, 2410 } },
            { 1.0f, 1.0f, { 300, 870, 2240 } },
            { 0.875f, 1.0f, { 435, 855, 2325 } },
            { 1.0f, 1.6f, { 480, 1392, 3584 } },
            { 3.0f, 1.0f, { 300, 870, 2240 } },
            { -1.0f, 1.0f, { 730, 1090, 2440 } },
            { std::nanf (""), 1.0f, { 730, 1090, 2440 } },
        };
        for (const auto& c : cases)
        {
            const auto f = formantFrequencies (c.position, c.scale);
            for (size_t j = 0; j < 3; ++j)
                EXPECT_NEAR (f[j], c.expected[j], 0.01f) << "position " << c.position << " formant " << j;
        }
    }
}

#pragma once

#include "engine/Lanes.h"
#include "model/ControlValues.h"

#include <algorithm>
#include <cmath>

// Small filter and shaping steps shared by the effect stages. Each is a pure function of its
// inputs and the state it is given.
namespace vorn::dsp
{
    using tembra::finiteOr;
    using tembra::kTwoPi;

    // Pi in the single precision the voice computes in: the nearest float to the shared constants.
    inline constexpr float kPiF = static_cast<float> (tembra::kPi);
    inline constexpr float kTwoPiF = static_cast<float> (tembra::kTwoPi);

    // Fractional part of a phase, 0 <= result < 1.
    inline double fraction (double x) noexcept
    {
        return x - std::floor (x);
    }

    // fraction (phase + step) without the floor where phase + step lies in 0..2 (there the two
    // agree bit for bit: x - 1 is exact for x in 1..2): a phase stepping on by less than a cycle.
    inline double fractionAfterStep (double phase, double step) noexcept
    {
        const double x = phase + step;
        if (x >= 0.0 && x < 2.0)
            return x >= 1.0 ? x - 1.0 : x;
        return fraction (x);
    }

    // The rate an effect stage is prepared for: the given one when it is a positive number, else
    // the engine's fallback of 48 kHz.
    inline constexpr double kFallbackSampleRate = 48000.0;

    inline double usableRate (double sampleRate) noexcept
    {
        return std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : kFallbackSampleRate;
    }

    // Weight of a tap whose read window is at phase p (0..1): rises from 0 to 1 and back, so two
    // taps half a cycle apart always sum to 1 and each fades out where its read point jumps.
    inline float triangleWindow (double p) noexcept
    {
        return static_cast<float> (1.0 - std::abs (2.0 * p - 1.0));
    }

    // One-pole low-pass coefficient for a corner frequency in Hz: 1 - exp(-2 pi f / rate).
    inline float onePoleCoefficient (double frequencyHz, double sampleRate) noexcept
    {
        return static_cast<float> (1.0 - std::exp (-kTwoPi * frequencyHz / sampleRate));
    }

    // One-pole smoothing coefficient for a time constant in seconds: 1 - exp(-1 / (t rate)).
    inline float smoothingCoefficient (double seconds, double sampleRate) noexcept
    {
        return static_cast<float> (1.0 - std::exp (-1.0 / (seconds * sampleRate)));
    }

    // The same two coefficients worked out in single precision, as the line voice does per sample
    // or per sub-block (they round otherwise than the forms above, and the voice's output is
    // pinned to these). samplesPerStep is the number of samples one step of the smoothing covers:
    // 16 for a smoothing stepped once per sub-block.
    inline float onePoleCoefficientF (float frequencyHz, float sampleRate) noexcept
    {
        return 1.0f - std::exp (-kTwoPiF * frequencyHz / sampleRate);
    }

    inline float smoothingCoefficientF (float seconds, float sampleRate, float samplesPerStep = 1.0f) noexcept
    {
        return 1.0f - std::exp (-samplesPerStep / (seconds * sampleRate));
    }

    // A time constant worked out in double precision and only its exponential rounded to single
    // (the CRUCE glide of the cord amounts, whose times reach many seconds).
    inline float smoothingCoefficientF (double seconds, double sampleRate, double samplesPerStep) noexcept
    {
        return 1.0f - static_cast<float> (std::exp (-samplesPerStep / (seconds * sampleRate)));
    }

    // Loudest sample an effect stage takes in: far above any musical level, low enough that no
    // sum inside a delay network can overflow. A non-finite sample enters as silence.
    inline constexpr float kMaxEffectInput = 1.0e4f;

    inline float boundedInput (float x) noexcept
    {
        return std::isfinite (x) ? std::clamp (x, -kMaxEffectInput, kMaxEffectInput) : 0.0f;
    }

    // A level far below hearing (-160 dBFS). A stage whose input and every value it stores have
    // stayed below it for as long as its longest memory reaches back may sleep: what it leaves
    // out while asleep stays below -140 dBFS.
    inline constexpr float kSleepLevel = 1.0e-8f;

    // A ring index 0..length-1 moved on by `steps` samples (steps >= 0), as that many steps of
    // index + 1 < length ? index + 1 : 0 would move it.
    inline int movedOn (int index, int steps, int length) noexcept
    {
        return length > 0 ? static_cast<int> ((static_cast<long long> (index) + steps) % length) : index;
    }

    // The first sample from `from` on (n when none) whose mono sum (left + right) / 2 of bounded
    // input is above kSleepLevel in magnitude: where a sleeping stereo stage must wake. A null
    // channel reads as silence.
    inline int firstAudible (const float* left, const float* right, int from, int n) noexcept
    {
        for (int i = from; i < n; ++i)
        {
            const float l = left != nullptr ? boundedInput (left[i]) : 0.0f;
            const float r = right != nullptr ? boundedInput (right[i]) : 0.0f;
            if (std::abs ((l + r) * 0.5f) > kSleepLevel)
                return i;
        }
        return n;
    }

    // The samples in a row whose loudest stored value stayed at or below kSleepLevel, counted up
    // to the number a stage needs before it may sleep (the length of its longest memory).
    struct QuietRun
    {
        int samples = 0;
        int needed = 1;

        void take (float loudest) noexcept
        {
            samples = loudest > kSleepLevel ? 0 : (samples < needed ? samples + 1 : needed);
        }

        bool longEnough() const noexcept { return samples >= needed; }

        // After a reset every memory is empty: quiet from the start.
        void restart (int neededSamples) noexcept
        {
            needed = std::max (1, neededSamples);
            samples = needed;
        }
    };

    // Rational soft saturation, odd and monotonic: c (c^2 + 27) / (9 c^2 + 27) with c the input
    // limited to -3..3, so the result never exceeds 1 in magnitude (softSaturate(3) = 1).
    template <typename T>
    inline T saturateLimited (T c) noexcept
    {
        const T c2 = c * c;
        return c * (c2 + 27.0f) / (9.0f * c2 + 27.0f);
    }

    inline float softSaturate (float v) noexcept
    {
        return saturateLimited (std::clamp (v, -3.0f, 3.0f));
    }

    // The same lane by lane.
    inline lanes::Floats4 softSaturate (lanes::Floats4 v) noexcept
    {
        return saturateLimited (lanes::min (lanes::max (v, lanes::Floats4 {} - 3.0f), lanes::Floats4 {} + 3.0f));
    }

    // 2^t for |t| <= 1/8 by its Taylor polynomial of degree 4 (relative error within 2e-7):
    // a loop gain 2^(e d) near a delay d0 whose gain is known, as gain(d0) x 2^(e (d - d0)).
    // Takes a float or a vector of floats (the compiler's vector extension), lane by lane alike.
    inline constexpr float kExp2Near0Range = 0.125f;

    template <typename T>
    [[gnu::always_inline]] inline T exp2Near0 (T t) noexcept
    {
        return 1.0f + t * (0.6931471806f + t * (0.2402265070f + t * (0.05550410866f + t * 0.009618129108f)));
    }

    // sin (2 pi phase) of a phase stepping on by a fixed step every sample, by the recurrence
    // s[n+1] = 2 cos (2 pi step) s[n] - s[n-1] in double precision from two library sines:
    // within 1e-9 of the library's sine at each phase over kRun samples for any step (the
    // rounding of 2 cos adds up the more samples and the smaller the step), far closer for
    // a step of a few Hz at audio rates.
    struct SineRecurrence
    {
        static constexpr int kRun = 4096;

        double now = 0.0, before = 0.0, twoCos = 2.0;

        void start (double phase, double step) noexcept
        {
            now = std::sin (kTwoPi * phase);
            before = std::sin (kTwoPi * (phase - step));
            twoCos = 2.0 * std::cos (kTwoPi * step);
        }

        // The sine at the present phase; then steps on.
        double next() noexcept
        {
            const double value = now;
            now = twoCos * now - before;
            before = value;
            return value;
        }
    };

    // Reads a ring buffer `delay` samples behind its write index (0 <= delay < length), linearly
    // between the two neighbouring samples. The whole and fractional parts are split before
    // indexing, so the position never rounds onto the end of the ring.
    inline float readBehind (const float* ring, int length, int write, float delay) noexcept
    {
        const int whole = static_cast<int> (delay);
        const float frac = delay - static_cast<float> (whole);
        int i = write - whole;
        if (i < 0)
            i += length;
        const int j = i > 0 ? i - 1 : length - 1;
        return ring[i] + frac * (ring[j] - ring[i]);
    }

    // The same on a power-of-two ring addressed by a mask.
    inline float readBehindMasked (const float* ring, int mask, int write, float delay) noexcept
    {
        const int whole = static_cast<int> (delay);
        const float frac = delay - static_cast<float> (whole);
        const int i = (write - whole) & mask;
        const int j = (i - 1) & mask;
        return ring[i] + frac * (ring[j] - ring[i]);
    }
}

#pragma once

#include "engine/DspFilters.h"
#include "engine/FastMath.h"
#include "engine/LastResult.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <span>

// The small pure pieces of the line voice: each is a plain function of its inputs, so the voice
// reads like its maths and every piece can be checked on its own.
namespace vorn::tembra
{
    using dsp::kPiF;
    using dsp::kTwoPiF;

    // Velocity as it strikes the voice: from the plain value 0..1, a gentle curve that starts at
    // 0.13 for velocity 0 and joins the straight line at 0.6 with the same slope.
    inline float strikeVelocity (float velocity) noexcept
    {
        float v = velocity;
        if (! (v > 0.0f))
            v = 0.0f;
        if (v > 1.0f)
            v = 1.0f;
        if (v < 0.6f)
        {
            const float a = v / 0.6f;
            v = (0.7234043f * a + 0.2765957f * a * a) * 0.47f + 0.13f;
        }
        return v;
    }

    // A trigger input with hysteresis: latches when the value rises above 0.2 and lets go once it
    // is 0.1 or below. Returns true on the sample it latches (the rising edge).
    inline bool updateTriggerLatch (bool& latched, float value) noexcept
    {
        if (latched)
        {
            latched = value > 0.1f;
            return false;
        }
        latched = value > 0.2f;
        return latched;
    }

    // The nearest pitch (semitones, MIDI note scale) to t in a scale given by its degrees 0..11
    // above root. Equal distances go to the candidate found first: the degrees an octave down,
    // then the degrees, then the degrees an octave up, each in ascending order. A scale with no
    // degree or with all twelve rounds to the nearest semitone (halves away from zero).
    inline float quantiseToScale (float t, std::span<const int> degrees, int root) noexcept
    {
        if (degrees.empty() || degrees.size() >= 12)
            return std::round (t);

        const float r = static_cast<float> (root);
        const float d = t - r;
        const float octave = std::floor (d / 12.0f);
        const float x = d - 12.0f * octave;

        float winner = static_cast<float> (degrees[0]) - 12.0f;
        float bestDistance = std::abs (winner - x);
        for (const float shift : { -12.0f, 0.0f, 12.0f })
        {
            for (const int degree : degrees)
            {
                const float candidate = static_cast<float> (degree) + shift;
                const float distance = std::abs (candidate - x);
                if (distance < bestDistance)
                {
                    bestDistance = distance;
                    winner = candidate;
                }
            }
        }
        return 12.0f * octave + r + winner;
    }

    // Equal-power pan gains for a position -1 (left) .. 1 (right), scaled so that the centre
    // plays both sides at unity; beyond either end the line sits fully on that side.
    struct PanGains
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    inline PanGains equalPowerPan (float position) noexcept
    {
        constexpr float sqrtTwo = 1.4142f;
        float theta = (position + 1.0f) * kPiF / 4.0f;
        if (position < -1.0f)
            theta = 0.0f;
        else if (position > 1.0f)
            theta = kPiF / 2.0f;
        return { std::cos (theta) * sqrtTwo, std::sin (theta) * sqrtTwo };
    }

    // ESPERA's waves, in the order of the LFO WAVE choice.
    enum class LfoWave
    {
        sine = 0,
        triangle,
        saw,
        square,
        random,
        drift
    };

    // LFO SKEW held inside 0.02 .. 0.98: the point of the cycle where the bent phase is one half
    // and where SQUARE falls.
    inline float lfoSkewPoint (float skew) noexcept
    {
        if (! (skew >= 0.02f))
            return 0.02f;
        return skew > 0.98f ? 0.98f : skew;
    }

    // The phase 0..1 bent so that it reaches one half at the skew point.
    inline float bendPhase (float phase, float skew) noexcept
    {
        const float s = lfoSkewPoint (skew);
        if (phase < s)
            return 0.5f * phase / s;
        return 0.5f + 0.5f * (phase - s) / (1.0f - s);
    }

    // The shape of the LFO waves, given how a wave reads the bent phase, the sine, the ease of DRIFT
    // and the held values: `Reading` has bend (phase), skewPoint(), sine (bent phase), ease (phase),
    // hold, from and to. Value -1..1 of wave `wave` (0..5; any other gives 0) at phase 0..1. RANDOM
    // plays the held draw; DRIFT eases from `from` to `to` over the cycle. SQUARE and DRIFT use the
    // unbent phase.
    template <typename Reading>
    inline float lfoWave (int wave, float phase, Reading&& reading) noexcept
    {
        if (wave < 0 || wave > 5)
            return 0.0f;

        const float w = reading.bend (phase);
        switch (static_cast<LfoWave> (wave))
        {
            case LfoWave::sine: return reading.sine (w);
            case LfoWave::triangle: return w < 0.5f ? 4.0f * w - 1.0f : 3.0f - 4.0f * w;
            case LfoWave::saw: return 2.0f * w - 1.0f;
            case LfoWave::square: return phase < reading.skewPoint() ? 1.0f : -1.0f;
            case LfoWave::random: return reading.hold;
            case LfoWave::drift: return reading.from + (reading.to - reading.from) * reading.ease (phase);
        }
        return 0.0f;
    }

    // Value -1..1 of LFO wave `wave` (0..5; any other gives 0) at phase 0..1 with LFO SKEW `skew`.
    // RANDOM plays the held draw; DRIFT eases from `driftFrom` to `driftTo` over the cycle.
    // exact: the library's sine and cosine, else the approximations.
    inline float lfoWaveValue (int wave, float phase, float skew, float hold, float driftFrom, float driftTo, bool exact = true) noexcept
    {
        struct Reading
        {
            float skew, hold, from, to;
            bool exact;

            float bend (float p) const noexcept { return bendPhase (p, skew); }
            float skewPoint() const noexcept { return lfoSkewPoint (skew); }
            float sine (float w) const noexcept { return exact ? std::sin (kTwoPiF * w) : fast::sinTurns (w); }
            float ease (float p) const noexcept
            {
                const float cosine = exact ? std::cos (kPiF * p) : fast::cosTurns (0.5f * p);
                return 0.5f - 0.5f * cosine;
            }
        };
        return lfoWave (wave, phase, Reading { skew, hold, driftFrom, driftTo, exact });
    }

    // The LFO waves' smooth parts expanded about a phase, for the fast formulas: where ESPERA and
    // DERIVA move at LFO rates, a cubic about a point made now and then stands in for the sine of
    // every sample (see NearbyResult).

    // offset + sine sin (w p) + cosine cos (w p) expanded about the phase p (cycles), its
    // coefficients from the library's sine and cosine in double precision; a phase that is not
    // finite gives 0 and no reach.
    inline Expansion sinusoidExpansion (float p, double w, double offset, double sine, double cosine, float reach) noexcept
    {
        Expansion e;
        if (! std::isfinite (p))
            return e;
        const double x = w * static_cast<double> (p);
        const double s = std::sin (x), c = std::cos (x);
        const double odd = sine * c - cosine * s, even = sine * s + cosine * c; // the derivatives' parts
        e.c0 = static_cast<float> (offset + even);
        e.c1 = static_cast<float> (w * odd);
        e.c2 = static_cast<float> (-w * w / 2.0 * even);
        e.c3 = static_cast<float> (-w * w * w / 6.0 * odd);
        e.reach = reach;
        return e;
    }

    // sin (2 pi w) about the bent phase w. Within |d| <= 1/320 cycle the cubic's remainder,
    // (2 pi d)^4 / 24, is below 6.2e-9; with the rounding of the coefficients and of the cubic the
    // value is within 1e-7 of sin (2 pi (w + d)).
    inline constexpr float kLfoSineReach = 1.0f / 320.0f;

    inline Expansion lfoSineExpansion (float w) noexcept
    {
        return sinusoidExpansion (w, 2.0 * kPi, 0.0, 1.0, 0.0, kLfoSineReach);
    }

    // The ease 1/2 - cos (pi p) / 2 of DERIVA and DRIFT about the phase p. Within |d| <= 1/144
    // cycle the cubic's remainder, pi^4 d^4 / 48, is below 4.8e-9; with the rounding the value is
    // within 1e-7 of the ease at p + d.
    inline constexpr float kLfoEaseReach = 1.0f / 144.0f;

    inline Expansion lfoEaseExpansion (float p) noexcept
    {
        return sinusoidExpansion (p, kPi, 0.5, 0.0, -0.5, kLfoEaseReach);
    }

    // What LLAMADA, ESPERA and the pitch give the rest of a line's sample.
    struct Modulation
    {
        float env = 0.0f;       // LLAMADA's output
        float rates = 1.0f;     // the RATE cords' factor, for DERIVA too
        float lfo = 0.0f;       // ESPERA's output
        float frequency = 0.0f; // the line's frequency in Hz
    };

    // LLAMADA's, ESPERA's, DERIVA's and the pitch smoothing's controls as the fast formulas read
    // them, decoded once per sub-block (the controls hold through it), and the expansions that
    // stand in for ESPERA's and DERIVA's waves.
    struct ModulationControls
    {
        bool fresh = false; // decoded from the controls as they stand

        // LLAMADA
        bool envOn = false;
        int envMode = 0;
        bool attackAtOnce = true;  // ATTACK of a sample or less
        float attackStep = 0.0f;   // the rise per sample
        float decaySamples = 0.0f; // DECAY in samples, before its cords and the step's scale
        float sustain = 0.0f;
        float releaseSamples = 0.0f;
        float curvePower = 1.0f;
        float envVelocity = 0.0f;

        // ESPERA
        bool lfoOn = false;
        int wave = 0;
        int sync = 0;
        double syncBeats = 1.0;
        double freeRateHz = 0.0;    // LFO RATE
        double freeIncrement = 0.0; // its phase step per sample
        float skewPoint = 0.5f;
        float belowSkew = 1.0f, aboveSkew = 1.0f; // the bent phase's slopes either side of it
        float depth = 0.0f;

        // DERIVA's phase step without RATE cords, and the pitch one-poles' coefficient.
        double derivaStep = 0.0;
        float pitchSmoothing = 0.0f;

        NearbyResult<0> lfoSine, lfoEase, derivaEase;
        float frequencyCap = 0.0f; // the highest frequency, 0.45 x the rate
        LastResult<1> frequency;   // the line's frequency by its pitch, held in range
    };

    // Frequency in Hz of a pitch in semitones on the MIDI note scale (69 = 440 Hz).
    inline float pitchToHz (float semitones) noexcept
    {
        return 440.0f * std::exp2 ((semitones - 69.0f) / 12.0f);
    }
}

#pragma once

#include "engine/DspFilters.h"
#include "engine/FastMath.h"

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

    // Value -1..1 of LFO wave `wave` (0..5; any other gives 0) at phase 0..1. RANDOM plays the
    // held draw; DRIFT eases from `driftFrom` to `driftTo` over the cycle. SQUARE and DRIFT use
    // the unbent phase.
    // exact: the library's sine and cosine, else the approximations.
    inline float lfoWaveValue (int wave, float phase, float skew, float hold, float driftFrom, float driftTo, bool exact = true) noexcept
    {
        if (wave < 0 || wave > 5)
            return 0.0f;

        const float w = bendPhase (phase, skew);
        switch (static_cast<LfoWave> (wave))
        {
            case LfoWave::sine: return exact ? std::sin (kTwoPiF * w) : fast::sinTurns (w);
            case LfoWave::triangle: return w < 0.5f ? 4.0f * w - 1.0f : 3.0f - 4.0f * w;
            case LfoWave::saw: return 2.0f * w - 1.0f;
            case LfoWave::square: return phase < lfoSkewPoint (skew) ? 1.0f : -1.0f;
            case LfoWave::random: return hold;
            case LfoWave::drift:
            {
                const float cosine = exact ? std::cos (kPiF * phase) : fast::cosTurns (0.5f * phase);
                return driftFrom + (driftTo - driftFrom) * (0.5f - 0.5f * cosine);
            }
        }
        return 0.0f;
    }

    // Frequency in Hz of a pitch in semitones on the MIDI note scale (69 = 440 Hz).
    inline float pitchToHz (float semitones) noexcept
    {
        return 440.0f * std::exp2 ((semitones - 69.0f) / 12.0f);
    }
}

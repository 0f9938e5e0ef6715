#pragma once

#include "engine/DspFilters.h"
#include "engine/FastMath.h"

#include <cmath>

namespace vorn::tembra
{
    // The band and low-pass outputs of one step of the state-variable filter.
    struct SvfOutput
    {
        float band = 0.0f;
        float low = 0.0f;
    };

    // The angle pi F / sampleRate of the state-variable filter's frequency warp, F held inside
    // 10 Hz .. 0.45 x sampleRate (a frequency that is not a number counts as 10 Hz).
    inline float svfAngle (float frequencyHz, float sampleRate) noexcept
    {
        const float highest = 0.45f * sampleRate;
        float f = frequencyHz;
        if (! (f >= 10.0f))
            f = 10.0f;
        if (f > highest)
            f = highest;
        return dsp::kPiF * f / sampleRate;
    }

    // Frequency warp g = tan(pi F / sampleRate) of the state-variable filter.
    inline float svfGain (float frequencyHz, float sampleRate) noexcept
    {
        return std::tan (svfAngle (frequencyHz, sampleRate));
    }

    // The same warp by fast::tan, relative error within 2e-6: the engine's default formulas.
    inline float svfGainFast (float frequencyHz, float sampleRate) noexcept
    {
        return fast::tan (svfAngle (frequencyHz, sampleRate));
    }

    // The coefficients of the state-variable filter's step for warp g and damping k. A filter
    // whose g and k hold keeps them and steps with them, bit for bit as step (x, g, k).
    struct SvfCoefficients
    {
        float a1 = 1.0f;
        float a2 = 0.0f;
        float a3 = 0.0f;
    };

    inline SvfCoefficients svfCoefficients (float g, float k) noexcept
    {
        SvfCoefficients c;
        c.a1 = 1.0f / (1.0f + g * (g + k));
        c.a2 = g * c.a1;
        c.a3 = g * c.a2;
        return c;
    }

    // The trapezoidal (zero-delay feedback) state-variable filter, the one filter form of the
    // engine. Two states; k is the damping (2 = no resonance, towards 0 = ringing). The outputs
    // follow from band and low: high = x - k band - low, notch = x - k band.
    struct StateVariableFilter
    {
        float s1 = 0.0f;
        float s2 = 0.0f;

        SvfOutput step (float x, float g, float k) noexcept { return step (x, svfCoefficients (g, k)); }

        SvfOutput step (float x, const SvfCoefficients& c) noexcept
        {
            const float w = x - s2;
            SvfOutput out;
            out.band = c.a1 * s1 + c.a2 * w;
            out.low = s2 + c.a2 * s1 + c.a3 * w;
            s1 = 2.0f * out.band - s1;
            s2 = 2.0f * out.low - s2;
            return out;
        }

        void reset() noexcept
        {
            s1 = 0.0f;
            s2 = 0.0f;
        }
    };
}

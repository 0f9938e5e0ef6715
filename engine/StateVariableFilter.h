#pragma once

#include "engine/DspFilters.h"
#include "engine/FastMath.h"
#include "engine/LastResult.h"

#include <algorithm>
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

    // The warp of a filter whose frequency follows 2^e: g = tan (c 2^u) at u = e held inside
    // lo..hi, c being the angle pi F / sampleRate of the frequency F at e = 0 and lo, hi the
    // octaves where the frequency meets its bounds. By fast::exp2 and fast::tan.
    struct OctaveWarp
    {
        float c = 0.0f;
        float lo = 0.0f;
        float hi = 0.0f;

        float at (float e) const noexcept { return fast::tan (c * fast::exp2 (e > lo ? (e < hi ? e : hi) : lo)); }
    };

    // The warp of a frequency F 2^e held inside low..high Hz (a frequency that is not a positive
    // number counts as `low`), at sampleRate.
    inline OctaveWarp octaveWarp (float frequencyHz, float low, float high, float sampleRate) noexcept
    {
        OctaveWarp w;
        if (! (frequencyHz > 0.0f) || ! std::isfinite (frequencyHz) || ! (high >= low))
        {
            w.c = dsp::kPiF * low / sampleRate;
            return w;
        }
        w.c = dsp::kPiF * frequencyHz / sampleRate;
        w.lo = std::log2 (low / frequencyHz);
        w.hi = std::log2 (high / frequencyHz);
        return w;
    }

    // OctaveWarp::at expanded about e. Inside the bounds, with a = c 2^e, G = tan a,
    // S = 1 + G^2, t = 2 a G and L = ln 2, the derivatives by e are L a S, L^2 a S (1 + t) and
    // L^3 a S ((1 + t)^2 + t + 2 a^2 S). Within |d| <= 1 / (32 L (1 + t)) the cubic's remainder
    // is below 1.1e-7 of G for every angle up to 0.45 pi, and the reach stops at the bounds;
    // beyond a bound the warp is constant up to it. With fast::exp2's and fast::tan's errors the
    // cubic stays within 3e-6 of tan (5e-7 below an angle of 1) over its reach.
    inline Expansion octaveWarpExpansion (float e, const OctaveWarp& w) noexcept
    {
        constexpr float ln2 = 0.6931472f;
        Expansion x;
        if (! (e > w.lo) || ! (e < w.hi))
        {
            const bool below = ! (e > w.lo);
            x.c0 = fast::tan (w.c * fast::exp2 (below ? w.lo : w.hi));
            const float reach = below ? w.lo - e : e - w.hi;
            x.reach = reach >= 0.0f ? reach : 0.0f;
            return x;
        }
        const float a = w.c * fast::exp2 (e);
        const float g = fast::tan (a);
        const float s = 1.0f + g * g;
        const float t = 2.0f * a * g;
        x.c0 = g;
        x.c1 = ln2 * a * s;
        x.c2 = 0.5f * ln2 * x.c1 * (1.0f + t);
        x.c3 = ln2 * ln2 * x.c1 * ((1.0f + t) * (1.0f + t) + t + 2.0f * a * a * s) * (1.0f / 6.0f);
        x.reach = std::min ({ 1.0f / (32.0f * ln2 * (1.0f + t)), e - w.lo, w.hi - e });
        return x;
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

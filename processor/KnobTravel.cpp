/*
 * Maps a row's plain values to knob positions and back through the one exponent from knobSkew:
 * knobPosition raises the proportion to it, plainAtKnob to its inverse, and blendPlain
 * interpolates real rows between the two.
 */
#include "processor/KnobTravel.h"

#include <cmath>

namespace vorn::tembra
{
    float knobSkew (const ParamSpec& row) noexcept
    {
        if (! (row.min < row.centre && row.centre < row.max))
            return 1.0f;
        // For a range 0..100 with centre 25 this is -ln 2 / ln 0.25 = 0.5, and 0.25 ^ 0.5 = 0.5 is
        // mid-travel.
        return -std::log (2.0f) / std::log ((row.centre - row.min) / (row.max - row.min));
    }

    float knobPosition (const ParamSpec& row, float plain) noexcept
    {
        if (! (row.max > row.min))
            return 0.0f;
        if (! std::isfinite (plain))
            plain = row.defaultValue;

        const float proportion = juce::jlimit (0.0f, 1.0f, (plain - row.min) / (row.max - row.min));
        const float skew = knobSkew (row);
        return skew == 1.0f ? proportion : std::pow (proportion, skew);
    }

    float plainAtKnob (const ParamSpec& row, float position) noexcept
    {
        float v = std::isfinite (position) ? juce::jlimit (0.0f, 1.0f, position) : 0.0f;
        const float skew = knobSkew (row);
        if (skew != 1.0f && v > 0.0f)
            v = std::pow (v, 1.0f / skew);
        return row.min + (row.max - row.min) * v;
    }

    float blendPlain (const ParamSpec& row, float a, float b, float t, float switchAt) noexcept
    {
        if (a == b)
            return a;

        if (row.kind != ParamSpec::kindReal)
            return switchAt < t ? b : a;

        if (t <= 0.0f)
            return a;
        if (t >= 1.0f)
            return b;

        const float pa = knobPosition (row, a);
        const float pb = knobPosition (row, b);
        // Half-way from 0 to 100 with centre 25, position 0.5 gives 0.5 ^ 2 = 0.25, so 25 rather
        // than 50.
        return plainAtKnob (row, pa + (pb - pa) * t);
    }
}

#pragma once

#include <cmath>

// How a plain control value is read: switches, choices and numbers that may not be finite. One
// home for these rules, so the engine, the processor and the window read a control alike.
namespace vorn::tembra
{
    inline constexpr double kPi = 3.141592653589793238462643383279502884;
    inline constexpr double kTwoPi = 2.0 * kPi;

    // A switch of the sound (line, module and section power, GLIDE, SEQUENCER, CRUCE, FOLLOW) is
    // on when its plain value is above 0.5: exactly 0.5 counts as off.
    constexpr bool isOn (float value) noexcept { return value > 0.5f; }

    // VAIVÉN's switches, the SEQUENCER switch as the step scan reads it and a host parameter's
    // normalised toggle are on from 0.5 up: exactly 0.5 counts as on.
    constexpr bool isOnFromHalf (float value) noexcept { return value >= 0.5f; }

    // A choice control as the index it selects: its value truncated towards zero and held inside
    // lo..hi; a value that is not a number reads as lo.
    constexpr int choiceIndex (float value, int lo, int hi) noexcept
    {
        if (! (value > (float) lo))
            return lo;
        if (value >= (float) hi)
            return hi;
        return (int) value;
    }

    constexpr int choiceIndex (float value, int last) noexcept { return choiceIndex (value, 0, last); }

    // The value when it is a finite number, else the fallback.
    template <typename T>
    T finiteOr (T value, T fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }
}

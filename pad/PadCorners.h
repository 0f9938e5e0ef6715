#pragma once

#include <array>

// CORNERS mode: how the dot's position shares the pad between its four corners.
namespace vorn::pad
{
    // Corner numbers: W top left, X top right, Y bottom left, Z bottom right.
    inline constexpr int kNumCorners = 4;

    // The weights of the corners W, X, Y, Z for the dot at (x, y), X growing to the right and
    // Y upwards, in single precision; they sum to 1.
    inline std::array<float, kNumCorners> cornerWeights (float x, float y) noexcept
    {
        return { (1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y) };
    }

    // A corner's pull on its target: the target's start value moved towards the corner's goal
    // (0 when the corner pulls down, else 1) by the corner's weight.
    inline float cornerPull (float start, float weight, bool down) noexcept
    {
        const float goal = down ? 0.0f : 1.0f;
        return (goal - start) * weight;
    }
}

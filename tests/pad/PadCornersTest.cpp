/*
 * Checks how a dot position splits bilinearly into four corner weights, and how a corner's weight
 * turns into a signed offset that pulls a start value up towards 1 or down towards 0.
 */
#include "pad/PadCorners.h"

#include <gtest/gtest.h>

namespace
{
    using vorn::pad::cornerWeights;

    TEST (PadCorners, weightsGiveEachCornerItsShareOfTheDot)
    {
        struct Case
        {
            const char* what;
            float x, y;
            std::array<float, 4> weights;
        };
        // Weights stand in the order W, X, Y, Z and y grows upwards. At (0.25, 0.75) W gets (1 -
        // 0.25) * 0.75 = 0.5625 and Z gets 0.25 * (1 - 0.75) = 0.0625.
        const Case cases[] {
            { "top left is all W", 0.0f, 1.0f, { 1.0f, 0.0f, 0.0f, 0.0f } },
            { "top right is all X", 1.0f, 1.0f, { 0.0f, 1.0f, 0.0f, 0.0f } },
            { "bottom left is all Y", 0.0f, 0.0f, { 0.0f, 0.0f, 1.0f, 0.0f } },
            { "bottom right is all Z", 1.0f, 0.0f, { 0.0f, 0.0f, 0.0f, 1.0f } },
            { "the middle shares evenly", 0.5f, 0.5f, { 0.25f, 0.25f, 0.25f, 0.25f } },
            { "up and left leans to W", 0.25f, 0.75f, { 0.5625f, 0.1875f, 0.1875f, 0.0625f } },
            { "the middle of the top edge", 0.5f, 1.0f, { 0.5f, 0.5f, 0.0f, 0.0f } },
        };
        for (const auto& c : cases)
        {
            const auto w = cornerWeights (c.x, c.y);
            float sum = 0.0f;
            for (size_t k = 0; k < 4; ++k)
            {
                EXPECT_FLOAT_EQ (w[k], c.weights[k]) << c.what << ", corner " << k;
                sum += w[k];
            }
            EXPECT_FLOAT_EQ (sum, 1.0f) << c.what;
        }
    }

    TEST (PadCorners, aPullMovesTheStartTowardsTheCornersGoal)
    {
        // The result is an offset, not the new value: upwards (1 - 0.2) * 0.5 = 0.4, downwards
        // -0.2 * 0.5 = -0.1.
        EXPECT_FLOAT_EQ (vorn::pad::cornerPull (0.2f, 0.5f, false), 0.4f);
        EXPECT_FLOAT_EQ (vorn::pad::cornerPull (0.2f, 0.5f, true), -0.1f);
        EXPECT_FLOAT_EQ (vorn::pad::cornerPull (0.6f, 0.0f, false), 0.0f);
        EXPECT_FLOAT_EQ (vorn::pad::cornerPull (0.6f, 1.0f, true), -0.6f);
    }
}

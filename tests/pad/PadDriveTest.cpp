/*
 * Checks the drive's arithmetic apart from any engine: where a figure puts the dot for a shape,
 * phase, size and centre, and how the lookup tables and the integer conversion treat input outside
 * their range. Phase counts turns, so whole turns repeat and negative phases run the figure
 * backwards. Odd input never fails here; it falls back to a circle, a table end, the mid pad or
 * zero.
 */
#include "pad/PadDrive.h"
#include "pad/PadNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using namespace vorn::pad;

    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();

    // One drivePoint call with the dot it must give. Size is the full width of the figure, so the
    // dot reaches size / 2 from the centre. Where that would pass an edge the dot stays on the
    // pad: a circle of size 1 around x = 0.9 would reach 1.4, and 1.0 is expected.
    struct PointCase
    {
        const char* what;
        int shape;
        double phase;
        float size, centreX, centreY;
        float x, y;
    };

    // Centre (0.5, 0.5) and size 0.5 put the unit offset (u, w) at (0.5 + 0.25 u, 0.5 + 0.25 w).
    const PointCase kPoints[] {
        { "circle at phase 0 stands right of the centre", circle, 0.0, 0.5f, 0.5f, 0.5f, 0.75f, 0.5f },
        { "circle a quarter turn on stands above", circle, 0.25, 0.5f, 0.5f, 0.5f, 0.5f, 0.75f },
        { "circle half a turn on stands left", circle, 0.5, 0.5f, 0.5f, 0.5f, 0.25f, 0.5f },
        { "figure 8 at an eighth turn", figureEight, 0.125, 0.5f, 0.5f, 0.5f, 0.6767767f, 0.625f },
        { "figure 8 at three eighths", figureEight, 0.375, 0.5f, 0.5f, 0.5f, 0.6767767f, 0.375f },
        { "sweep a quarter turn on", sweep, 0.25, 0.5f, 0.5f, 0.5f, 0.75f, 0.5f },
        { "sweep three quarters on", sweep, 0.75, 0.5f, 0.5f, 0.5f, 0.25f, 0.5f },
        { "bounce at phase 0", bounce, 0.0, 0.5f, 0.5f, 0.5f, 0.25f, 0.5f },
        { "bounce a quarter turn on", bounce, 0.25, 0.5f, 0.5f, 0.5f, 0.5f, 0.625f },
        { "bounce half a turn on", bounce, 0.5, 0.5f, 0.5f, 0.5f, 0.75f, 0.25f },
        { "square at phase 0 stands bottom left", square, 0.0, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f },
        { "square halfway up its first move", square, 0.025, 0.5f, 0.5f, 0.5f, 0.25f, 0.5f },
        { "square reaches top left at 0.05", square, 0.05, 0.5f, 0.5f, 0.5f, 0.25f, 0.75f },
        { "square rests top left until 0.25", square, 0.2499, 0.5f, 0.5f, 0.5f, 0.25f, 0.75f },
        { "square leaves top left at 0.25", square, 0.25, 0.5f, 0.5f, 0.5f, 0.25f, 0.75f },
        { "square reaches top right at 0.30", square, 0.30, 0.5f, 0.5f, 0.5f, 0.75f, 0.75f },
        { "square reaches bottom right at 0.55", square, 0.55, 0.5f, 0.5f, 0.5f, 0.75f, 0.25f },
        { "square a turn later repeats", square, 1.05, 0.5f, 0.5f, 0.5f, 0.25f, 0.75f },
        { "square at phase -0.25 rests in corner 2", square, -0.25, 0.5f, 0.5f, 0.5f, 0.75f, 0.25f },
        { "square at phase -0.2 has reached corner 3", square, -0.2, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f },
        { "circle at a negative phase", circle, -0.25, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f },
        { "shape 7 draws a circle", 7, 0.25, 0.5f, 0.5f, 0.5f, 0.5f, 0.75f },
        { "shape -2 draws a circle", -2, 0.5, 0.5f, 0.5f, 0.5f, 0.25f, 0.5f },
        { "DRIFT given to drivePoint draws a circle", drift, 0.0, 0.5f, 0.5f, 0.5f, 0.75f, 0.5f },
        { "the figure is kept inside the right edge", circle, 0.0, 1.0f, 0.9f, 0.5f, 1.0f, 0.5f },
        { "the figure is kept inside the bottom edge", circle, 0.75, 1.0f, 0.5f, 0.1f, 0.5f, 0.0f },
        { "the figure is kept inside the top left corner", square, 0.1, 1.0f, 0.2f, 0.9f, 0.0f, 1.0f },
        { "size 0 holds the centre", bounce, 0.3, 0.0f, 0.3f, 0.6f, 0.3f, 0.6f },
        { "the centre moves the figure", sweep, 0.25, 0.4f, 0.2f, 0.7f, 0.4f, 0.7f },
        { "a phase not finite counts as 0", circle, kNaN, 0.5f, 0.5f, 0.5f, 0.75f, 0.5f },
        { "a size not finite counts as 0", circle, 0.1, kInf, 0.3f, 0.4f, 0.3f, 0.4f },
        { "a centre not finite counts as mid pad", circle, 0.25, 0.5f, kInf, std::nanf (""), 0.5f, 0.75f },
    };

    TEST (PadDrive, drivePointPutsEveryShapeWhereItsFigureSays)
    {
        for (const auto& c : kPoints)
        {
            // Phase 0.25 of a circle is 90 degrees, so size 0.5 gives y = 0.5 + 0.25 * 1 = 0.75. A
            // square at phase -0.25 wraps to 0.75, the very start of its last move, and so still
            // stands in the corner before it.
            const auto p = drivePoint (c.shape, c.phase, c.size, c.centreX, c.centreY);
            EXPECT_NEAR (p.x, c.x, 1e-6f) << c.what;
            EXPECT_NEAR (p.y, c.y, 1e-6f) << c.what;
        }
    }

    TEST (PadDrive, squareMovesClockwiseAndRestsEightyPercentOfEachQuarter)
    {
        // Over one turn the dot visits top left, top right, bottom right, bottom left, and rests
        // in each corner from 20% to 100% of its quarter.
        const float cornersX[] { 0.25f, 0.75f, 0.75f, 0.25f };
        const float cornersY[] { 0.75f, 0.75f, 0.25f, 0.25f };
        for (int q = 0; q < 4; ++q)
        {
            // The samples lie just inside the rest, clear of its two ends. For q = 1 and 0.21 the
            // phase is 1.21 / 4 = 0.3025, right after the move that ends at 0.30.
            for (double within : { 0.21, 0.5, 0.99 })
            {
                const auto p = drivePoint (square, (q + within) / 4.0, 0.5f, 0.5f, 0.5f);
                EXPECT_NEAR (p.x, cornersX[q], 1e-6f) << "quarter " << q << " at " << within;
                EXPECT_NEAR (p.y, cornersY[q], 1e-6f) << "quarter " << q << " at " << within;
            }
        }
    }

    TEST (PadDrive, rateAndShapeTablesClampTheirIndex)
    {
        struct Case
        {
            int index;
            double beats;
            const char* rate;
            const char* shape;
        };
        // The beats double with each index, 1 << index from 0 to 5, and indices outside take the
        // nearest end. Names clamp as well, which differs from drivePoint: an unknown shape such
        // as 9 is named DRIFT here, while drivePoint draws a circle for shape 7.
        const Case cases[] {
            { -3, 1.0, "1/4", "CIRCLE" },
            { 0, 1.0, "1/4", "CIRCLE" },
            { 1, 2.0, "1/2", "FIGURE 8" },
            { 2, 4.0, "1 BAR", "SWEEP" },
            { 3, 8.0, "2 BARS", "BOUNCE" },
            { 4, 16.0, "4 BARS", "SQUARE" },
            { 5, 32.0, "8 BARS", "DRIFT" },
            { 9, 32.0, "8 BARS", "DRIFT" },
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ (driveBeats (c.index), c.beats) << c.index;
            EXPECT_EQ (driveRateName (c.index), c.rate) << c.index;
            EXPECT_EQ (driveShapeName (c.index), c.shape) << c.index;
        }
    }

    TEST (PadDrive, axisLettersClampTheirIndex)
    {
        // Axes run X, Y, Z, W, whereas the corner weights run W, X, Y, Z. Index 0 therefore means
        // X for an axis and W for a corner, and the two must not be mixed.
        const std::pair<int, const char*> cases[] { { -1, "X" }, { 0, "X" }, { 1, "Y" }, { 2, "Z" }, { 3, "W" }, { 4, "W" } };
        for (const auto& [axis, letter] : cases)
            EXPECT_EQ (axisLetter (axis), letter) << axis;
    }

    TEST (PadDrive, floorToInt32SaturatesAndMapsNonFiniteToZero)
    {
        EXPECT_EQ (floorToInt32 (2.7), 2);
        // Rounding goes down, not towards zero as a plain cast would, so positions just before
        // zero land in cell -1 and not in cell 0.
        EXPECT_EQ (floorToInt32 (-0.25), -1);
        EXPECT_EQ (floorToInt32 (-4.0), -4);
        // Converting a double that int cannot hold is undefined behaviour in C++, so the range has
        // to be checked before the cast; such values stop at the ends of int.
        EXPECT_EQ (floorToInt32 (1e30), std::numeric_limits<int>::max());
        EXPECT_EQ (floorToInt32 (-1e30), std::numeric_limits<int>::min());
        // NaN compares false with every bound, so range checks alone would let it through to the
        // cast; it needs a case of its own.
        EXPECT_EQ (floorToInt32 (kNaN), 0);
    }
}

#pragma once

#include <juce_graphics/juce_graphics.h>

// The figures the drive moves the pad's dot along, as pure functions of the phase in turns.
namespace vorn::pad
{
    // Drive shapes; any value outside 1..4 given to drivePoint draws a CIRCLE, and the engine
    // computes DRIFT itself because it keeps state between legs.
    enum DriveShape : int
    {
        circle = 0,
        figureEight = 1,
        sweep = 2,
        bounce = 3,
        square = 4,
        drift = 5
    };

    inline constexpr int kNumDriveRates = 6;

    // Beats per turn of the drive for the rates 0..5 (clamped): 1, 2, 4, 8, 16, 32.
    double driveBeats (int rate);

    // The dot's point on the pad for one phase of a shape: the shape's unit offset scaled by half
    // the size around the centre, each coordinate kept within 0..1. A phase, size or centre that
    // is not finite counts as 0, 0 and 0.5, so the result is always a finite point on the pad.
    juce::Point<float> drivePoint (int shape, double phase, float size, float centreX, float centreY);

    // floor (value) as an integer, saturated into the 32-bit range (0 for a value not finite).
    int floorToInt32 (double value);
}

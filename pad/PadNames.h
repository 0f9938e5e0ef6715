#pragma once

#include <juce_core/juce_core.h>

// Texts the pad shows for its axes and its drive settings.
namespace vorn::pad
{
    // "X", "Y", "Z", "W" for the axes 0..3; the index is clamped into 0..3.
    juce::String axisLetter (int axis);

    // "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS" for the drive rates 0..5 (clamped).
    juce::String driveRateName (int rate);

    // "CIRCLE", "FIGURE 8", "SWEEP", "BOUNCE", "SQUARE", "DRIFT" for the shapes 0..5 (clamped).
    juce::String driveShapeName (int shape);
}

/*
 * Looks up fixed display texts by index, clamping the index to the table first, so that a rate of
 * 9 reads "8 BARS" and a rate of -1 reads "1/4".
 */
#include "pad/PadNames.h"

namespace vorn::pad
{
    juce::String axisLetter (int axis)
    {
        static const char* const letters[] { "X", "Y", "Z", "W" };
        return letters[juce::jlimit (0, 3, axis)];
    }

    juce::String driveRateName (int rate)
    {
        static const char* const names[] { "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS" };
        return names[juce::jlimit (0, 5, rate)];
    }

    juce::String driveShapeName (int shape)
    {
        static const char* const names[] { "CIRCLE", "FIGURE 8", "SWEEP", "BOUNCE", "SQUARE", "DRIFT" };
        return names[juce::jlimit (0, 5, shape)];
    }
}

#pragma once

#include <juce_core/juce_core.h>

namespace vorn::tembra
{
    // "STEP " and the step's number (index + 1) with at least two digits: the one way every
    // notice, menu and label names a step.
    inline juce::String stepWord (int step)
    {
        return "STEP " + juce::String (step + 1).paddedLeft ('0', 2);
    }
}

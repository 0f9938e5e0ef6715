#pragma once

#include "model/ParamTable.h"
#include "model/Pattern.h"

#include <juce_core/juce_core.h>

#include <array>

namespace vorn::tembra
{
    // One factory preset: plain parameter values in controls-array order, the eight lines of steps
    // and the cords. Copied whole whenever it is applied.
    struct Preset
    {
        juce::String name;
        juce::String bank;
        std::array<float, kNumParams> values {};
        Pattern pattern;
        Cords cords;
    };
}

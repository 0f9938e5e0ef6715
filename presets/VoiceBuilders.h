#pragma once

#include "presets/Build.h"

// Drawn voices: every value comes from the generator in a fixed order, so a seed always gives
// the same voice.
namespace vorn::tembra::factory
{
    // A whole six-line switchboard preset with CRUCE on; position picks the kick pattern.
    void operador (Build& b, juce::Random& r, int position);

    // A PLIEGUE voice on one line, sometimes with an LFO into its own COLOR.
    void foldVoice (Build& b, int line, juce::Random& r);

    // A slow sustained voice on one line with an LFO into its COLOR or CUTOFF.
    void pad (Build& b, int line, juce::Random& r);
}

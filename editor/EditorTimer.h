#pragma once

#include <juce_core/juce_core.h>

namespace vorn::tembra
{
    // RECORD's text: "RECORD", or while recording a dot and the elapsed m:ss (whole seconds of
    // samples at the rate, 48000 when the rate is not above 0).
    juce::String recordKeyText (bool recording, juce::int64 samples, double sampleRate);
}

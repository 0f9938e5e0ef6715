#pragma once

#include "model/ParamTable.h"

#include <juce_core/juce_core.h>

namespace vorn::tembra
{
    // The text a real parameter shows for a plain value, by the row's unit: "1.50 s", "250 ms",
    // "440 Hz", "1.00 kHz", "+7.0 st", "-3.0 dB", "124.0 BPM"; rows without a unit show "+25"
    // (bipolar), "80%" (up to 1.5) or "3.14".
    juce::String valueText (const ParamSpec& row, float value);
}

#pragma once

#include "model/Pattern.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

namespace vorn::tembra
{
    // Why a line makes no sound, from the plain values of the 440 controls, whether the patch has
    // any cord, and the line's steps: the first of six rules that holds, empty when none does.
    juce::String silenceHintFor (int line, std::function<float (int)> const& value, bool anyCord, LineSeq const& steps);

    // The label of a finished knob gesture from the indices that changed: "CHANGE" for none, one
    // as "NAME  OLD > NEW", more as "NAME + n MORE" after the first.
    struct GestureChange
    {
        juce::String name;    // the first changed parameter's name, upper case
        juce::String oldText; // its value's text before and after (used for one change)
        juce::String newText;
        int count = 0; // how many changed
    };
    juce::String gestureLabel (GestureChange const& change);
}

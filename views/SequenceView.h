#pragma once

#include "engine/View.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace vorn::tembra::ui
{
    // The SEQUENCE view: the pattern bank, the 64-step map and every line's steps. Like the
    // board it holds no reference to the processor and is wired by the editor.
    class SequenceView : public juce::Component
    {
    public:
        std::int32_t bankShown = 0; // 0..7: which 16 patterns the pattern cells show
        bool follow = false;        // FOLLOW is lit: the desk's step page follows the playing step

        std::function<void (vorn::tembra::View&)> getView;
        std::function<void (juce::String const&)> onHint;
    };
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::tembra::ui
{
    // The VAIVÉN dock's strip of shores; clicks on it name their own undo steps.
    class VaivenStrip : public juce::Component
    {
    };

    // The VAIVÉN dock: the crossing between the shores, by hand, by the tide or on the pad.
    class VaivenDock : public juce::Component
    {
    public:
        VaivenDock() { addAndMakeVisible (strip); }
        VaivenStrip strip;
    };
}

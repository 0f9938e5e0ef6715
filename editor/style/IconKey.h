#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::tembra::ui
{
    // A round key of the top bar that draws its icon: 0 RANDOM (a die), 1 UNDO, 2 REDO, 3 HISTORY
    // (a clock), 4 RESET (a knob at its start), 5 MIDI (a socket), 7 WXYZ (the pad). Any other
    // icon draws the plate only.
    class IconKey : public juce::Button
    {
    public:
        explicit IconKey (int icon = 0);

        int iconType = 0;

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };
}

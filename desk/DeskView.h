#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::tembra::ui
{
    // The desk's face and its screen, under the desk's own controls. The face and screen are
    // painted by the desk; the editor places it over the whole desk area.
    class DeskView : public juce::Component
    {
    public:
        bool standalone = false; // the standalone application: the screen shows the tempo
    };
}

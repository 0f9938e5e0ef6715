#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::pad
{
    // The WXYZ pad panel: the pad surface, its keys and its template menu.
    class Panel : public juce::Component
    {
    };
}

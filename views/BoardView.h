#pragma once

#include "engine/View.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vorn::tembra::ui
{
    // The BOARD switchboard: the lines, their modules and the cords. It holds no reference to the
    // processor; the editor fills its callbacks when it is built. The drawing and the pointer
    // handling come with the switchboard itself.
    class BoardView : public juce::Component
    {
    public:
        // Copies the editor's latest display record into the view's own.
        std::function<void (vorn::tembra::View&)> getView;
        // A hover hint for the editor's status line (empty: none).
        std::function<void (juce::String const&)> onHint;
    };
}

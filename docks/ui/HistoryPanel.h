#pragma once

#include "docks/HistoryNames.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::tembra::ui
{
    // The HISTORY panel: every undo step, newest at the top, to go back to. It names the program's
    // transactions through its base, so HistoryPanel::name and labelOf are the core's naming.
    class HistoryPanel : public juce::Component, public HistoryNames
    {
    };
}

#pragma once

#include "editor/VornTembraEditor.h"
#include "views/editor/ViewMenus.h"

#include <functional>

namespace vorn::tembra::boardwiring
{
    // Opens a menu of the board at a board point (showOverView).
    inline void showOverBoard (VornTembraEditor& editor, juce::PopupMenu menu, juce::Point<int> point,
                               std::function<void (VornTembraEditor&, int)> handler)
    {
        viewwiring::showOverView (editor, editor.boardView, std::move (menu), point, std::move (handler));
    }
}

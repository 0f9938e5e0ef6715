#pragma once

#include "editor/VornTembraEditor.h"

#include <functional>

namespace vorn::tembra::boardwiring
{
    // Opens a menu of the board at a board point: anchored on the board (so it closes when the
    // board goes), with a 1 x 1 target area at that point on the screen. The handler runs later
    // with the chosen id only while the editor still exists, and the board repaints after it.
    inline void showOverBoard (VornTembraEditor& editor, juce::PopupMenu menu, juce::Point<int> point,
                               std::function<void (VornTembraEditor&, int)> handler)
    {
        auto& board = editor.boardView;
        const auto screen = board.localPointToGlobal (point);
        juce::Component::SafePointer<VornTembraEditor> safe (&editor);
        menu.showMenuAsync (juce::PopupMenu::Options()
                                .withTargetComponent (&board)
                                .withTargetScreenArea ({ screen.x, screen.y, 1, 1 }),
                            [safe, handler = std::move (handler)] (int id)
                            {
                                if (safe == nullptr)
                                    return;
                                handler (*safe, id);
                                safe->boardView.repaint();
                            });
    }
}

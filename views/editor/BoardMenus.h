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

    // Whether an edit recorded an undo step: the history's newest step, its size or its
    // length changed while the edit ran.
    class UndoWatch
    {
    public:
        explicit UndoWatch (juce::UndoManager& u) : undo (u), before (mark()) {}
        bool recorded() const { return mark() != before; }

    private:
        struct Mark
        {
            juce::String newest;
            int steps = 0;
            int units = 0;
            bool operator!= (Mark const& o) const { return newest != o.newest || steps != o.steps || units != o.units; }
        };
        Mark mark() const
        {
            return { undo.getUndoDescription(), undo.getUndoDescriptions().size(), undo.getNumberOfUnitsTakenUpByStoredCommands() };
        }

        juce::UndoManager& undo;
        Mark before;
    };
}

#pragma once

#include "processor/CordWiring.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <utility>
#include <vector>

class VornTembraProcessor;

namespace vorn::tembra
{
    // The patterns stored beside the live one, the bank slots and the pattern clipboard, name
    // cords by place as the live pattern does. When the live cords change places (a cord pulled
    // out, a RANDOM amount that takes the rolled cords or goes back to the old ones), the stored
    // patterns follow, so that no cable lock names another cord when its pattern plays.
    //
    // A CordFlip is one such change: the map from the old places to the new ones, its inverse,
    // and the stored patterns as the change found them where it touched them.
    struct CordFlip
    {
        Cords from, to;
        CordMap ahead {};                               // old place -> new place, -1 gone
        CordMap back {};                                // new place -> old place, -1 new
        std::vector<std::pair<int, Pattern>> originals; // bank slot (-1 the clipboard), pattern
    };

    // The change from the cords `from` to the cords `to` whose places move as `ahead` says, with
    // the stored patterns read now. The live pattern is not among them: whoever changes the cords
    // renumbers it.
    std::shared_ptr<const CordFlip> makeCordFlip (VornTembraProcessor& processor, const Cords& from, const Cords& to,
                                                  const CordMap& ahead);

    // Moves the stored patterns across a CordFlip as an undoable action. Ahead renumbers them to
    // the new places. Back gives a pattern that is still as the flip left it its original again,
    // so removed cable locks return, and only moves the locks of any other pattern back to the
    // old places. A pattern switch made between undo and redo is followed: the live pattern is
    // renumbered too when it is no longer the one that was live when the action was made.
    class StoredPatternsFollow : public juce::UndoableAction
    {
    public:
        enum class Move
        {
            none,
            ahead,
            back
        };

        StoredPatternsFollow (VornTembraProcessor& processor, std::shared_ptr<const CordFlip> flip,
                              Move onPerform, Move onUndo);

        bool perform() override;
        bool undo() override;
        int getSizeInUnits() override;

    private:
        void move (Move direction);

        VornTembraProcessor& processor;
        std::shared_ptr<const CordFlip> flip;
        Move onPerform, onUndo;
        int liveSlot;
    };
}

#include "midi/MidiMap.h"

// The whole-map changes of the MIDI links menu. Each keeps the map as it was in undoTree, one
// level deep, outside the program's undo history.

namespace vorn
{
    bool MidiMap::clearKeeping (bool user)
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
        undoTree = toTree();
        if (user)
            userLayer.clear();
        mapLayer.clear();
        controllerMapName = {};
        recountNrpnLinks();
        return saveDefault();
    }

    bool MidiMap::forgetAll() { return clearKeeping (true); }

    bool MidiMap::unloadControllerMap() { return clearKeeping (false); }

    bool MidiMap::undoLastChange()
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
        if (! undoTree.isValid())
            return false;
        const auto kept = undoTree;
        undoTree = {};
        return fromTree (kept, true);
    }
}

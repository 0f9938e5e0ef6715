#include "midi/MidiMap.h"

// The whole-map changes of the MIDI links menu. Each keeps the map as it was in undoTree, one
// level deep, outside the program's undo history.

namespace vorn
{
    bool MidiMap::forgetAll()
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
        undoTree = toTree();
        userLayer.clear();
        mapLayer.clear();
        controllerMapName = {};
        recountNrpnLinks();
        return saveDefault();
    }

    bool MidiMap::unloadControllerMap()
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
        undoTree = toTree();
        mapLayer.clear();
        controllerMapName = {};
        recountNrpnLinks();
        return saveDefault();
    }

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

/*
 * Gives the desk key tests a step of the held pattern to read or write, and the undo history as
 * readable labels.
 */
#pragma once

#include "EditorRig.h"

#include "docks/ui/HistoryPanel.h"

namespace vorn::test
{
    // A write through this reference adds no undo step.
    inline vorn::tembra::Step& stepOf (EditorRig& rig, int line, int step)
    {
        return rig.processor->held.pattern.lines[(size_t) line].steps[(size_t) step];
    }

    // The labels of the undo history, newest first.
    inline juce::StringArray undoLabels (EditorRig& rig)
    {
        juce::StringArray labels;
        for (const auto& name : rig.processor->undoManager.getUndoDescriptions())
            labels.add (vorn::tembra::ui::HistoryPanel::labelOf (name));
        return labels;
    }
}

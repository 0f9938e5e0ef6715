#pragma once

#include "pad/PadEngine.h"

#include <vector>

namespace vorn::pad
{
    // A drag of the hand on the pad as one undo step: the pad's four parameters and the targets of
    // its slots, from their values at the press to those at the release. Undo and redo put them
    // back as they were; the pad's own values are placed without counting as moves, so the dot put
    // back does not play its targets over the values just put back.
    class HandStep : public juce::UndoableAction
    {
    public:
        // One parameter: pad axis 0..3, or a target (axis -1); normalised values.
        struct Value
        {
            juce::AudioProcessorParameter* parameter = nullptr;
            int axis = -1;
            float before = 0.0f, after = 0.0f;
        };

        // The values now, as `before`, of the pad's parameters and of the distinct targets of
        // its slots.
        static std::vector<Value> valuesOf (Engine& engine);

        // Records what moved since `atPress` (taken by valuesOf at the press) into the undo
        // manager's open transaction; nothing when nothing moved.
        static void record (Engine& engine, std::vector<Value> atPress);

        HandStep (Engine& engine, std::vector<Value> moved);

        bool perform() override;
        bool undo() override;
        int getSizeInUnits() override;

    private:
        void write (bool after);

        Engine& engine;
        std::vector<Value> values;
        bool firstPerform = true; // made after the drag: its values are already there
    };
}

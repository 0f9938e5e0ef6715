#pragma once

#include "StateRig.h"

#include "docks/HistoryNames.h"
#include "presets/FactoryPresets.h"

namespace vorn::test
{
    // A processor from an empty Music folder with an empty history, and what the tests of
    // presets, kits, sequences and the MIDI follow-up look at.
    class ApplyTest : public StateTest
    {
    protected:
        void SetUp() override;

        // The plain value parameter index shows after being set to plain (choices and switches
        // snap).
        float settled (int index, float plain) const;

        // Puts parameter index at a value away from both its default and the factory preset's.
        void moveAway (int index, int preset);

        juce::String undoLabel() const
        {
            return tembra::ui::HistoryNames::labelOf (processor->undoManager.getUndoDescription());
        }

        int undoSteps() const { return processor->undoManager.getUndoDescriptions().size(); }

        // A roll that could still go back or be dragged.
        void pretendRolled();

        static const tembra::Preset& factory (int index) { return tembra::getFactoryPresets()[(size_t) index]; }

        // The first factory preset with at least minCords cords, or -1.
        static int presetWithCords (int minCords);

        std::unique_ptr<Processor> processor;
    };

    // A step holding cable locks on the given cords.
    void putCableLocks (tembra::Step& step, std::initializer_list<int> cords);
    std::vector<int> cableLockCords (const tembra::Step& step);
}

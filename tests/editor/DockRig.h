#pragma once

#include "EditorRig.h"

#include "docks/ui/HistoryPanel.h"
#include "model/ParamTable.h"

#include <gtest/gtest.h>

namespace vorn::test
{
    // An editor with its RANDOM or RESET dock, driven the way its keys drive it.
    struct DockRig : EditorRig
    {
        using Dock = vorn::tembra::ui::RandomDock;

        VornTembraEditor& e() { return *editor; }
        VornTembraProcessor& p() { return *processor; }

        Dock& random()
        {
            if (e().randomDock == nullptr)
                e().toggleRandomDock();
            return *e().randomDock;
        }

        Dock& reset()
        {
            if (e().resetPanel == nullptr)
                e().toggleResetPanel();
            return *e().resetPanel;
        }

        // Ticks exactly these chips, chooses THIS LINE or EVERY LINE and presses the action key.
        void press (Dock& dock, juce::StringArray const& ticks, bool everyLine, float amount = 0.6f)
        {
            dock.pick (ticks);
            dock.whereKeys[everyLine ? 1 : 0]->onClick();
            dock.amountSlider.setValue (100.0 * amount, juce::dontSendNotification);
            dock.actionKey.onClick();
        }

        void roll (juce::StringArray const& ticks, bool everyLine = false, float amount = 0.6f) { press (random(), ticks, everyLine, amount); }

        // The slider moved as one gesture, as a click or a drag's end leaves it.
        void moveAmount (float amount) { random().amountSlider.setValue (100.0 * amount, juce::sendNotificationSync); }

        int steps() const { return processor->undoManager.getUndoDescriptions().size(); }
        juce::String lastStep() const { return vorn::tembra::ui::HistoryPanel::labelOf (processor->undoManager.getUndoDescription()); }

        // A plain value per control far from its default, so that a reset shows.
        void moveEveryControl()
        {
            auto values = p().currentValues();
            for (int k = 0; k < VornTembraProcessor::numParams; ++k)
            {
                const auto& row = vorn::tembra::getParamSpec (k);
                values[(size_t) k] = row.defaultValue == row.max ? row.min : row.max;
            }
            p().setValues (values, "SETUP");
        }

        // The parameters hold plain values through a normalised float: equal within its steps.
        static bool near (float a, float b, int k)
        {
            const auto& row = vorn::tembra::getParamSpec (k);
            return std::abs (a - b) <= 2.0e-6f * (row.max - row.min);
        }

        void expectValues (VornTembraProcessor::Controls const& wanted, juce::String const& what)
        {
            const auto now = p().currentValues();
            for (int k = 0; k < VornTembraProcessor::numParams; ++k)
                EXPECT_TRUE (near (now[(size_t) k], wanted[(size_t) k], k)) << what << ": control " << k << " is " << now[(size_t) k] << ", not " << wanted[(size_t) k];
        }

        bool sameHeld (VornTembraProcessor::Held const& a) const
        {
            return processor->held.pattern == a.pattern && VornTembraProcessor::sameCords (processor->held.cords, a.cords);
        }
    };
}

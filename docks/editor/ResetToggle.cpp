#include "editor/VornTembraEditor.h"

#include "docks/ui/HistoryPanel.h"
#include "editor/EditorSettings.h"
#include "model/ParamTable.h"
#include "processor/CordWiring.h"

#include <algorithm>

// The RESET dock: the ticked parts of the selected line (or of every line) back to where a new
// line starts, as one undo step. Tempo, the user's files, the MIDI map, skin and size stay.

namespace
{
    using vorn::tembra::ui::RandomDock;
    namespace t = vorn::tembra;

    // Title, action, close, their tips, the hint; no amount; the where keys.
    RandomDock::Words resetWords()
    {
        return vorn::tembra::ui::withWhere ({ "RESET", "RESET", "CANCEL", "RESET (RETURN): what is ticked goes back to the start, as one undo step", "CANCEL (ESC): nothing changes. The RESET key opens it again", "EVERYTHING ELSE STAYS (TEMPO, MY PRESETS, THE MIDI MAP, SKIN, SIZE). UNDO TAKES IT BACK.", false, {}, {} });
    }

    // A step without its locks: the counts 0 and every entry freed to {-1, 0}.
    void dropLocks (t::Step& step)
    {
        step.lockCount = 0;
        step.locks.fill ({});
        step.cableLockCount = 0;
        step.cableLocks.fill ({});
    }
}

void VornTembraEditor::toggleResetPanel()
{
    if (resetPanel != nullptr)
    {
        storeDockState();
        resetPanel.reset();
        dockClosed (resetKey);
        return;
    }

    closeEveryDock();

    const juce::StringArray chips { "TIMBRE", "BOCINA", "COLGAR", "LLAMADA", "ESPERA", "LINE", "FX", "PLAY", "STEPS", "LOCKS", "CORDS", "SHORES" };
    const juce::StringArray patch { "TIMBRE", "BOCINA", "COLGAR", "LLAMADA", "ESPERA" };
    const std::vector<RandomDock::Quick> quicks { { "THE PATCH", patch }, { "THE SEQUENCE", { "STEPS", "LOCKS" } }, { "EVERYTHING", chips } };
    resetPanel = std::make_unique<RandomDock> (vorn::tembra::ui::chipsNamed (chips), quicks, patch, resetWords());
    if (settings != nullptr)
        resetPanel->setState (settings->getValue (vorn::tembra::resetSettingKey));

    resetPanel->onRoll = [this] (juce::StringArray const& ticked, float)
    { resetParts (ticked); };
    resetPanel->onClose = postedClose (*resetPanel, &VornTembraEditor::toggleResetPanel);
    showDock (*resetPanel, resetKey);
}

void VornTembraEditor::resetParts (juce::StringArray const& ticked)
{
    auto& p = processorRef;
    // A stroke of the desk still open is its own undo step, before the reset.
    closeDeskStroke();

    auto parts = ticked;
    const bool everyLine = resetPanel != nullptr && resetPanel->whereChoice == 1;
    if (everyLine)
        parts.add ("EVERY LINE");

    // The amount of an earlier roll can no longer be dragged.
    p.liveRoll.reset();

    auto values = p.currentValues();
    const int line = juce::jlimit (0, VornTembraProcessor::numLines - 1, (int) p.held.selectedLine);
    for (int k = 0; k < VornTembraProcessor::numParams; ++k)
    {
        const auto part = t::partOf (k);
        if (part.isNotEmpty() && parts.contains (part) && (everyLine || k >= t::kFirstGlobal || k / t::kParamsPerLine == line))
            values[(size_t) k] = t::getParamSpec (k).defaultValue;
    }

    // One transaction for all of it: the values open it, the shores and the Held join it.
    bool recorded = p.setValues (values, vorn::tembra::ui::HistoryPanel::name ("RESET  " + parts.joinIntoString (" ")));

    const bool anyShore = std::any_of (p.shores.begin(), p.shores.end(), [] (auto const& shore)
                                       { return shore.has_value(); });
    if (parts.contains ("SHORES") && anyShore)
        recorded = p.changeShores ({}, {}) || recorded;

    const bool steps = parts.contains ("STEPS"), locks = parts.contains ("LOCKS"), cords = parts.contains ("CORDS");
    if (steps || locks || cords)
    {
        const auto before = p.held;
        auto& held = p.held;
        for (int l = VornTembraProcessor::numLines - 1; l >= 0; --l)
        {
            if (! everyLine && l != line)
                continue;
            auto& seq = held.pattern.lines[(size_t) l];
            if (steps)
                seq = t::LineSeq();
            if (locks)
                for (auto& step : seq.steps)
                    dropLocks (step);
            if (cords)
                for (int c = juce::jlimit (0, t::kMaxCords, held.cords.count) - 1; c >= 0; --c)
                    if (held.cords.cords[(size_t) c].toLine == l)
                        t::pullCord (held.cords, held.pattern, c);
        }
        p.publishHeld();

        // The cords pulled out move the others to new places: the patterns stored in the bank
        // and the clipboard follow them, as when a cord is pulled on the board.
        if (! t::samePlaces (before.cords, held.cords))
            recorded = p.addHeldStepFollowing (before, t::cordMapBetween (before.cords, held.cords)) || recorded;
        else if (! (held.pattern == before.pattern && VornTembraProcessor::sameCords (held.cords, before.cords)))
            recorded = p.addHeldStep (before) || recorded;
    }

    heldStepIndex = -1;
    bindDesk();

    if (resetPanel != nullptr)
    {
        resetPanel->readout = "RESET  " + ticked.joinIntoString (" ") + (everyLine ? juce::String ("  (EVERY LINE)") : "  (LINE " + juce::String (line + 1) + ")")
                              + (recorded ? "  (UNDO takes it back)" : "");
        resetPanel->repaint();
    }
}

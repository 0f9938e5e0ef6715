#include "processor/VornTembraProcessor.h"

#include "docks/HistoryNames.h"

#include <cmath>

namespace
{
    int slotIndex (int slot) noexcept
    {
        return juce::jlimit (0, VornTembraProcessor::numSlots - 1, slot);
    }

    int lineIndex (int line) noexcept
    {
        return juce::jlimit (0, VornTembraProcessor::numLines - 1, line);
    }
}

bool VornTembraProcessor::sameCords (vorn::tembra::Cords const& a, vorn::tembra::Cords const& b) noexcept
{
    if (a.count != b.count)
        return false;

    // Slots at and beyond the count hold nothing that plays.
    const int used = juce::jlimit (0, vorn::tembra::kMaxCords, a.count);
    for (int c = 0; c < used; ++c)
        if (! (a.cords[(size_t) c] == b.cords[(size_t) c]))
            return false;
    return true;
}

//==============================================================================================
// Hand-over to the engine

// A tagged pattern for a slot that does not exist could never be taken: it is not handed over.
void VornTembraProcessor::publishPattern (vorn::tembra::Pattern const& pattern, int slot)
{
    if (slot >= -1 && slot < numSlots)
        engine.publishPattern (pattern, slot);
}

// The forced slot becomes the engine's current slot, so it is always a slot of the bank.
void VornTembraProcessor::publishForcedPattern (vorn::tembra::Pattern const& pattern, int slot)
{
    engine.publishForcedPattern (pattern, slotIndex (slot));
}

void VornTembraProcessor::publishCords()
{
    engine.publishCords (held.cords);
}

void VornTembraProcessor::publishHeld()
{
    // The Held's slot indexes the bank: an edit cannot leave it outside.
    held.currentPattern = slotIndex (held.currentPattern);
    const int slot = held.currentPattern;

    // The slot rule: while the engine plays the Held's slot, or a switch waits for its boundary,
    // the pattern goes tagged with its slot; otherwise the engine jumps to the Held's slot.
    if (engine.currentSlot.load() == slot || engine.requestedSlot.load() >= 0)
        publishPattern (held.pattern, slot);
    else
        publishForcedPattern (held.pattern, slot);

    publishCords();
    engine.activeLine.store (lineIndex (held.selectedLine));
}

//==============================================================================================
// Undo steps

bool VornTembraProcessor::heldStep (juce::String const& label, std::function<void (Held&)> edit)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    if (edit == nullptr)
        return false;

    undoManager.beginNewTransaction (vorn::tembra::ui::HistoryNames::name (label));

    const Held snapshot = held;
    edit (held);

    if (snapshot.pattern == held.pattern && sameCords (snapshot.cords, held.cords))
        return false;

    publishHeld();
    return addHeldStep (snapshot);
}

bool VornTembraProcessor::addHeldStep (Held const& before)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    // The Held before and after one edit. The live Held already is the after state when the
    // action is recorded, so its first perform changes nothing.
    class HeldSwap : public juce::UndoableAction
    {
    public:
        HeldSwap (VornTembraProcessor& owner, Held const& beforeState, Held const& afterState)
            : processor (owner), before (beforeState), after (afterState)
        {
        }

        ~HeldSwap() override = default;

        bool perform() override
        {
            if (! skipFirstPerform)
                processor.swapTo (after);
            skipFirstPerform = false;
            return true;
        }

        bool undo() override
        {
            processor.swapTo (before);
            return true;
        }

        int getSizeInUnits() override { return 1000; }

    private:
        VornTembraProcessor& processor;
        Held before;
        Held after;
        bool skipFirstPerform = true;
    };

    // The manager drops an action performed while it runs an undo or redo.
    return undoManager.perform (new HeldSwap (*this, before, held));
}

void VornTembraProcessor::swapTo (Held const& target)
{
    const auto line = held.selectedLine;
    patternBank[(size_t) slotIndex (held.currentPattern)] = held.pattern;

    held = target;
    held.selectedLine = line;
    held.currentPattern = slotIndex (held.currentPattern);
    patternBank[(size_t) held.currentPattern] = held.pattern;

    publishHeld();
}

//==============================================================================================
// Parameter sets

bool VornTembraProcessor::setValues (std::array<float, numParams> const& values, juce::String const& name)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    undoManager.beginNewTransaction (name);
    bool recorded = false;

    for (int i = 0; i < numParams; ++i)
    {
        auto* p = params[(size_t) i];
        const float wanted = values[(size_t) i];
        if (p == nullptr || ! std::isfinite (wanted))
            continue;

        const float current = p->convertFrom0to1 (p->getValue());
        if (! (std::abs (wanted - current) > 1.0e-6f))
            continue;

        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (wanted));
        p->endChangeGesture();

        // A value that lands where it was (a choice between two entries) changes nothing, and
        // what the tree keeps out of the history (what the pad drives, a change off the message
        // thread) records nothing.
        recorded = recorded || (p->convertFrom0to1 (p->getValue()) != current && parameters.isUsersChange (i));
    }

    // The values go into the tree now, recorded in this transaction, not later from the tree's
    // timer when another transaction may be open.
    parameters.syncToTree();

    if (midiMap != nullptr)
        midiMap->raiseGeneration();
    return recorded;
}

//==============================================================================================
// The timer's work on the Held

bool VornTembraProcessor::takeRecorded()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    using Hit = vorn::tembra::Engine::RecordedHit;

    std::array<Hit, maxRecordedPerTick> hits {};
    const int n = engine.readRecordedHits (hits.data(), maxRecordedPerTick);
    if (n <= 0)
        return false;
    // A stroke still open is its own undo step, before the notes'.
    closeStroke();

    juce::String label ("REC  LINE ");
    label << lineIndex (hits[0].line) + 1;
    if (n == 1)
        label << "  STEP " << juce::jlimit (0, vorn::tembra::kStepsPerLine - 1, hits[0].step) + 1;
    else
        label << "  " << n << " NOTES";

    return heldStep (label, [&hits, n] (Held& h)
                     {
        for (int i = 0; i < n; ++i)
        {
            const auto& hit = hits[(size_t) i];
            // A hit that names no line or step of the pattern is dropped, never indexed.
            if (hit.line < 0 || hit.line >= numLines || hit.step < 0 || hit.step >= vorn::tembra::kStepsPerLine)
                continue;

            auto& step = h.pattern.lines[(size_t) hit.line].steps[(size_t) hit.step];
            step.trig = true;
            step.lockTrig = false;
            step.note = juce::jlimit (0, 127, hit.note);
            step.velocity = std::isfinite (hit.velocity) ? juce::jlimit (0.05f, 1.0f, hit.velocity)
                                                         : vorn::tembra::Step().velocity;
        } });
}

void VornTembraProcessor::catchUpWithEngine()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    const int slot = engine.currentSlot.load();
    if (slot == held.currentPattern || slot < 0 || slot >= numSlots
        || engine.requestedSlot.load() >= 0 || strokeSnapshot.has_value())
        return;

    patternBank[(size_t) slotIndex (held.currentPattern)] = held.pattern;
    held.currentPattern = slot;
    held.pattern = patternBank[(size_t) slot];
    publishPattern (held.pattern, slot);
}

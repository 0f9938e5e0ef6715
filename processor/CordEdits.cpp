#include "processor/VornTembraProcessor.h"

#include "docks/HistoryNames.h"
#include "model/MusicTables.h"
#include "processor/CordWiring.h"
#include "processor/StoredPatterns.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
    using vorn::tembra::Cord;
    using vorn::tembra::kMaxCords;
    using vorn::tembra::Pattern;

    int usedCords (const vorn::tembra::Cords& cords) noexcept { return juce::jlimit (0, kMaxCords, cords.count); }

    juce::String lineNumber (int line) { return juce::String (line + 1); }

    // "1 ESPERA LFO > 2 ": the source end and the line the cord goes into.
    juce::String cordEnds (const Cord& cord)
    {
        return lineNumber (cord.fromLine) + " " + vorn::tembra::sourceName (cord.fromSource) + " > "
               + lineNumber (cord.toLine) + " ";
    }
}

int VornTembraProcessor::addCord (vorn::tembra::Cord const& cord, bool* recorded)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    if (recorded != nullptr)
        *recorded = false;
    if (! vorn::tembra::cordEndsExist (cord))
        return -1;

    if (const int existing = vorn::tembra::findCord (held.cords, cord); existing >= 0)
        return existing;
    if (usedCords (held.cords) >= kMaxCords)
        return -1;

    auto plugged = cord;
    plugged.amount = std::isfinite (cord.amount) ? juce::jlimit (-1.0f, 1.0f, cord.amount) : Cord().amount;

    const auto label = "CORD  " + cordEnds (cord) + vorn::tembra::moduleName (vorn::tembra::destModule (cord.toDest))
                       + " " + vorn::tembra::destName (cord.toDest);
    const int index = usedCords (held.cords);

    const bool stepRecorded = heldStep (label, [&plugged] (Held& h)
                                        {
        const int used = usedCords (h.cords);
        if (vorn::tembra::findCord (h.cords, plugged) >= 0 || used >= kMaxCords)
            return;
        h.cords.cords[(size_t) used] = plugged;
        h.cords.count = used + 1; });
    if (recorded != nullptr)
        *recorded = stepRecorded;
    return index;
}

bool VornTembraProcessor::removeCord (int index)
{
    if (index < 0 || index >= usedCords (held.cords))
        return false;

    const auto& cord = held.cords.cords[(size_t) index];
    const auto label = "CORD PULLED  " + cordEnds (cord) + vorn::tembra::destName (cord.toDest);

    undoManager.beginNewTransaction (vorn::tembra::ui::HistoryNames::name (label));
    const Held snapshot = held;
    vorn::tembra::pullCord (held.cords, held.pattern, index);
    publishHeld();
    return addHeldStepFollowing (snapshot, vorn::tembra::cordMapWithout (snapshot.cords.count, index));
}

bool VornTembraProcessor::addHeldStepFollowing (Held const& before, vorn::tembra::CordMap const& ahead)
{
    // The bank patterns and the clipboard follow in two actions around the HeldSwap: undo runs
    // the HeldSwap first, which stores the live pattern into its bank slot, and then puts the
    // stored patterns back; redo runs the HeldSwap first and then renumbers them again. Whatever
    // pattern is live when they run is the HeldSwap's to handle.
    using Follow = vorn::tembra::StoredPatternsFollow;
    const auto flip = vorn::tembra::makeCordFlip (*this, before.cords, held.cords, ahead);
    undoManager.perform (new Follow (*this, flip, Follow::Move::none, Follow::Move::back));
    const bool recorded = addHeldStep (before);
    undoManager.perform (new Follow (*this, flip, Follow::Move::ahead, Follow::Move::none));
    return recorded;
}

void VornTembraProcessor::refreshQueuedPattern()
{
    // A switch waiting for its boundary carries a copy of its bank slot: hand over the slot as it
    // now reads, so the pattern the engine switches to names the same cords.
    const int waiting = engine.requestedSlot.load();
    if (waiting >= 0 && waiting < numSlots && waiting != held.currentPattern)
        queuePattern (waiting);
}

bool VornTembraProcessor::setCordAmount (int index, float amount)
{
    if (index < 0 || index >= usedCords (held.cords) || ! std::isfinite (amount))
        return false;

    const float clamped = juce::jlimit (-1.0f, 1.0f, amount);
    return heldStep ("CORD AMOUNT  " + juce::String (juce::roundToInt (amount * 100.0f)), [index, clamped] (Held& h)
                     { h.cords.cords[(size_t) index].amount = clamped; });
}

bool VornTembraProcessor::setCordAnchor (int index, bool on)
{
    if (index < 0 || index >= usedCords (held.cords))
        return false;

    return heldStep (on ? "ANCLA ON A CORD" : "ANCLA LIFTED", [index, on] (Held& h)
                     { h.cords.cords[(size_t) index].anchored = on; });
}

void VornTembraProcessor::beginStroke()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    strokeSnapshot = held;
    strokeLabel = {};
}

void VornTembraProcessor::strokeCable (int line, int step, int cord, float value)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    if (! strokeSnapshot.has_value() || cord < 0 || cord >= usedCords (held.cords)
        || line < 0 || line >= numLines || step < 0 || step >= vorn::tembra::kStepsPerLine
        || held.cords.cords[(size_t) cord].toLine != line || ! std::isfinite (value))
        return;

    auto& target = held.pattern.lines[(size_t) line].steps[(size_t) step];
    if (! vorn::tembra::putCableLock (target, cord, juce::jlimit (-1.0f, 1.0f, value)) && onStatus)
        onStatus ("CABLE LOCKS  |  A STEP HOLDS " + juce::String (vorn::tembra::kMaxCableLocks) + " AT MOST");

    // A step without a trig applies its locks only as a lock trig.
    if (! target.trig && ! target.lockTrig)
        target.lockTrig = true;

    publishPattern (held.pattern, held.currentPattern);
}

bool VornTembraProcessor::endStroke (juce::String const& label)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    if (! strokeSnapshot.has_value())
        return false;

    const Held snapshot = std::move (*strokeSnapshot);
    strokeSnapshot.reset();

    if (snapshot.pattern == held.pattern && sameCords (snapshot.cords, held.cords))
        return false;

    undoManager.beginNewTransaction (vorn::tembra::ui::HistoryNames::name (label));
    return addHeldStep (snapshot);
}

/*
 * Switches between the slots of the pattern bank and edits the pattern being worked on.
 * held.pattern is the working copy of slot held.currentPattern; choosePattern swaps it with the
 * bank while stopped, and while playing leaves it alone and queues the new slot in the engine.
 * Paste, clear and the row operations don't touch the bank: each hands heldStep a label and a
 * function that changes the Held state, and returns its result. Row operations go through
 * applyRowOp, except the random one, which rollHeld carries out.
 */
#include "processor/VornTembraProcessor.h"

#include "model/ControlValues.h"

#include "processor/CordWiring.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
    using vorn::tembra::kStepsPerLine;
    using vorn::tembra::LineSeq;
    using RowOp = VornTembraProcessor::RowOp;

    constexpr int kSlotsPerLetter = 16;
    constexpr int kMaxSpeed = 6;
    constexpr int kSpeedHalf = 2; // "1/2x"
    constexpr int kSpeedOne = 4;  // "1x"
    // A longer loop has no room for its copy within the line.
    constexpr int kLongestDoubled = kStepsPerLine / 2;
    constexpr float kRowRandomAmount = 0.5f;
    constexpr float kEuclidFirstVelocity = 0.95f;
    constexpr float kEuclidVelocity = 0.75f;

    bool isSlot (int slot) noexcept { return slot >= 0 && slot < VornTembraProcessor::numSlots; }

    // The PATTERN CHANGE choice as the index it selects; 0 when unreadable.
    int patternChangeChoice (const juce::RangedAudioParameter* change) noexcept
    {
        if (change == nullptr)
            return 0;
        // getValue() is normalised to 0..1, so it goes back through the range before it can select
        // a choice.
        const auto& range = change->getNormalisableRange();
        return vorn::tembra::choiceIndex (change->convertFrom0to1 (change->getValue()), (int) range.start, (int) range.end);
    }

    const char* rowOpName (RowOp op) noexcept
    {
        switch (op)
        {
            case RowOp::doubled: return "DOUBLED";
            case RowOp::shiftedLeft: return "SHIFTED LEFT";
            case RowOp::shiftedRight: return "SHIFTED RIGHT";
            case RowOp::reversed: return "REVERSED";
            case RowOp::euclid: return "EUCLID";
            case RowOp::random: return "RANDOM";
            case RowOp::halfSpeed: return "HALF SPEED";
            case RowOp::doubleSpeed: return "DOUBLE SPEED";
        }
        // Reached only by a value outside the enum; rowOp takes the null as a refusal.
        return nullptr;
    }

    // The loop's first trig note, 48 (a fresh step's note) when the loop holds none.
    int firstTrigNote (const LineSeq& seq, int length) noexcept
    {
        for (int j = 0; j < length; ++j)
            if (seq.steps[(size_t) j].trig)
                return seq.steps[(size_t) j].note;
        return vorn::tembra::Step().note;
    }

    // e hits spread over the loop as evenly as integer steps allow, the first on step 0; a count
    // below 0 gives none, one above the length a hit on every step.
    void euclid (LineSeq& seq, int length, int k) noexcept
    {
        // Read before the loop below starts to rewrite the trigs it searches for.
        const int note = firstTrigNote (seq, length);
        const int e = juce::jlimit (0, length, k);

        for (int j = 0; j < length; ++j)
        {
            auto& step = seq.steps[(size_t) j];
            // With length 8 and e = 3, j * 3 % 8 runs 0 3 6 1 4 7 2 5, and the values below 3 put
            // hits on steps 0, 3 and 6. With e = 0 nothing is below 0; with e = length each
            // remainder is 0, so every step hits.
            step.trig = (j * e) % length < e;
            step.lockTrig = false;
            if (step.trig)
            {
                // Steps without a hit keep their note and velocity.
                step.note = note;
                step.velocity = j == 0 ? kEuclidFirstVelocity : kEuclidVelocity;
            }
        }
    }

    // Operations on a line's loop (steps 0 .. length - 1) and speed; steps past the loop stay.
    void applyRowOp (LineSeq& seq, RowOp op, int k) noexcept
    {
        // At least 1, so the rotations stay inside the loop and euclid never divides by zero.
        const int length = juce::jlimit (1, kStepsPerLine, seq.length);
        const auto loop = seq.steps.begin();

        switch (op)
        {
            case RowOp::doubled:
                if (length <= kLongestDoubled)
                {
                    // The copy overwrites the steps just past the loop; a loop over half the line
                    // is left unchanged.
                    std::copy (loop, loop + length, loop + length);
                    seq.length = 2 * length;
                }
                break;
            // The step pushed off one end comes back at the other, so no step is lost.
            case RowOp::shiftedLeft: std::rotate (loop, loop + 1, loop + length); break;
            case RowOp::shiftedRight: std::rotate (loop, loop + length - 1, loop + length); break;
            case RowOp::reversed: std::reverse (loop, loop + length); break;
            case RowOp::euclid: euclid (seq, length, k); break;
            case RowOp::halfSpeed:
            {
                const int s = juce::jlimit (0, kMaxSpeed, seq.speed);
                // Index 3 lies between "1/2x" and "1x", so halving from 4 steps over it to 2.
                // Other speeds move down one index and stop at 0.
                seq.speed = std::max (0, s == kSpeedOne ? s - 2 : s - 1);
                break;
            }
            case RowOp::doubleSpeed:
            {
                const int s = juce::jlimit (0, kMaxSpeed, seq.speed);
                // The mirror of halving: 2 goes to 4, others move up one, and 6 stays 6.
                seq.speed = std::min (kMaxSpeed, s == kSpeedHalf ? s + 2 : s + 1);
                break;
            }
            // Does nothing here because the roll needs the processor's values; rowOp handles it
            // before calling this.
            case RowOp::random:
                break;
        }
    }
}

juce::String VornTembraProcessor::patternName (int slot)
{
    if (! isSlot (slot))
        return {};
    // Slot 0 is "A01", slot 15 "A16", and slot 17 is "B02" (17 / 16 = 1, 17 % 16 + 1 = 2).
    return juce::String::charToString ((juce::juce_wchar) ('A' + slot / kSlotsPerLetter))
           + juce::String (slot % kSlotsPerLetter + 1).paddedLeft ('0', 2);
}

void VornTembraProcessor::queuePattern (int slot)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    if (! isSlot (slot))
        return;
    const int mode = patternChangeChoice (params[(size_t) vorn::tembra::kPatChange]);
    // Hands over the bank's pattern for the slot; held.currentPattern is not changed here.
    engine.queuePattern (patternBank[(size_t) slot], (float) mode, slot);
}

void VornTembraProcessor::choosePattern (int slot)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    if (! isSlot (slot))
        return;

    juce::String status = "PATTERN  |  " + patternName (slot);

    if (! engine.playing.load())
    {
        // While stopped, choosing the current slot again only reports its name and leaves the
        // working pattern alone.
        if (slot != held.currentPattern)
        {
            // The working pattern has to be stored before currentPattern and held.pattern change;
            // otherwise it would land in the wrong slot or be overwritten by the new one.
            patternBank[(size_t) juce::jlimit (0, numSlots - 1, held.currentPattern)] = held.pattern;
            held.currentPattern = slot;
            held.pattern = patternBank[(size_t) slot];
            publishForcedPattern (held.pattern, slot);
        }
    }
    else if (slot == held.currentPattern)
    {
        // Playing the chosen slot already: any queued or armed switch is forgotten.
        publishForcedPattern (held.pattern, slot);
        status << " GOES ON";
    }
    else
    {
        queuePattern (slot);
        // Read the same way as in queuePattern, so the status names the kind of change that was
        // asked for.
        const int choice = patternChangeChoice (params[(size_t) vorn::tembra::kPatChange]);
        status << " NEXT  (" << vorn::tembra::getParamSpec (vorn::tembra::kPatChange).choices[choice] << ")";
    }

    if (onStatus)
        onStatus (status);
}

bool VornTembraProcessor::pastePattern()
{
    if (! patternClipboard.has_value())
        return false;

    // Cable locks on cords this state does not have would play on whatever cord comes next.
    auto pasted = *patternClipboard;
    // Only the copy loses locks; the clipboard keeps them for a later paste into a state with more
    // cords.
    vorn::tembra::dropCableLocksFrom (pasted, held.cords.count);

    return heldStep ("PATTERN " + patternName (held.currentPattern) + " PASTED", [&pasted] (Held& h)
                     { h.pattern = pasted; });
}

bool VornTembraProcessor::clearPattern()
{
    return heldStep ("PATTERN " + patternName (held.currentPattern) + " CLEARED", [] (Held& h)
                     { h.pattern = vorn::tembra::Pattern(); });
}

bool VornTembraProcessor::rowOp (int line, RowOp op, int k)
{
    const char* name = rowOpName (op);
    if (line < 0 || line >= numLines || name == nullptr)
        return false;

    juce::String label = "LINE " + juce::String (line + 1) + " " + name;
    if (op == RowOp::euclid)
        label << " " << k;

    if (op == RowOp::random)
    {
        const auto values = currentValues();
        return heldStep (label, [this, line, &values] (Held& h)
                         {
            // The STEPS roll of the line this operation names, whatever line the desk shows.
            const auto shown = std::exchange (h.selectedLine, line);
            rollHeld (h, values, juce::StringArray ("STEPS"), kRowRandomAmount);
            // Puts the desk's own line back, so the roll does not change which line is selected.
            h.selectedLine = shown; });
    }

    // The index is in range because line was checked at the top.
    return heldStep (label, [line, op, k] (Held& h)
                     { applyRowOp (h.pattern.lines[(size_t) line], op, k); });
}

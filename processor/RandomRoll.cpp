#include "processor/VornTembraProcessor.h"

#include "docks/HistoryNames.h"
#include "model/MusicTables.h"
#include "processor/CordWiring.h"
#include "processor/KnobTravel.h"
#include "processor/StoredPatterns.h"

#include <cmath>

namespace
{
    using vorn::tembra::Cord;
    using vorn::tembra::kMaxCords;
    using vorn::tembra::kMaxLocks;
    using vorn::tembra::kStepsPerLine;
    using vorn::tembra::LineSeq;

    // Semitones around the line's note that a rolled trig may play; the first three keep it.
    constexpr int intervals[] = { 0, 0, 0, 7, 12, -12, 5, 3, 10 };
    // Per-line controls a roll may lock: CUTOFF, RESONANCE, COLOR, SHAPE, DECAY, VOWEL, SEND A.
    constexpr int lockable[] = { 17, 18, 10, 11, 26, 20, 3 };
    constexpr int valueSources[] = { 4, 13, 3, 10, 12, 11, 4, 12 };
    constexpr int valueDests[] = { 5, 1, 2, 3, 7, 15, 6, 8, 17, 16, 18, 19, 12, 10 };
    constexpr int strikes[] = { 9, 11, 13 };

    constexpr int kLockableResonance = 1; // position of RESONANCE in lockable
    constexpr float kMaxLockedResonance = 0.85f;
    constexpr int kLowestNote = 12, kHighestNote = 108;
    constexpr float kSameValue = 1.0e-6f;

    // The roll's draws, named as the roll is written: F a float in [0, 1), I (n) a whole number
    // below n, B a coin. Every call draws from the one generator, in the order of the calls.
    struct Draws
    {
        juce::Random& random;

        float F() { return random.nextFloat(); }
        int I (int n) { return random.nextInt (n); }
        bool B() { return random.nextBool(); }

        // Any line but line.
        int otherLine (int line)
        {
            const int j = I (vorn::tembra::kNumLines - 1);
            return j >= line ? j + 1 : j;
        }
    };

    int loopLength (const LineSeq& seq) noexcept { return juce::jlimit (1, kStepsPerLine, seq.length); }

    bool isStrike (int dest) noexcept
    {
        for (int s : strikes)
            if (s == dest)
                return true;
        return false;
    }

    // A new row of trigs around the line's first trig note, some with conditions, chances,
    // retrigs and micro timing; steps past the loop stay.
    void rollSteps (LineSeq& seq, float x, Draws& draw)
    {
        int base = vorn::tembra::Step().note;
        for (const auto& step : seq.steps)
        {
            if (step.trig)
            {
                base = step.note;
                break;
            }
        }

        const float density = 0.15f + 0.35f * x * draw.F();
        const int n = loopLength (seq);

        for (int s = 0; s < n; ++s)
        {
            auto& step = seq.steps[(size_t) s];
            bool trig = density > draw.F();
            if (s == 0 && ! trig)
                trig = draw.B();

            step.trig = trig;
            step.lockTrig = false;
            if (! trig)
                continue;

            step.note = juce::jlimit (kLowestNote, kHighestNote, base + intervals[draw.I (x > 0.5f ? 9 : 3)]);
            step.velocity = 0.5f + 0.5f * draw.F();
            step.condition = 0.15f * x > draw.F() ? 1 + draw.I (9) : 0;
            step.probability = 0.2f * x > draw.F() ? 0.4f + 0.5f * draw.F() : 1.0f;
            step.retrigCount = 0.1f * x > draw.F() ? 2 + draw.I (4) : 0;
            step.micro = 0.2f * x > draw.F() ? 0.3f * (draw.F() - 0.5f) : 0.0f;
        }

        if (x > 0.6f && x - 0.5f > draw.F())
            seq.length = 5 + draw.I (20);
    }

    // Drops the loop's locks and locks some playing steps anew around the given values.
    void rollLocks (LineSeq& seq, int line, VornTembraProcessor::Controls const& values, float x, Draws& draw)
    {
        const int n = loopLength (seq);

        for (int s = 0; s < n; ++s)
        {
            auto& step = seq.steps[(size_t) s];
            step.lockCount = 0;
            step.locks.fill ({});

            if (! (step.trig || step.lockTrig) || ! (draw.F() <= 0.3f + 0.5f * x))
                continue;

            const int extra = draw.I (x > 0.5f ? 3 : 1);
            for (int c = 0; c <= extra; ++c)
            {
                const int i = draw.I (x > 0.4f ? 7 : 2);
                const int k = lockable[i];
                const auto& row = vorn::tembra::getLineSpec (k);
                const float position = vorn::tembra::knobPosition (row, values[(size_t) (line * vorn::tembra::kParamsPerLine + k)]);
                float v = juce::jlimit (0.0f, 1.0f, position + (2.0f * draw.F() - 1.0f) * (0.15f + 0.5f * x));
                if (i == kLockableResonance)
                    v = std::min (v, kMaxLockedResonance);
                const float value = vorn::tembra::plainAtKnob (row, v);

                bool found = false;
                for (int j = 0; j < step.lockCount; ++j)
                {
                    if (step.locks[(size_t) j].param == k)
                    {
                        step.locks[(size_t) j].value = value;
                        found = true;
                        break;
                    }
                }
                if (! found && step.lockCount < kMaxLocks)
                    step.locks[(size_t) step.lockCount++] = { k, value };
            }
        }
    }
}

VornTembraProcessor::Controls VornTembraProcessor::currentValues() const
{
    Controls values {};
    for (int i = 0; i < numParams; ++i)
    {
        const auto* p = params[(size_t) i];
        values[(size_t) i] = p != nullptr ? p->convertFrom0to1 (p->getValue()) : vorn::tembra::getParamSpec (i).defaultValue;
    }
    return values;
}

void VornTembraProcessor::rollHeld (Held& h, std::array<float, numParams> const& values, juce::StringArray const& parts,
                                    float amount)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    const float x = std::isfinite (amount) ? juce::jlimit (0.0f, 1.0f, amount) : 0.0f;
    const bool everyLine = parts.contains ("EVERY LINE");
    const bool steps = parts.contains ("STEPS");
    const bool locks = parts.contains ("LOCKS");
    const bool cords = parts.contains ("CORDS");
    Draws draw { rollRandom };

    for (int line = 0; line < numLines; ++line)
    {
        if (! everyLine && line != h.selectedLine)
            continue;

        auto& seq = h.pattern.lines[(size_t) line];
        if (steps)
            rollSteps (seq, x, draw);
        if (locks)
            rollLocks (seq, line, values, x, draw);
        if (cords)
            rollCords (h, line, x);
    }
}

void VornTembraProcessor::rollCords (Held& h, int line, float amount)
{
    if (line < 0 || line >= numLines)
        return;

    const float x = std::isfinite (amount) ? juce::jlimit (0.0f, 1.0f, amount) : 0.0f;
    Draws draw { rollRandom };
    auto& cords = h.cords;
    cords.count = juce::jlimit (0, kMaxCords, cords.count);

    // The cords into the line, last first: pulled out, or their amount jittered.
    for (int o = cords.count - 1; o >= 0; --o)
    {
        auto& cord = cords.cords[(size_t) o];
        if (cord.toLine != line || cord.anchored)
            continue;

        if (0.35f + 0.55f * x > draw.F())
            vorn::tembra::pullCord (cords, h.pattern, o);
        else if (! isStrike (cord.toDest))
            cord.amount = juce::jlimit (-1.0f, 1.0f, cord.amount + (2.0f * draw.F() - 1.0f) * (0.15f + 0.5f * x));
    }

    // New cords into the line: a few more at higher amounts.
    const int most = (int) std::nearbyint (3.0f * x);
    const int attempts = draw.I (most + 1) + 1;
    auto& seq = h.pattern.lines[(size_t) line];

    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (cords.count >= kMaxCords)
        {
            for (int c = 0; c < cords.count; ++c)
            {
                if (! cords.cords[(size_t) c].anchored)
                {
                    vorn::tembra::pullCord (cords, h.pattern, c);
                    break;
                }
            }
            if (cords.count >= kMaxCords)
                return;
        }

        const float u = draw.F();
        Cord cord;
        cord.toLine = line;
        cord.anchored = false;

        if (0.62f > u)
        {
            cord.fromSource = valueSources[draw.I (x > 0.4f ? 8 : 3)];
            cord.fromLine = 0.35f > draw.F() ? draw.otherLine (line) : line;
            cord.toDest = valueDests[draw.I (x > 0.4f ? 14 : 7)];
            cord.amount = (2.0f * draw.F() - 1.0f) * (0.2f + 0.6f * x);
            if (cord.fromSource == vorn::tembra::kSrcVelocity || cord.fromSource == vorn::tembra::kSrcNote)
                cord.amount = std::abs (cord.amount);
        }
        else if (x < 0.5f || u < 0.9f)
        {
            cord.fromLine = draw.otherLine (line);
            cord.fromSource = vorn::tembra::kSrcGate;
            cord.toDest = strikes[draw.I (3)];
            cord.amount = 0.6f + 0.4f * draw.F();
        }
        else
        {
            cord.fromSource = draw.B() ? vorn::tembra::kSrcTimbreOut : vorn::tembra::kSrcColgarOut;
            cord.fromLine = draw.otherLine (line);
            cord.toDest = vorn::tembra::kDstAudioIn;
            cord.amount = 0.25f + 0.4f * draw.F();
        }

        int index = vorn::tembra::findCord (cords, cord);
        if (index < 0)
        {
            if (cords.count >= kMaxCords)
                continue;
            index = cords.count;
            cords.cords[(size_t) index] = cord;
            cords.count = index + 1;
        }

        if (x < 0.45f)
            continue;

        const float amountHere = cords.cords[(size_t) index].amount;
        for (int s = 0; s < loopLength (seq); ++s)
        {
            auto& step = seq.steps[(size_t) s];
            if (! (step.trig || step.lockTrig) || ! (0.25f * x > draw.F()))
                continue;
            const float value = 0.5f > draw.F() ? 0.0f : juce::jlimit (-1.0f, 1.0f, 1.8f * amountHere);
            vorn::tembra::putCableLock (step, index, value);
        }
    }
}

void VornTembraProcessor::blendLive (float amount)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    if (! liveRoll.has_value() || ! std::isfinite (amount))
        return;

    auto& roll = *liveRoll;
    const auto current = currentValues();

    // A control the user moved since the last blend keeps the user's value from now on.
    for (size_t j = 0; j < (size_t) numParams; ++j)
    {
        if (std::abs (current[j] - roll.lastValues[j]) > kSameValue)
        {
            roll.fromValues[j] = current[j];
            roll.toValues[j] = current[j];
        }
    }

    const float t = juce::jlimit (0.0f, 1.0f, amount);
    for (int j = 0; j < numParams; ++j)
    {
        auto* p = params[(size_t) j];
        const float value = vorn::tembra::blendPlain (vorn::tembra::getParamSpec (j), roll.fromValues[(size_t) j],
                                                      roll.toValues[(size_t) j], t, roll.switchAt[(size_t) j]);
        if (p == nullptr || ! (std::abs (value - current[(size_t) j]) > kSameValue))
            continue;
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        p->endChangeGesture();
    }

    parameters.syncToTree();
    if (midiMap != nullptr)
        midiMap->raiseGeneration();
    roll.lastValues = currentValues();

    if (! roll.heldLive)
        return;

    // An edit of pattern or cords since the last blend ends their part in the roll.
    if (! (held.pattern == roll.lastHeld.pattern && sameCords (held.cords, roll.lastHeld.cords)))
    {
        roll.heldLive = false;
        return;
    }

    Held result = held;
    for (size_t line = 0; line < (size_t) numLines; ++line)
    {
        auto& target = result.pattern.lines[line];
        const auto& from = roll.fromHeld.pattern.lines[line];
        const auto& to = roll.toHeld.pattern.lines[line];
        for (size_t s = 0; s < (size_t) kStepsPerLine; ++s)
            target.steps[s] = amount > roll.stepAt[line][s] ? to.steps[s] : from.steps[s];
        target.length = amount > 0.5f ? to.length : from.length;
    }
    result.cords = amount > roll.cordAt ? roll.toHeld.cords : roll.fromHeld.cords;
    vorn::tembra::dropCableLocksFrom (result.pattern, result.cords.count);

    if (! (result.pattern == held.pattern && sameCords (result.cords, held.cords)))
    {
        const auto previous = held.cords;
        held = result;
        if (! vorn::tembra::samePlaces (previous, held.cords))
            followCordPlaces (previous, held.cords, vorn::tembra::cordMapBetween (previous, held.cords));
        publishHeld();
    }
    roll.lastHeld = held;
}

// The stored patterns follow the live cords into their new places, as an action of the
// transaction the caller has open. Going back across the last change restores the patterns as
// that change found them, so a blend back to the old cords gives back the cable locks it took.
void VornTembraProcessor::followCordPlaces (vorn::tembra::Cords const& from, vorn::tembra::Cords const& to,
                                            vorn::tembra::CordMap const& ahead)
{
    using Follow = vorn::tembra::StoredPatternsFollow;

    if (lastCordFlip != nullptr && vorn::tembra::samePlaces (lastCordFlip->to, from)
        && vorn::tembra::samePlaces (lastCordFlip->from, to))
    {
        undoManager.perform (new Follow (*this, lastCordFlip, Follow::Move::back, Follow::Move::ahead));
        return;
    }

    lastCordFlip = vorn::tembra::makeCordFlip (*this, from, to, ahead);
    undoManager.perform (new Follow (*this, lastCordFlip, Follow::Move::ahead, Follow::Move::back));
}

namespace
{
    // Everything a Held holds but the selected line, which no swap of the roll changes.
    bool sameHeld (VornTembraProcessor::Held const& a, VornTembraProcessor::Held const& b)
    {
        return a.presetName == b.presetName && a.program == b.program && a.factory == b.factory && a.pattern == b.pattern
               && VornTembraProcessor::sameCords (a.cords, b.cords) && a.kitName == b.kitName && a.sequenceName == b.sequenceName
               && a.currentPattern == b.currentPattern;
    }
}

bool VornTembraProcessor::toggleOriginal()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    if (! rollOriginalValues.has_value() || ! rollOriginalHeld.has_value())
        return false;

    // A stroke still open is its own undo step, before the swap.
    closeStroke();
    liveRoll.reset();
    liveDragStart.reset();

    const Held before = held;
    const bool toOriginal = ! showingOriginal;
    Held target;
    bool recorded = false;
    if (showingOriginal)
    {
        recorded = setValues (rolledValues, vorn::tembra::ui::HistoryNames::name ("BACK TO RANDOM"));
        target = rolledHeld;
    }
    else
    {
        // What the user has now, knobs moved after the roll included, is what BACK TO RANDOM
        // returns to.
        rolledValues = currentValues();
        rolledHeld = held;
        recorded = setValues (*rollOriginalValues, vorn::tembra::ui::HistoryNames::name ("ORIGINAL"));
        target = *rollOriginalHeld;
    }
    showingOriginal = ! showingOriginal;

    // The live pattern's edits stay in their bank slot, whichever slot the swap goes to.
    patternBank[(size_t) juce::jlimit (0, numSlots - 1, (int) held.currentPattern)] = held.pattern;
    const auto line = held.selectedLine;
    held = target;
    held.selectedLine = line;
    held.currentPattern = juce::jlimit (0, numSlots - 1, (int) held.currentPattern);
    patternBank[(size_t) held.currentPattern] = held.pattern;
    publishHeld();

    if (sameHeld (before, held))
        return recorded;

    recorded = addHeldStep (before) || recorded;
    // After the HeldSwap, so that undo first moves the stored patterns back and then swaps, and
    // redo swaps and then moves them again, whichever slot is live. The roll kept the original's
    // cords in order and added its own after them: going back to the original, each cord finds
    // its place through that map the other way round.
    if (! vorn::tembra::samePlaces (before.cords, held.cords))
        followCordPlaces (before.cords, held.cords,
                          toOriginal ? vorn::tembra::invertedCordMap (vorn::tembra::cordMapBetween (held.cords, before.cords))
                                     : vorn::tembra::cordMapBetween (before.cords, held.cords));
    return recorded;
}

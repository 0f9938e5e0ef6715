#include "editor/VornTembraEditor.h"

#include "docks/ui/HistoryPanel.h"
#include "editor/EditorSettings.h"
#include "model/ParamTable.h"
#include "presets/FactoryPresets.h"
#include "processor/KnobTravel.h"

#include <cmath>

// The RANDOM dock: rolls the ticked parts of the selected line (or of every line) as one undo
// step, then keeps the amount live, so that dragging it fades the roll in and out from what was
// there before. The roll's memory (ORIGINAL, the live amount) is the processor's, so it
// outlives the dock.

namespace
{
    using vorn::tembra::ui::HistoryPanel;
    using vorn::tembra::ui::RandomDock;
    using Controls = VornTembraProcessor::Controls;
    namespace t = vorn::tembra;

    // The per-line controls no roll moves: the six on switches, the line's and three modules'
    // LEVEL, and the two sends.
    constexpr int untouched[] = { t::kLineOn, t::kLineLevel, t::kLineSendA, t::kLineSendB, t::kTimOn, t::kTimLevel,
                                  t::kBocOn, t::kBocLevel, t::kColOn, t::kColLevel, t::kLlaOn, t::kEspOn };
    constexpr float maxRolledResonance = 0.85f;
    constexpr float rolledFineShare = 0.25f;
    constexpr float octave = 12.0f;
    constexpr float heldPartsFloor = 0.35f; // the least amount steps, locks and cords roll at
    constexpr float yoursBack = 0.001f;     // an amount at or below this gives back what you had

    // A control the roll may move: its part is ticked, and on a line it is no switch, level or
    // send and lies on the selected line unless every line is; globals only the FX types, times
    // and sizes and CRUCE's knobs.
    bool isCandidate (int m, juce::StringArray const& parts, bool everyLine, int line)
    {
        const auto part = t::partOf (m);
        if (part.isEmpty() || ! parts.contains (part))
            return false;
        if (m < t::kFirstGlobal)
        {
            const int k = m % t::kParamsPerLine;
            for (int u : untouched)
                if (u == k)
                    return false;
            return everyLine || m / t::kParamsPerLine == line;
        }
        return (m >= t::kEchoType && m <= t::kEchoFeedback) || (m >= t::kSpaceType && m <= t::kSpaceDecay)
               || (m >= t::kCruAmount && m <= t::kCruGlide);
    }

    // A rolled value for control m: a whole number anywhere in a stepped control's range, or the
    // knob moved by an even draw across its whole travel (piling up at the ends). RESONANCE is
    // kept from screaming, FINE stays near, TUNE jumps by whole octaves.
    float rolledValue (int m, float current, juce::Random& random)
    {
        const auto& row = t::getParamSpec (m);
        if (row.isSwitch())
            return current;
        if (row.isDiscrete())
            return row.min + (float) random.nextInt (juce::jmax (1, (int) row.max - (int) row.min + 1));

        const float position = juce::jlimit (0.0f, 1.0f, t::knobPosition (row, current) + 2.0f * random.nextFloat() - 1.0f);
        float value = t::plainAtKnob (row, position);
        if (m < t::kFirstGlobal)
        {
            const int k = m % t::kParamsPerLine;
            if (k == t::kBocRes)
                value = std::min (value, maxRolledResonance);
            else if (k == t::kTimFine)
                value *= rolledFineShare;
            else if (k == t::kTimTune)
                value = octave * std::round (value / octave);
        }
        return value;
    }

    int choiceCount (int m) { return t::getParamSpec (m).choices.size(); }

    // VAIVÉN on at the start of a route of 2, 3 or 4 shores, the tide on more often the wilder
    // the roll, into both ends of the roll so they hold at every amount.
    void rollVaiven (VornTembraProcessor::LiveRoll& roll, float amount, juce::Random& random)
    {
        auto set = [&roll] (int m, float v)
        { roll.fromValues[(size_t) m] = roll.toValues[(size_t) m] = v; };
        set (t::kVaivenOn, 1.0f);
        set (t::kVaivenPos, 0.0f);
        set (t::kVaivenRoute, (float) random.nextInt (3));
        const bool tide = random.nextFloat() < 0.3f + 0.6f * amount;
        set (t::kVaivenTide, tide ? 1.0f : 0.0f);
        if (tide)
        {
            set (t::kVaivenTideRate, (float) (2 + random.nextInt (juce::jmax (4, choiceCount (t::kVaivenTideRate)) - 3)));
            set (t::kVaivenTideShape, (float) random.nextInt (juce::jmax (1, choiceCount (t::kVaivenTideShape))));
        }
    }

    // New shores B onwards, as many as the route crosses, each a factory preset other than the
    // first (the same may come twice); A stays the knobs and the rest are empty.
    std::array<std::optional<VornTembraProcessor::Shore>, 8> rolledShores (int route, juce::Random& random)
    {
        const auto& presets = t::getFactoryPresets();
        const int count = juce::jmax (2, (int) presets.size());
        std::array<std::optional<VornTembraProcessor::Shore>, 8> shores;
        for (int j = 1; j <= juce::jmin (route, 6) + 1 && ! presets.empty(); ++j)
        {
            const auto& preset = presets[(size_t) juce::jlimit (0, (int) presets.size() - 1, 1 + random.nextInt (count - 1))];
            shores[(size_t) j] = VornTembraProcessor::Shore { preset.name, preset.values };
        }
        return shores;
    }

    std::vector<RandomDock::Quick> randomQuicks (juce::StringArray const& chips)
    {
        juce::StringArray all (chips);
        all.removeString ("VAIVEN");
        return { { "THE PATCH", { "TIMBRE", "BOCINA", "COLGAR", "LLAMADA", "ESPERA" } },
                 { "THE SEQUENCE", { "STEPS", "LOCKS" } },
                 { "ALL", all },
                 { "EVERYTHING", chips } };
    }

    // Title, action, close, their tips, the hint; the amount shown; the where keys.
    RandomDock::Words randomWords()
    {
        return vorn::tembra::ui::withWhere ({ "RANDOM", "ROLL", "CLOSE", "ROLL (RETURN): roll again. Every roll is one undo step", "Close RANDOM (ESC; the RANDOM key opens it again)", "TICK WHAT CHANGES, THEN ROLL", true, {}, {} });
    }
}

void VornTembraEditor::toggleRandomDock()
{
    auto& p = processorRef;
    if (randomDock != nullptr)
    {
        storeDockState();
        randomDock.reset();
        dockClosed (randomKey);
        return;
    }

    if (thanksPage.isVisible())
        thanksPage.close();
    closeEveryDock();

    const juce::StringArray chips { "TIMBRE", "BOCINA", "COLGAR", "LLAMADA", "ESPERA", "LINE", "STEPS", "LOCKS", "CORDS", "FX", "VAIVEN" };
    randomDock = std::make_unique<RandomDock> (vorn::tembra::ui::chipsNamed (chips), randomQuicks (chips), juce::StringArray { "TIMBRE", "BOCINA" }, randomWords());
    if (settings != nullptr)
        randomDock->setState (settings->getValue (vorn::tembra::randomSettingKey));

    randomDock->onRoll = [this] (juce::StringArray const& ticked, float amount)
    { randomRoll (ticked, amount); };
    randomDock->onAmountStart = [this]
    { randomAmountStart(); };
    randomDock->onAmountLive = [this] (float amount)
    { randomAmountLive (amount); };
    randomDock->onAmountEnd = [this] (float amount)
    { randomAmountEnd (amount); };
    randomDock->onOriginal = [this]
    { randomOriginal(); };
    randomDock->setOriginal (p.rollOriginalValues.has_value(), p.showingOriginal);
    randomDock->onClose = postedClose (*randomDock, &VornTembraEditor::toggleRandomDock);
    showDock (*randomDock, randomKey);
}

void VornTembraEditor::randomRoll (juce::StringArray const& ticked, float amount)
{
    auto& p = processorRef;
    auto& random = p.rollRandom;
    const float a = std::isfinite (amount) ? juce::jlimit (0.0f, 1.0f, amount) : 0.0f;
    // A stroke of the desk still open is its own undo step, before the roll's.
    closeDeskStroke();

    auto parts = ticked;
    const bool everyLine = randomDock != nullptr && randomDock->whereChoice == 1;
    if (everyLine)
        parts.add ("EVERY LINE");

    // What ORIGINAL brings back: the sound before the first of a run of rolls.
    const auto current = p.currentValues();
    if (! p.rollOriginalValues.has_value() || p.showingOriginal)
    {
        p.rollOriginalValues = current;
        p.rollOriginalHeld = p.held;
    }

    VornTembraProcessor::LiveRoll roll;
    roll.fromValues = roll.toValues = roll.lastValues = current;
    roll.fromHeld = roll.toHeld = roll.lastHeld = p.held;
    roll.heldLive = true;

    const int line = p.held.selectedLine;
    for (int m = 0; m < VornTembraProcessor::numParams; ++m)
        if (isCandidate (m, parts, everyLine, line))
            roll.toValues[(size_t) m] = rolledValue (m, current[(size_t) m], random);

    if (parts.contains ("STEPS") || parts.contains ("LOCKS") || parts.contains ("CORDS"))
        p.rollHeld (roll.toHeld, roll.toValues, parts, juce::jmax (a, heldPartsFloor));

    for (auto& at : roll.switchAt)
        at = 0.02f + 0.96f * random.nextFloat();
    for (auto& steps : roll.stepAt)
        for (auto& at : steps)
            at = 0.02f + 0.96f * random.nextFloat();
    roll.cordAt = juce::jlimit (0.0f, 1.0f, (0.15f + 0.6f * random.nextFloat()) * a);

    const bool vaiven = parts.contains ("VAIVEN");
    if (vaiven)
        rollVaiven (roll, a, random);
    const int route = (int) roll.toValues[(size_t) t::kVaivenRoute];
    p.liveRoll = roll;

    p.undoManager.beginNewTransaction (HistoryPanel::name ("RANDOM  " + parts.joinIntoString (" ") + "  (" + RandomDock::amountWord (a) + ")"));
    const auto before = p.held;
    if (vaiven)
        p.changeShores (rolledShores (route, random), {});
    p.blendLive (a);
    if (! (p.held.pattern == before.pattern && VornTembraProcessor::sameCords (p.held.cords, before.cords)))
        p.addHeldStep (before);

    p.rolledValues = p.currentValues();
    p.rolledHeld = p.held;
    p.showingOriginal = false;

    if (randomDock != nullptr)
    {
        randomDock->readout = "RANDOM  " + ticked.joinIntoString (" ") + (everyLine ? juce::String ("  (EVERY LINE)") : "  (LINE " + juce::String (line + 1) + ")")
                              + "   AMOUNT IS LIVE: DRAG IT, ALL THE WAY LEFT IS YOURS BACK";
        randomDock->repaint();
        randomDock->setOriginal (true, false);
    }

    heldStepIndex = -1;
    bindDesk();
    boardView.repaint();
}

void VornTembraEditor::randomAmountStart()
{
    auto& p = processorRef;
    if (! p.liveRoll.has_value())
        return;
    closeDeskStroke();
    p.undoManager.beginNewTransaction();
    p.liveDragStart = p.held;
}

void VornTembraEditor::randomAmountLive (float amount)
{
    if (processorRef.liveRoll.has_value())
        processorRef.blendLive (amount);
}

void VornTembraEditor::randomAmountEnd (float amount)
{
    auto& p = processorRef;
    if (! p.liveRoll.has_value())
        return;

    if (p.liveDragStart.has_value())
    {
        if (! (p.held.pattern == p.liveDragStart->pattern && VornTembraProcessor::sameCords (p.held.cords, p.liveDragStart->cords)))
            p.addHeldStep (*p.liveDragStart);
        p.liveDragStart.reset();
    }

    const auto percent = juce::String ((int) std::nearbyint (100.0f * amount)) + "%";
    const bool back = amount <= yoursBack;
    p.undoManager.setCurrentTransactionName (HistoryPanel::name ("RANDOM AMOUNT  " + percent + (back ? "  (YOURS BACK)" : "")));
    p.rolledValues = p.currentValues();
    p.rolledHeld = p.held;

    if (randomDock != nullptr)
    {
        randomDock->readout = "RANDOM  AMOUNT " + percent + (back ? "  (YOURS BACK)" : "  (ALL THE WAY LEFT: YOURS BACK)");
        randomDock->repaint();
    }
}

void VornTembraEditor::randomOriginal()
{
    auto& p = processorRef;
    if (p.rollOriginalValues.has_value())
    {
        closeDeskStroke();
        p.toggleOriginal();
    }
    if (randomDock == nullptr)
        return;
    randomDock->setOriginal (p.rollOriginalValues.has_value(), p.showingOriginal);
    randomDock->readout = p.showingOriginal ? "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED" : "BACK TO THE ROLL";
    randomDock->repaint();
}

void VornTembraEditor::refreshRandomDock()
{
    auto& p = processorRef;
    if (randomDock != nullptr)
        randomDock->setOriginal (p.rollOriginalValues.has_value(), p.showingOriginal);

    // RANDOM asked for by MIDI: the dock opens with its saved ticks and rolls once.
    if (! p.takeRandomRequest())
        return;
    if (randomDock == nullptr)
        toggleRandomDock();
    if (randomDock != nullptr)
        randomDock->roll();
}

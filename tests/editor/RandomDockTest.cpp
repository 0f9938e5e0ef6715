/*
 * Drives the RANDOM dock through a rig and checks what a roll does to the processor's values, its
 * held pattern and cords, its shores and the undo history. The state of a roll lives in the
 * processor, with liveRoll behind the amount slider and the rollOriginal and rolled snapshots
 * behind the ORIGINAL key, so it outlasts the dock that started it. The tests take snapshots, then
 * roll, move the amount, swap or undo, and compare. Where a roll must be repeatable, rollRandom is
 * seeded before it. The rest cover the MIDI route, closing the dock, and the presets a VAIVEN roll
 * puts in the shores.
 */
#include "DockRig.h"
#include "WindowRig.h"

#include "presets/FactoryPresets.h"
#include "processor/CordWiring.h"

#include <cmath>
#include <functional>

using vorn::test::DockRig;
namespace t = vorn::tembra;

namespace
{
    // A pattern and cords to roll from: trigs on every line and a cord into line 2.
    void somethingToRoll (VornTembraProcessor& p)
    {
        // The trigs go on steps 0, 2, 4 and so on up to 14, a different step for each line, so one
        // line's steps cannot pass for another's when patterns are compared.
        for (int line = 0; line < 8; ++line)
            p.toggleTrig (line, 2 * line);
        p.addCord ({ 0, 4, 1, 5, 0.5f, false });
    }

    // Every per-line k a roll may move for a chip, the rest of the line untouched.
    bool rollableK (int k)
    {
        // These are offsets within a line's 50 values that a roll must leave alone. 0, 6, 15, 24,
        // 33 and 41 are the on/off switches the power tests toggle. Some lie inside the ranges
        // checked below: 16 to 40 takes in 23, 24, 32 and 33.
        for (int u : { 0, 1, 3, 4, 6, 14, 15, 23, 24, 32, 33, 41 })
            if (u == k)
                return false;
        return true;
    }
}

TEST (RandomDock, aRollIsOneUndoStepNamedForItsPartsAndItsAmount)
{
    struct Case
    {
        juce::StringArray ticks;
        bool everyLine;
        float amount;
        const char* name;
        const char* readout;
    } cases[] = {
        { { "TIMBRE", "BOCINA" }, true, 0.6f, "RANDOM  TIMBRE BOCINA EVERY LINE  (BOLD)", "RANDOM  TIMBRE BOCINA  (EVERY LINE)" },
        { { "TIMBRE", "STEPS" }, false, 0.1f, "RANDOM  TIMBRE STEPS  (SUBTLE)", "RANDOM  TIMBRE STEPS  (LINE 3)" },
        { { "LOCKS", "CORDS" }, false, 0.3f, "RANDOM  LOCKS CORDS  (MILD)", "RANDOM  LOCKS CORDS  (LINE 3)" },
        { { "FX", "VAIVEN" }, false, 1.0f, "RANDOM  FX VAIVEN  (WILD)", "RANDOM  FX VAIVEN  (LINE 3)" },
    };
    for (const auto& c : cases)
    {
        DockRig rig;
        somethingToRoll (rig.p());
        rig.e().selectLine (2);
        // The snapshots come after the trigs, the cord and the choice of line, because all of
        // those belong to the state that one undo must return to.
        const auto values = rig.p().currentValues();
        const auto held = rig.p().held;
        const int steps = rig.steps();

        rig.roll (c.ticks, c.everyLine, c.amount);
        EXPECT_EQ (rig.steps(), steps + 1) << c.name;
        EXPECT_EQ (rig.lastStep(), c.name);
        EXPECT_EQ (rig.random().readout, juce::String (c.readout) + "   AMOUNT IS LIVE: DRAG IT, ALL THE WAY LEFT IS YOURS BACK");
        EXPECT_TRUE (rig.random().originalKey.isVisible());

        rig.p().undoManager.undo();
        rig.expectValues (values, c.name);
        EXPECT_TRUE (rig.sameHeld (held)) << c.name;
        EXPECT_EQ (rig.p().shores[1].has_value(), false) << "one undo takes the shores back with the rest";
    }
}

TEST (RandomDock, aRollMovesOnlyTheTickedPartsOfTheChosenLines)
{
    const auto onLine = [] (int line, int first, int last)
    {
        return std::function<bool (int)> ([=] (int m)
                                          { return m / 50 == line && m % 50 >= first && m % 50 <= last && rollableK (m % 50); });
    };
    // FX may move 404 to 406 and 409 to 411, but not the ECHO and SPACE switches at 403 and 408.
    // The range 7 to 13 for TIMBRE holds no offset that rollableK refuses, so its every-line case
    // does without that check.
    struct Case
    {
        juce::StringArray ticks;
        bool everyLine;
        std::function<bool (int)> may;
    } cases[] = {
        { { "TIMBRE" }, false, onLine (2, 7, 13) },
        { { "TIMBRE" }, true, [] (int m)
          { return m < 400 && m % 50 >= 7 && m % 50 <= 13; } },
        { { "LINE", "ESPERA" }, false, [] (int m)
          { return m / 50 == 2 && (m % 50 == 2 || m % 50 == 5 || m % 50 >= 42); } },
        { { "FX" }, false, [] (int m)
          { return (m >= 404 && m <= 406) || (m >= 409 && m <= 411); } },
        { { "CORDS" }, false, [] (int m)
          { return m >= 435 && m <= 439; } },
        { { "BOCINA", "COLGAR", "LLAMADA" }, true, [] (int m)
          { return m < 400 && m % 50 >= 16 && m % 50 <= 40 && rollableK (m % 50); } },
    };
    for (const auto& c : cases)
    {
        for (int seed = 1; seed <= 3; ++seed)
        {
            DockRig rig;
            rig.e().selectLine (2);
            rig.p().rollRandom.setSeed (seed);
            const auto before = rig.p().currentValues();
            rig.roll (c.ticks, c.everyLine, 1.0f);
            const auto after = rig.p().currentValues();
            int moved = 0;
            for (int m = 0; m < 440; ++m)
            {
                if (DockRig::near (before[(size_t) m], after[(size_t) m], m))
                    continue;
                ++moved;
                EXPECT_TRUE (c.may (m)) << c.ticks.joinIntoString (" ") << ": control " << m << " moved";
            }
            // Without this a roll that did nothing would pass, since an unmoved control never
            // reaches the check above.
            EXPECT_GT (moved, 0) << c.ticks.joinIntoString (" ");
        }
    }
}

TEST (RandomDock, rolledTuneFineAndResonanceKeepToTheirLimits)
{
    for (int seed = 1; seed <= 6; ++seed)
    {
        DockRig rig;
        rig.p().rollRandom.setSeed (seed);
        rig.roll ({ "TIMBRE", "BOCINA" }, true, 1.0f);
        const auto v = rig.p().currentValues();
        for (int line = 0; line < 8; ++line)
        {
            const float tune = v[(size_t) (line * 50 + t::kTimTune)];
            // The tune must be a multiple of 12. A tune of 24 gives 2 and a difference of 0, while
            // 18 gives 1.5, which rounds to 2 and misses 24 by 6. The small margins here and below
            // absorb float rounding.
            EXPECT_NEAR (tune, 12.0f * std::round (tune / 12.0f), 1.0e-4f) << "line " << line;
            EXPECT_LE (std::abs (v[(size_t) (line * 50 + t::kTimFine)]), 0.25f + 1.0e-6f);
            EXPECT_LE (v[(size_t) (line * 50 + t::kBocRes)], 0.85f + 1.0e-6f);
        }
    }
}

TEST (RandomDock, aSeededRollGivesTheSameResultTwiceAndLeavesTheOtherLinesSteps)
{
    DockRig rig;
    somethingToRoll (rig.p());
    rig.e().selectLine (1);
    // This is a copy, so the roll below cannot change it along with held.
    const auto pattern = rig.p().held.pattern;

    rig.p().rollRandom.setSeed (4321);
    rig.roll ({ "TIMBRE", "STEPS", "LOCKS", "CORDS", "VAIVEN" }, false, 0.8f);
    const auto values = rig.p().currentValues();
    const auto held = rig.p().held;
    const auto shore = rig.p().shores[1];
    ASSERT_TRUE (shore.has_value());
    for (int line = 0; line < 8; ++line)
        if (line != 1)
        {
            EXPECT_TRUE (held.pattern.lines[(size_t) line] == pattern.lines[(size_t) line]) << "line " << line;
        }

    // The second roll has to start from the same state and the same seed. The undo restores the
    // values, pattern and cords, and setSeed rewinds the generator that the first roll moved on.
    rig.p().undoManager.undo();
    rig.p().rollRandom.setSeed (4321);
    rig.roll ({ "TIMBRE", "STEPS", "LOCKS", "CORDS", "VAIVEN" }, false, 0.8f);
    rig.expectValues (values, "the second roll");
    EXPECT_TRUE (rig.sameHeld (held));
    ASSERT_TRUE (rig.p().shores[1].has_value());
    EXPECT_EQ (rig.p().shores[1]->name, shore->name);
}

TEST (RandomDock, theAmountsEndsGiveTheRollAndWhatYouHadEachAsOneStep)
{
    DockRig rig;
    somethingToRoll (rig.p());
    const auto values = rig.p().currentValues();
    const auto held = rig.p().held;
    rig.p().rollRandom.setSeed (77);
    rig.roll ({ "TIMBRE", "COLGAR", "STEPS", "CORDS" }, true, 0.5f);
    // Dereferencing needs a roll to be live, which the line above provides. Its toValues and
    // toHeld are what the slider must give at 100%, although the roll itself was made at 0.5.
    const auto roll = *rig.p().liveRoll;
    const int steps = rig.steps();

    rig.moveAmount (1.0f);
    EXPECT_EQ (rig.steps(), steps + 1);
    EXPECT_EQ (rig.lastStep(), "RANDOM AMOUNT  100%");
    rig.expectValues (roll.toValues, "amount 100%");
    EXPECT_TRUE (rig.sameHeld (roll.toHeld));
    EXPECT_EQ (rig.random().readout, "RANDOM  AMOUNT 100%  (ALL THE WAY LEFT: YOURS BACK)");

    // Zero must give back the state from before the roll, but it is recorded as a further step and
    // not as an undo, so the count rises to steps + 2.
    rig.moveAmount (0.0f);
    EXPECT_EQ (rig.steps(), steps + 2);
    EXPECT_EQ (rig.lastStep(), "RANDOM AMOUNT  0%  (YOURS BACK)");
    rig.expectValues (values, "amount 0%");
    EXPECT_TRUE (rig.sameHeld (held));
    EXPECT_EQ (rig.random().readout, "RANDOM  AMOUNT 0%  (YOURS BACK)");

    // A drag is one step too, with its moves in between.
    rig.random().amountSlider.onDragStart();
    // The slider runs in percent, while moveAmount takes 0 to 1. Synchronous notification runs the
    // slider's callback inside setValue, so both moves are handled before the drag ends. The
    // single step is named after the last of them, and the stop at 20 leaves no step of its own.
    rig.random().amountSlider.setValue (20.0, juce::sendNotificationSync);
    rig.random().amountSlider.setValue (70.0, juce::sendNotificationSync);
    rig.random().amountSlider.onDragEnd();
    EXPECT_EQ (rig.steps(), steps + 3);
    EXPECT_EQ (rig.lastStep(), "RANDOM AMOUNT  70%");

    // Without a live roll the slider only moves.
    rig.p().liveRoll.reset();
    rig.moveAmount (0.1f);
    EXPECT_EQ (rig.steps(), steps + 3);
}

TEST (RandomDock, originalAndBackToRandomRoundTrip)
{
    DockRig rig;
    somethingToRoll (rig.p());
    const auto values = rig.p().currentValues();
    const auto held = rig.p().held;
    rig.roll ({ "TIMBRE", "STEPS", "CORDS" }, false, 0.7f);
    // A second roll must not replace the stored original: ORIGINAL goes back past both rolls,
    // while BACK TO RANDOM returns to the result of this one.
    rig.roll ({ "TIMBRE", "STEPS", "CORDS" }, false, 0.9f);
    const auto rolled = rig.p().currentValues();
    const auto rolledHeld = rig.p().held;
    auto& dock = rig.random();

    dock.originalKey.onClick();
    EXPECT_EQ (rig.lastStep(), "ORIGINAL");
    rig.expectValues (values, "ORIGINAL");
    EXPECT_TRUE (rig.sameHeld (held)) << "the sound before the first roll";
    EXPECT_EQ (dock.originalKey.getButtonText(), "BACK TO RANDOM");
    EXPECT_EQ (dock.readout, "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED");
    EXPECT_FALSE (rig.p().liveRoll.has_value()) << "the amount is no longer live";

    dock.originalKey.onClick();
    EXPECT_EQ (rig.lastStep(), "BACK TO RANDOM");
    rig.expectValues (rolled, "BACK TO RANDOM");
    EXPECT_TRUE (rig.sameHeld (rolledHeld));
    EXPECT_EQ (dock.originalKey.getButtonText(), "ORIGINAL");
    EXPECT_EQ (dock.readout, "BACK TO THE ROLL");

    // ORIGINAL, then a roll: the next ORIGINAL brings back what showed when ROLL was pressed.
    dock.originalKey.onClick();
    // The tempo is edited while the original shows, so it belongs to the state the next roll
    // stores. ORIGINAL must then bring back 133 and not the tempo from before the edit.
    rig.setPlain (t::kTempo, 133.0f);
    const auto showing = rig.p().currentValues();
    rig.roll ({ "TIMBRE" }, false, 0.5f);
    dock.originalKey.onClick();
    rig.expectValues (showing, "ORIGINAL after a roll from the original");
}

TEST (RandomDock, originalKeepsTheLiveEditsInTheirSlotAndTheStoredPatternsOnTheirCords)
{
    DockRig rig;
    auto& p = rig.p();
    p.addCord ({ 0, 4, 1, 5, 0.5f, false }); // cord 0, into line 2
    p.addCord ({ 2, 4, 3, 5, 0.5f, false }); // cord 1, into line 4
    // This refers straight into the bank. Slot 5 is not one of the slots the test plays, 0 and 1,
    // so its lock should change only when cords are renumbered. The lock names cord 1, which runs
    // into this same line, index 3.
    auto& stored = p.patternBank[5].lines[3].steps[0];
    stored.trig = true;
    t::putCableLock (stored, 1, 0.25f);

    // A roll that pulled cord 0 out, as the roll's cords may; then the user goes to slot 1 and
    // sets a trig there.
    p.rollOriginalValues = p.currentValues();
    p.rollOriginalHeld = p.held;
    // Removing cord 0 moves cord 1 down to 0, and the stored lock's number follows it. Going to
    // the original must turn that 0 back into 1, and going back to the roll must make it 0 again.
    p.removeCord (0);
    ASSERT_EQ (p.patternBank[5].lines[3].steps[0].cableLocks[0].cord, 0);
    // ORIGINAL swaps between this pair of fields and the rollOriginal pair. Writing them by hand
    // gives the dock a roll whose result is known in advance.
    p.rolledValues = p.currentValues();
    p.rolledHeld = p.held;
    p.choosePattern (1);
    p.toggleTrig (5, 9);

    rig.random().originalKey.onClick();
    EXPECT_EQ (p.held.currentPattern, 0);
    EXPECT_EQ (p.held.cords.count, 2);
    EXPECT_TRUE (p.patternBank[1].lines[5].steps[9].trig) << "the edit made after the roll stays in its slot";
    EXPECT_EQ (p.patternBank[5].lines[3].steps[0].cableLocks[0].cord, 1) << "the stored lock names its cord again";

    rig.random().originalKey.onClick();
    EXPECT_EQ (p.held.currentPattern, 1);
    EXPECT_TRUE (p.held.pattern.lines[5].steps[9].trig) << "BACK TO RANDOM returns to what was there when ORIGINAL was pressed";
    EXPECT_EQ (p.patternBank[5].lines[3].steps[0].cableLocks[0].cord, 0);

    p.undoManager.undo();
    EXPECT_EQ (p.held.cords.count, 2);
    EXPECT_EQ (p.patternBank[5].lines[3].steps[0].cableLocks[0].cord, 1) << "undo puts the stored lock back with the cords";
}

TEST (RandomDock, originalRecordsNothingWhenNothingChanges)
{
    DockRig rig;
    auto& p = rig.p();
    p.rollOriginalValues = p.currentValues();
    p.rollOriginalHeld = p.held;
    p.rolledValues = p.currentValues();
    p.rolledHeld = p.held;
    // Both snapshots are equal, so a swap has nothing to change. The key still flips
    // showingOriginal, but an undo step without any effect must not be added.
    rig.random().setOriginal (true, false);
    const int steps = rig.steps();

    rig.random().originalKey.onClick();
    EXPECT_EQ (rig.steps(), steps);
    EXPECT_TRUE (p.showingOriginal);
    rig.random().originalKey.onClick();
    EXPECT_EQ (rig.steps(), steps);
    EXPECT_FALSE (p.showingOriginal);
}

TEST (RandomDock, aMidiRandomOpensTheDockWithItsSavedTicksAndRollsItInOneRefresh)
{
    // The saved text holds the amount in percent, the ticked parts and the every-line flag:
    // 45|FX|1 rolls FX on every line at 45%, which still counts as MILD. With no part ticked the
    // dock opens but has nothing to roll, so no step appears.
    for (const auto& [saved, rolls] : { std::pair<const char*, bool> { "45|FX|1", true }, { "45||1", false } })
    {
        DockRig rig;
        rig.close();
        DockRig::store ("random", saved);
        rig.open();
        const int steps = rig.steps();
        rig.p().midiMap->pendingAction.store (0);
        rig.p().runMidi();
        // The request has passed from the pending action through runMidi by now, and this single
        // tick has to both build the dock and make the roll.
        rig.e().timerCallback();
        ASSERT_NE (rig.e().randomDock, nullptr) << saved;
        EXPECT_TRUE (rig.e().randomKey.getToggleState());
        EXPECT_EQ (rig.steps(), steps + (rolls ? 1 : 0)) << saved;
        if (rolls)
        {
            EXPECT_EQ (rig.lastStep(), "RANDOM  FX EVERY LINE  (MILD)");
        }
    }
}

TEST (RandomDock, closingAndReopeningAfterARollKeepsOriginalAndTheLiveAmount)
{
    DockRig rig;
    rig.roll ({ "TIMBRE" }, false, 0.6f);
    rig.e().toggleRandomDock();
    EXPECT_EQ (rig.e().randomDock, nullptr);
    EXPECT_FALSE (rig.e().randomKey.getToggleState());
    // The old dock is gone, so rig.random() has to open a new one, which must pick up ORIGINAL and
    // the live amount from the processor.
    EXPECT_TRUE (rig.random().originalKey.isVisible());
    const int steps = rig.steps();
    rig.moveAmount (0.0f);
    EXPECT_EQ (rig.steps(), steps + 1);

    // The refresh hides ORIGINAL once something else drops the roll.
    rig.p().endRandomRoll();
    rig.e().timerCallback();
    EXPECT_FALSE (rig.random().originalKey.isVisible());
}

TEST (RandomDock, escapeAndCloseArePostedClosesThatKeepTheTicks)
{
    DockRig rig;
    auto& dock = rig.random();
    dock.pick ({ "LOCKS" });
    dock.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_NE (rig.e().randomDock, nullptr) << "never destroyed inside its own handler";
    // Pumping delivers the posted close, which destroys the dock. The reference taken above is
    // dead from here on, so the ticks are read from a new dock through rig.random().
    vorn::test::pumpMessages (50);
    EXPECT_EQ (rig.e().randomDock, nullptr);
    EXPECT_EQ (rig.random().ticked().joinIntoString (" "), "LOCKS");

    // A close posted for a dock that is gone by then does nothing to the next one.
    rig.e().randomDock->closeKey.onClick();
    // The first toggle destroys the dock whose close is still queued and the second builds
    // another, so the pump delivers that close when its target no longer exists.
    rig.e().toggleRandomDock();
    rig.e().toggleRandomDock();
    vorn::test::pumpMessages (50);
    EXPECT_NE (rig.e().randomDock, nullptr);
}

TEST (RandomDock, aVaivenRollTurnsItOnAndFillsTheRoutesShoresWithFactoryPresetsButTheFirst)
{
    const auto& presets = t::getFactoryPresets();
    ASSERT_GE (presets.size(), 3u);
    // An amount of 0 is among the cases because the switch, the position and the shores must come
    // out the same way however small the roll is.
    for (const float amount : { 0.0f, 0.5f, 1.0f })
        for (int seed = 1; seed <= 12; ++seed)
        {
            DockRig rig;
            rig.p().rollRandom.setSeed (seed);
            rig.roll ({ "VAIVEN" }, false, amount);
            const auto values = rig.p().currentValues();
            EXPECT_EQ (values[(size_t) t::kVaivenOn], 1.0f) << "at any amount";
            EXPECT_EQ (values[(size_t) t::kVaivenPos], 0.0f);
            const int route = (int) values[(size_t) t::kVaivenRoute];
            ASSERT_GE (route, 0);
            ASSERT_LE (route, 2) << "2, 3 or 4 SHORES";
            const auto& shores = rig.p().shores;
            EXPECT_FALSE (shores[0].has_value()) << "A stays the knobs";
            for (int j = 1; j < 8; ++j)
            {
                // Shore A at index 0 counts towards the route's number. Route 0 means 2 shores and
                // fills index 1, route 2 means 4 and fills 1 to 3, and the indices above stay
                // empty.
                EXPECT_EQ (shores[(size_t) j].has_value(), j <= route + 1) << "shore " << j << " at route " << route;
                if (shores[(size_t) j].has_value())
                {
                    EXPECT_NE (shores[(size_t) j]->name, presets.front().name) << "the first preset is never chosen";
                }
            }
        }
}

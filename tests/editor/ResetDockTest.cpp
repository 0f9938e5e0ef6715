/*
 * Presses the RESET dock with different ticks and checks what goes back to its default, what stays
 * and what the undo history records. The tests work on fresh DockRigs: they bring the processor
 * into a known state, press, then read the processor and the dock's readout. Undo serves as a
 * second check, since state copied before a press has to match again after a single undo. The last
 * tests set RESET beside RANDOM and compare the state text each dock carries over a reopen and the
 * words it shows.
 */
#include "DockRig.h"

#include "processor/CordWiring.h"

using vorn::test::DockRig;
namespace t = vorn::tembra;

TEST (ResetDock, eachChipResetsOnlyItsPartAsOneUndoStep)
{
    // One press and the undo label it must leave. The label joins the ticks in order and adds
    // EVERY LINE only when everyLine is set; a reset of the selected line alone does not say which
    // line it was.
    struct Case
    {
        juce::StringArray ticks;
        bool everyLine;
        const char* name;
    } cases[] = {
        { { "TIMBRE" }, false, "RESET  TIMBRE" },
        { { "TIMBRE" }, true, "RESET  TIMBRE EVERY LINE" },
        { { "BOCINA", "LLAMADA" }, false, "RESET  BOCINA LLAMADA" },
        { { "COLGAR", "ESPERA" }, true, "RESET  COLGAR ESPERA EVERY LINE" },
        { { "LINE" }, false, "RESET  LINE" },
        { { "FX" }, false, "RESET  FX" },
        { { "PLAY", "CORDS" }, false, "RESET  PLAY CORDS" },
    };
    for (const auto& c : cases)
    {
        DockRig rig;
        rig.e().selectLine (2);
        // Controls have to be away from their defaults before the press, or a reset that skipped
        // one of them would go unnoticed.
        rig.moveEveryControl();
        const auto before = rig.p().currentValues();
        const int steps = rig.steps();

        rig.press (rig.reset(), c.ticks, c.everyLine);
        EXPECT_EQ (rig.steps(), steps + 1) << c.name;
        EXPECT_EQ (rig.lastStep(), c.name);
        const auto after = rig.p().currentValues();
        for (int k = 0; k < 440; ++k)
        {
            // Controls 0 to 399 come in blocks of 50, one block per line, and those from 400 on
            // belong to no line. With line index 2 selected, control 120 gives 120 / 50 = 2 and
            // goes to its default if its part is ticked; control 170 gives 3 and keeps its moved
            // value unless every line is reset.
            const bool resets = c.ticks.contains (t::partOf (k)) && (c.everyLine || k >= 400 || k / 50 == 2);
            const float wanted = resets ? t::getParamSpec (k).defaultValue : before[(size_t) k];
            EXPECT_TRUE (DockRig::near (after[(size_t) k], wanted, k)) << c.name << ": control " << k;
        }
        // Checked apart from the loop because the last case ticks CORDS, and even then this switch
        // must hold its moved value.
        EXPECT_TRUE (DockRig::near (after[(size_t) t::kCruOn], before[(size_t) t::kCruOn], t::kCruOn)) << "CRUCE's own switch stays";

        rig.p().undoManager.undo();
        rig.expectValues (before, c.name);
    }
}

TEST (ResetDock, stepsLocksAndCordsResetTheLineAndPullTheCordsIntoIt)
{
    DockRig rig;
    auto& p = rig.p();
    // A reference into the held state, so each check below reads the pattern as the latest press
    // or undo left it.
    auto& pattern = p.held.pattern;
    p.addCord ({ 0, 4, 1, 5, 0.5f, false }); // 0: into line 2
    p.addCord ({ 1, 4, 3, 5, 0.5f, false }); // 1: out of line 2 into line 4
    p.addCord ({ 5, 4, 1, 7, 0.5f, false }); // 2: into line 2
    p.addCord ({ 2, 4, 6, 5, 0.5f, false }); // 3: into line 7
    // Length and speed leave their defaults as well, so STEPS must restore more than the 64 steps
    // for the line to equal a new LineSeq.
    p.setLineLength (1, 32);
    p.setLineSpeed (1, 6);
    p.heldStep ("SETUP", [] (VornTembraProcessor::Held& h)
                {
        auto& mine = h.pattern.lines[1].steps[4];
        mine.trig = true;
        mine.locks[0] = { 17, 0.3f };
        mine.lockCount = 1;
        t::putCableLock (mine, 0, 0.5f);
        t::putCableLock (mine, 2, -0.5f);
        auto& other = h.pattern.lines[3].steps[8];
        other.trig = true;
        t::putCableLock (other, 1, 0.2f);
        t::putCableLock (other, 3, 0.4f); });
    // A stored pattern lies outside held, so comparing held with start says nothing about it. Its
    // cord number is checked by itself after the reset and again after the undo.
    auto& stored = p.patternBank[7].lines[6].steps[0];
    t::putCableLock (stored, 3, 0.9f);
    const auto start = p.held;

    rig.e().selectLine (1);
    auto& dock = rig.reset();

    rig.press (dock, { "LOCKS" }, false);
    const auto& locked = pattern.lines[1].steps[4];
    EXPECT_TRUE (locked.trig);
    EXPECT_EQ (locked.lockCount, 0);
    EXPECT_EQ (locked.cableLockCount, 0);
    EXPECT_EQ (locked.locks[0].param, -1) << "a freed lock is {-1, 0}";
    EXPECT_EQ (locked.locks[0].value, 0.0f);
    EXPECT_EQ (locked.cableLocks[0].cord, -1);
    EXPECT_EQ (locked.cableLocks[1].amount, 0.0f);
    EXPECT_EQ (pattern.lines[3].steps[8].cableLockCount, 2) << "another line keeps its locks";
    p.undoManager.undo();

    // Cords 0 and 2 end in line index 1 and are taken out, and the rest close up: cord 1 becomes 0
    // and cord 3 becomes 1. Locks name a cord by its index, so they must be renumbered in the same
    // step, or they would act on another cord or on a freed slot.
    rig.press (dock, { "CORDS" }, false);
    ASSERT_EQ (p.held.cords.count, 2);
    EXPECT_EQ (p.held.cords.cords[0].toLine, 3);
    EXPECT_EQ (p.held.cords.cords[1].toLine, 6);
    EXPECT_EQ (p.held.cords.cords[2].fromSource, t::Cord().fromSource) << "freed cord slots take the default cord";
    EXPECT_EQ (pattern.lines[1].steps[4].cableLockCount, 0) << "locks on the pulled cords go";
    const auto& other = pattern.lines[3].steps[8];
    ASSERT_EQ (other.cableLockCount, 2);
    EXPECT_EQ (other.cableLocks[0].cord, 0) << "the locks on later cords keep naming them";
    EXPECT_EQ (other.cableLocks[1].cord, 1);
    EXPECT_EQ (p.patternBank[7].lines[6].steps[0].cableLocks[0].cord, 1) << "so do the stored patterns'";
    p.undoManager.undo();
    EXPECT_TRUE (rig.sameHeld (start));
    EXPECT_EQ (p.patternBank[7].lines[6].steps[0].cableLocks[0].cord, 3);

    rig.press (dock, { "STEPS", "LOCKS", "CORDS" }, false);
    EXPECT_TRUE (pattern.lines[1] == t::LineSeq()) << "64 default steps, length 16, 1x";
    EXPECT_TRUE (pattern.lines[3].steps[8].trig);
    EXPECT_EQ (rig.lastStep(), "RESET  STEPS LOCKS CORDS");
    p.undoManager.undo();
    EXPECT_TRUE (rig.sameHeld (start)) << "one undo brings it all back";

    rig.press (dock, { "STEPS", "CORDS" }, true);
    EXPECT_EQ (p.held.cords.count, 0);
    for (int line = 0; line < 8; ++line)
        EXPECT_TRUE (pattern.lines[(size_t) line] == t::LineSeq()) << line;
    EXPECT_EQ (dock.readout, "RESET  STEPS CORDS  (EVERY LINE)  (UNDO takes it back)");
}

TEST (ResetDock, aResetThatChangesNothingRecordsNothingAndPromisesNoUndo)
{
    DockRig rig;
    auto& dock = rig.reset();
    const int steps = rig.steps();
    // A new rig already stands at its defaults, so the press finds nothing to change. The ticks
    // are given out of order on purpose: the readout lists them in the dock's order, not in the
    // order they were picked.
    rig.press (dock, { "SHORES", "TIMBRE", "STEPS" }, false);
    EXPECT_EQ (rig.steps(), steps);
    EXPECT_EQ (dock.readout, "RESET  TIMBRE STEPS SHORES  (LINE 1)");

    // Filling one shore first gives the same tick something to clear. That change records a step
    // of its own, which is why the count below rises by two and not by one.
    auto shores = rig.p().shores;
    shores[2] = VornTembraProcessor::Shore { "B", rig.p().currentValues() };
    rig.p().changeShores (shores, "SHORE");
    rig.press (dock, { "SHORES" }, false);
    EXPECT_EQ (rig.steps(), steps + 2);
    EXPECT_FALSE (rig.p().shores[2].has_value());
    EXPECT_EQ (dock.readout, "RESET  SHORES  (LINE 1)  (UNDO takes it back)");
}

TEST (ResetDock, aResetEndsTheLiveAmountButKeepsOriginal)
{
    DockRig rig;
    // The roll touches TIMBRE and the reset BOCINA, so the live amount must end even when the two
    // have no part in common.
    rig.roll ({ "TIMBRE" }, false, 0.6f);
    rig.press (rig.reset(), { "BOCINA" }, false);
    EXPECT_FALSE (rig.p().liveRoll.has_value());
    EXPECT_TRUE (rig.p().rollOriginalValues.has_value());
}

TEST (ResetDock, theTicksAmountAndWhereOfBothDocksSurviveAReopen)
{
    DockRig rig;
    auto& random = rig.random();
    random.pick ({ "LOCKS", "FX" });
    random.whereKeys[1]->onClick();
    // Set without a notification, yet the state text must still carry 33 after the reopen.
    random.amountSlider.setValue (33, juce::dontSendNotification);
    auto& reset = rig.reset(); // closes RANDOM through its toggle
    EXPECT_EQ (rig.e().randomDock, nullptr);
    reset.pick ({ "PLAY", "SHORES" });
    reset.whereKeys[1]->onClick();

    // The window closes with RESET open, and a new one opens.
    rig.close();
    rig.open();
    // The state text is the amount, the ticked parts and the chosen where key, split by bars. Here
    // that is 33, LOCKS and FX, and key 1, which is EVERY LINE.
    EXPECT_EQ (rig.random().getState(), "33|LOCKS FX|1");
    EXPECT_EQ (rig.reset().getState(), "60|PLAY SHORES|1");
    EXPECT_EQ (rig.e().randomDock, nullptr);
    EXPECT_TRUE (rig.e().resetKey.getToggleState());
    EXPECT_FALSE (rig.e().randomKey.getToggleState());
}

TEST (ResetDock, aFirstOpeningTicksThePatchAndRandomTicksTimbreAndBocina)
{
    DockRig rig;
    EXPECT_EQ (rig.random().getState(), "60|TIMBRE BOCINA|0");
    // RESET carries an amount of 60 in its state too, although it does not show the slider.
    EXPECT_EQ (rig.reset().getState(), "60|TIMBRE BOCINA COLGAR LLAMADA ESPERA|0");
    EXPECT_FALSE (rig.reset().amountSlider.isVisible());
    EXPECT_EQ (rig.reset().closeKey.getButtonText(), "CANCEL");

    // The texts each dock is given: the keys' captions and tips, the title and the hint.
    const std::pair<juce::String, juce::String> texts[] = {
        { rig.reset().actionKey.getTooltip(), "RESET (RETURN): what is ticked goes back to the start, as one undo step" },
        { rig.reset().closeKey.getTooltip(), "CANCEL (ESC): nothing changes. The RESET key opens it again" },
        { rig.reset().words.hint, "EVERYTHING ELSE STAYS (TEMPO, MY PRESETS, THE MIDI MAP, SKIN, SIZE). UNDO TAKES IT BACK." },
        { rig.reset().words.title + " " + rig.reset().actionKey.getButtonText(), "RESET RESET" },
        { rig.random().actionKey.getTooltip(), "ROLL (RETURN): roll again. Every roll is one undo step" },
        { rig.random().closeKey.getTooltip(), "Close RANDOM (ESC; the RANDOM key opens it again)" },
        { rig.random().words.hint, "TICK WHAT CHANGES, THEN ROLL" },
        { rig.random().words.title + " " + rig.random().actionKey.getButtonText() + " " + rig.random().closeKey.getButtonText(), "RANDOM ROLL CLOSE" },
        { rig.random().quickKeys[2].first->getTooltip(), "Tick TIMBRE, BOCINA, COLGAR, LLAMADA, ESPERA, LINE, STEPS, LOCKS, CORDS, FX" },
        { rig.random().whereKeys[1]->getTooltip(), "EVERY LINE: all eight lines" },
    };
    // The pairs hold copies of the texts, so they can still be compared after the other dock has
    // been opened.
    for (const auto& [shown, wanted] : texts)
        EXPECT_EQ (shown, wanted);
    EXPECT_TRUE (rig.random().amountSlider.isVisible());
}

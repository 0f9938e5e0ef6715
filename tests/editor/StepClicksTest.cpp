/*
 * Checks what a click, a hold, a line change and a view switch do to the editor and to the pattern
 * being edited. A test writes its starting state straight into the editor's fields or the
 * processor's held state, calls an editor method, and reads back the step, the held index, the
 * message or the undo transaction's name. No rig is shared between tests, so nothing carries over
 * from one to the next. Indices count from 0 in the code and from 1 in the labels.
 */
#include "EditorRig.h"

#include "docks/ui/HistoryPanel.h"

using vorn::test::EditorRig;

namespace
{
    using Mods = juce::ModifierKeys;

    // Returns a reference into the held pattern, so a test can both prepare a step and read it
    // through this. Writing here goes around the editor and its undo history, and neither index is
    // checked.
    vorn::tembra::Step& stepOf (EditorRig& rig, int line, int step)
    {
        return rig.processor->held.pattern.lines[(size_t) line].steps[(size_t) step];
    }

    // labelOf takes the readable label out of the transaction's name, so the tests compare what
    // the history shows and not the stored form.
    juce::String lastLabel (EditorRig& rig)
    {
        return vorn::tembra::ui::HistoryPanel::labelOf (rig.processor->undoManager.getCurrentTransactionName());
    }
}

// One click has three possible meanings, tried in a fixed order: holding (alt or a lit HOLD), then
// the lock trig (shift), then the plain trig.
TEST (StepClicks, holdGoesFirstThenTheLockTrigThenTheTrig)
{
    struct Case
    {
        const char* what;
        bool holdMode;
        // -1 stands for no held step, both before and after the click.
        int heldBefore;
        Mods mods;
        bool trigBefore;
        int heldAfter;
        bool trigAfter, lockTrigAfter;
    };
    const Case cases[] = {
        { "alt holds", false, -1, Mods::altModifier, false, 4, false, false },
        { "HOLD lit holds", true, -1, {}, false, 4, false, false },
        { "HOLD lit with shift still holds", true, -1, Mods::shiftModifier, false, 4, false, false },
        { "alt on the held step lets go", false, 4, Mods::altModifier, true, -1, true, false },
        { "alt on another step moves the hold", false, 9, Mods::altModifier, false, 4, false, false },
        { "shift makes a lock trig", false, -1, Mods::shiftModifier, true, -1, false, true },
        { "a trig goes off", false, -1, {}, true, -1, false, false },
        { "the held step's trig goes off and the hold goes", false, 4, {}, true, -1, false, false },
        { "a held step without a trig gets one and stays held", false, 4, {}, false, 4, true, false },
        { "an empty step gets a trig", false, -1, {}, false, -1, true, false },
    };
    for (const auto& c : cases)
    {
        // A new rig for each row, so that a hold or trig left by one row cannot decide the next.
        EditorRig rig;
        auto& e = *rig.editor;
        e.holdMode = c.holdMode;
        e.heldStepIndex = c.heldBefore;
        stepOf (rig, 0, 4).trig = c.trigBefore;
        // The trig was written directly into held, so it is published before the click.
        rig.processor->publishHeld();

        e.stepClicked (0, 4, c.mods);
        EXPECT_EQ (e.heldStepIndex, c.heldAfter) << c.what;
        EXPECT_EQ (stepOf (rig, 0, 4).trig, c.trigAfter) << c.what;
        EXPECT_EQ (stepOf (rig, 0, 4).lockTrig, c.lockTrigAfter) << c.what;
    }
}

TEST (StepClicks, aNewTrigTakesTheEightTrigFieldsOfTheTemplateAndNothingElse)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& t = e.newTrigStep;
    t.note = 61, t.velocity = 0.4f, t.length = 2.5f, t.micro = -0.25f, t.retrigCount = 3, t.retrigRate = 4, t.condition = 7;
    // These two fields are not among the eight that are copied. They differ from the step's own
    // values, so a copy of the whole template would show in the checks below.
    t.probability = 0.6f, t.retrigSlope = 0.9f, t.slide = true;

    auto& s = stepOf (rig, 2, 10);
    // The step starts as a lock trig with one lock and one cable lock. The trig has to replace the
    // lock trig flag while both locks survive.
    s.lockTrig = true;
    s.retrigSlope = -0.5f;
    s.locks[0] = { 8, 3.0f };
    s.lockCount = 1;
    s.cableLocks[0] = { 0, 0.5f };
    s.cableLockCount = 1;
    rig.processor->held.selectedLine = 2;

    e.stepClicked (2, 10, {});
    const auto& n = stepOf (rig, 2, 10);
    EXPECT_TRUE (n.trig);
    EXPECT_FALSE (n.lockTrig);
    EXPECT_EQ (n.note, 61);
    EXPECT_EQ (n.velocity, 0.4f);
    EXPECT_EQ (n.length, 2.5f);
    EXPECT_EQ (n.micro, -0.25f);
    EXPECT_EQ (n.retrigCount, 3);
    EXPECT_EQ (n.retrigRate, 4);
    EXPECT_EQ (n.condition, 7);
    EXPECT_EQ (n.probability, 0.6f);
    EXPECT_EQ (n.retrigSlope, -0.5f) << "kept";
    EXPECT_FALSE (n.slide) << "kept";
    EXPECT_EQ (n.lockCount, 1);
    EXPECT_EQ (n.cableLockCount, 1);
    EXPECT_EQ (lastLabel (rig), "LINE 3 STEP 11  TRIG C#3");
}

TEST (StepClicks, theDefaultTrigIsNamedAfterC2)
{
    EditorRig rig;
    rig.editor->stepClicked (0, 4, {});
    EXPECT_EQ (lastLabel (rig), "LINE 1 STEP 5  TRIG C2");
    // The whole click is one action, so a single undo takes it back.
    EXPECT_EQ (rig.processor->undoManager.getNumActionsInCurrentTransaction(), 1);

    rig.editor->stepClicked (0, 4, {});
    EXPECT_EQ (lastLabel (rig), "LINE 1 STEP 5  OFF");
}

// Lines run from 0 to 7 and steps from 0 to 63, so 64 is the first step past the end. The name is
// compared as well as the count, because a transaction begun but left empty would not show in the
// count.
TEST (StepClicks, aStepOutsideTheLineRecordsNothing)
{
    EditorRig rig;
    const auto before = rig.processor->undoManager.getNumActionsInCurrentTransaction();
    const auto name = rig.processor->undoManager.getCurrentTransactionName();
    rig.editor->stepClicked (0, 64, {});
    rig.editor->stepClicked (9, 3, {});
    EXPECT_EQ (rig.processor->undoManager.getCurrentTransactionName(), name);
    EXPECT_EQ (rig.processor->undoManager.getNumActionsInCurrentTransaction(), before);
    EXPECT_TRUE (rig.processor->held.pattern == vorn::tembra::Pattern());
}

TEST (StepClicks, holdingAStepSaysWhichWithTwoDigits)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.processor->held.selectedLine = 2;
    e.holdStep (4);
    EXPECT_EQ (e.heldStepIndex, 4);
    EXPECT_EQ (e.message, "HOLD  |  LINE 3 STEP 05  |  TURN AN ENCODER: A LOCK  |  CLICK A CORD: A CABLE LOCK  |  ESC LETS GO");
    e.holdStep (63);
    // The step is padded to two digits in this message, 4 giving 05 and 63 giving 64, while the
    // undo labels write STEP 5 unpadded.
    EXPECT_TRUE (e.message.startsWith ("HOLD  |  LINE 3 STEP 64  |"));
    // A different message goes in first, so that anything written on letting go would be noticed.
    e.say ("OTHER");
    e.holdStep (-1);
    EXPECT_EQ (e.heldStepIndex, -1);
    EXPECT_EQ (e.message, "OTHER") << "letting go says nothing";
}

// The index is clamped to 0 to 7, so 9 selects 7 and -4 selects 0. The held state, the processor's
// active line and the editor's shown line must agree afterwards.
TEST (StepClicks, selectingALineClampsItAndLetsTheHeldStepGo)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.heldStepIndex = 5;
    e.selectLine (9);
    EXPECT_EQ (rig.processor->held.selectedLine, 7);
    EXPECT_EQ (rig.processor->activeLine().load(), 7);
    EXPECT_EQ (e.shownLine, 7);
    EXPECT_EQ (e.heldStepIndex, -1);

    e.heldStepIndex = 5;
    e.selectLine (7);
    EXPECT_EQ (e.heldStepIndex, 5) << "the line already selected and bound";

    e.selectLine (-4);
    EXPECT_EQ (rig.processor->held.selectedLine, 0);
    EXPECT_EQ (e.heldStepIndex, -1);
}

TEST (StepClicks, theSequenceViewOpensOnTheBankOfThePatternBeingEdited)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // A bank has 16 patterns, so pattern 37 lies in bank 37 / 16 = 2.
    rig.processor->held.currentPattern = 37;
    e.showSequence (true);
    EXPECT_EQ (e.sequenceGrid.bankShown, 2);
    EXPECT_TRUE (e.sequenceGrid.isVisible());
    EXPECT_FALSE (e.boardView.isVisible());
    EXPECT_TRUE (e.sequenceTab.getToggleState());
    EXPECT_FALSE (e.boardTab.getToggleState());
    EXPECT_TRUE (e.settings->getBoolValue ("sequenceView"));

    // Pattern 100 would be in bank 6, so a bank still at 2 proves that going to the board does not
    // recompute it.
    rig.processor->held.currentPattern = 100;
    e.showSequence (false);
    EXPECT_EQ (e.sequenceGrid.bankShown, 2) << "the board leaves the bank alone";
    EXPECT_TRUE (e.boardView.isVisible());
    // The default passed here is true, so a setting that was never written would fail. Only a
    // stored false passes.
    EXPECT_FALSE (e.settings->getBoolValue ("sequenceView", true));
}

TEST (StepClicks, aTrigKeyPressClicksItsStepOfTheShownPage)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.stepPage = 2;
    rig.processor->held.selectedLine = 1;
    auto& key = *e.trigKeys[5];
    // The key gets a size of its own so that the press at 5, 5 falls inside it.
    key.setBounds (0, 0, 62, 40);
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), { 5, 5 }, juce::ModifierKeys::leftButtonModifier,
                                  1.0f, 0, 0, 0, 0, &key, &key, juce::Time::getCurrentTime(), { 5, 5 }, juce::Time::getCurrentTime(), 1, false);
    key.mouseDown (press);
    EXPECT_TRUE (stepOf (rig, 1, 37).trig);
}

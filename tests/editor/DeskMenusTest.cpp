/*
 * Tests what the step menu and the condition menu do once an item is chosen, without opening a
 * popup: the result number goes straight to stepMenuChosen or conditionChosen. Those change the
 * step in the held pattern, and the tests read back its fields, the held step and the undo
 * history. A menu works on the step and cords as they were when it opened, so both are passed in
 * along with the result.
 */
#include "EditorRig.h"

#include "docks/ui/HistoryPanel.h"

using vorn::test::EditorRig;

namespace
{
    using vorn::tembra::Step;

    // A reference into the held pattern: writing through it sets a step up without an undo step.
    Step& stepOf (EditorRig& rig, int line, int step)
    {
        return rig.processor->held.pattern.lines[(size_t) line].steps[(size_t) step];
    }

    int undoSteps (EditorRig& rig) { return rig.processor->undoManager.getUndoDescriptions().size(); }

    juce::String lastLabel (EditorRig& rig)
    {
        return vorn::tembra::ui::HistoryPanel::labelOf (rig.processor->undoManager.getUndoDescription());
    }

    // Chooses result in the step menu of line 2, step 5, opened on the step as it is now.
    void choose (EditorRig& rig, int result)
    {
        // Step and cords are read at the moment of the call, so here the menu is never out of
        // date; the test that pulls a cord passes older copies itself.
        rig.editor->stepMenuChosen (1, 4, stepOf (rig, 1, 4), rig.processor->held.cords, result);
    }

    // The cords must get the indexes 0 and 1, as cable locks name their cord by index.
    void plugTwoCords (EditorRig& rig)
    {
        auto& p = *rig.processor;
        ASSERT_EQ (p.addCord ({ 0, 4, 1, 5, 0.5f, false }), 0);
        ASSERT_EQ (p.addCord ({ 0, 3, 1, 0, 0.2f, false }), 1);
    }
}

TEST (DeskMenus, eachChoiceThatChangesTheStepIsOneNamedUndoStep)
{
    struct Case
    {
        const char* word;
        int result;
        // A plain function pointer, so the lambdas in the table can't capture anything.
        void (*before) (Step&);
        bool condition = false;
    };
    const auto none = [] (Step&) {};
    // The thousands pick the field and the rest is its value or slot: 1038 is note 38 (D1), 4050 a
    // chance of 50%, 7000 the lock in slot 0. Results 1, 2 and 4 switch, so their label depends on
    // what before has set.
    const Case cases[] = {
        { "TRIG", 1, none },
        { "OFF", 1, [] (Step& s)
          { s.trig = true; } },
        { "LOCK TRIG", 2, none },
        { "LOCK TRIG OFF", 2, [] (Step& s)
          { s.lockTrig = true; } },
        { "SLIDE", 4, none },
        { "SLIDE OFF", 4, [] (Step& s)
          { s.slide = true; } },
        { "LOCKS CLEARED", 5, [] (Step& s)
          { s.lockCount = 1; s.locks[0] = { 17, 900.0f }; } },
        { "NOTE D1", 1038, none },
        { "LENGTH", 2008, none },
        { "RETRIG", 3004, none },
        { "RETRIG RATE 1/32", 3103, none },
        { "CHANCE 50%", 4050, none },
        { "MICRO", 5016, none },
        { "VELOCITY", 6040, none },
        { "LOCK REMOVED", 7000, [] (Step& s)
          { s.lockCount = 1; s.locks[0] = { 17, 900.0f }; } },
        { "CABLE LOCK REMOVED", 8000, [] (Step& s)
          { s.cableLockCount = 1; s.cableLocks[0] = { 1, 0.4f }; } },
        { "CONDITION FILL", 118, none, true },
        { "CONDITION 1:2", 101, none, true },
    };
    for (const auto& c : cases)
    {
        // A new rig for each case, so no case sees the step or the history of another.
        EditorRig rig;
        plugTwoCords (rig);
        c.before (stepOf (rig, 1, 4));
        rig.processor->publishHeld();
        // Counted after the cords and the setup, so the one step more is the choice's own.
        const int before = undoSteps (rig);

        if (c.condition)
            rig.editor->conditionChosen (1, 4, c.result);
        else
            choose (rig, c.result);
        EXPECT_EQ (undoSteps (rig), before + 1) << c.word;
        EXPECT_EQ (lastLabel (rig), juce::String ("LINE 2 STEP 5  ") + c.word);
    }
}

TEST (DeskMenus, theChoicesSetTheirFieldsAndANoteMakesAnEmptyStepPlay)
{
    EditorRig rig;
    choose (rig, 1038);
    EXPECT_EQ (stepOf (rig, 1, 4).note, 38);
    EXPECT_TRUE (stepOf (rig, 1, 4).trig);
    choose (rig, 5016);
    // 5012 leaves a new step as it is and 5016 gives 1/6, which fits (16 - 12) / 24.
    EXPECT_NEAR (stepOf (rig, 1, 4).micro, 1.0f / 6.0f, 1e-6f);
    // Length counts in quarters of a step: 256 / 4 = 64, and 2004 is the default of 1.
    choose (rig, 2256);
    EXPECT_EQ (stepOf (rig, 1, 4).length, 64.0f);

    rig.processor->undoManager.undo();
    EXPECT_EQ (stepOf (rig, 1, 4).length, 1.0f) << "one choice, one undo";
    EXPECT_NEAR (stepOf (rig, 1, 4).micro, 1.0f / 6.0f, 1e-6f);
}

TEST (DeskMenus, holdingAndChoosingWhatIsAlreadyThereRecordNothing)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Without a trig, choosing note 48 would make the step play, which is a change and would be
    // recorded.
    stepOf (rig, 1, 4).trig = true;
    rig.processor->publishHeld();
    rig.processor->held.selectedLine = 1;
    const int before = undoSteps (rig);

    choose (rig, 3);
    EXPECT_EQ (e.heldStepIndex, 4) << "HOLD IT";
    choose (rig, 3);
    EXPECT_EQ (e.heldStepIndex, -1) << "LET IT GO";
    // Each number names the value a new step already has, such as 1048 for note 48; 0 is what a
    // JUCE popup returns when it is dismissed.
    for (const int same : { 6080, 3101, 2004, 4100, 5012, 1048, 0 })
        choose (rig, same);
    e.conditionChosen (1, 4, 100);
    e.conditionChosen (1, 4, 50);
    EXPECT_EQ (undoSteps (rig), before);
}

TEST (DeskMenus, holdItFromAnotherLinesMenuHoldsThatLinesStep)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // The cords can stay empty here, as holding a step doesn't look at a cable lock.
    e.stepMenuChosen (3, 9, stepOf (rig, 3, 9), {}, 3);
    EXPECT_EQ (rig.processor->held.selectedLine, 3);
    EXPECT_EQ (e.heldStepIndex, 9);
}

TEST (DeskMenus, aCableLockRemovalNamesItsCordEvenAfterAnotherCordIsPulled)
{
    EditorRig rig;
    plugTwoCords (rig);
    auto& s = stepOf (rig, 1, 4);
    s.trig = true;
    s.cableLockCount = 2;
    s.cableLocks[0] = { 0, 0.3f };
    s.cableLocks[1] = { 1, -0.6f };
    rig.processor->publishHeld();
    // Copies by value, standing for what the menu showed when it opened; s itself follows the
    // pattern.
    const auto copy = s;
    const auto cordsAtOpening = rig.processor->held.cords;

    rig.processor->removeCord (0); // the cable lock on cord 0 goes, the other now names cord 0
    ASSERT_EQ (stepOf (rig, 1, 4).cableLockCount, 1);
    const int before = undoSteps (rig);

    // 8000 is slot 0 of the copy, which names the pulled cord 0. Going by slot alone would remove
    // the lock that has since moved there.
    rig.editor->stepMenuChosen (1, 4, copy, cordsAtOpening, 8000);
    EXPECT_EQ (undoSteps (rig), before) << "the named cord is gone: nothing is removed";
    EXPECT_EQ (stepOf (rig, 1, 4).cableLockCount, 1);

    // 8001 is slot 1 of the copy, on the cord that was 1 at opening. That cord is now 0, and its
    // lock is found under the new index.
    rig.editor->stepMenuChosen (1, 4, copy, cordsAtOpening, 8001);
    EXPECT_EQ (stepOf (rig, 1, 4).cableLockCount, 0) << "the lock of the cord the item named";
    EXPECT_EQ (undoSteps (rig), before + 1);
}

TEST (DeskMenus, aMenuResultAfterTheEditorIsGoneDoesNothing)
{
    EditorRig rig;
    const auto copy = stepOf (rig, 1, 4);
    // Both callbacks are made while the editor lives and called after it is destroyed, as when a
    // window closes under an open menu.
    auto stepResult = rig.editor->stepMenuResult (1, 4, copy, {});
    auto conditionResult = rig.editor->conditionMenuResult (1, 4);
    const int before = undoSteps (rig);

    rig.close();
    stepResult (1038);
    conditionResult (118);
    // 48 is the note of a new step, so 1038 had no effect.
    EXPECT_EQ (stepOf (rig, 1, 4).note, 48);
    EXPECT_FALSE (stepOf (rig, 1, 4).trig);
    EXPECT_EQ (undoSteps (rig), before);

    rig.open();
    rig.editor->stepMenuResult (1, 4, copy, {}) (1038);
    EXPECT_EQ (stepOf (rig, 1, 4).note, 38) << "while the editor is there, the result acts";
}

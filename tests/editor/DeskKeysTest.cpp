/*
 * Presses the desk's keys from code and checks what the editor and its processor are left with.
 * Function choices go through func, which lights FUNC and sends one trig key to the editor; edit,
 * transport and HEAR keys are driven through their own button callbacks. Results are read from the
 * held pattern, the message text, the undo labels and, for HEAR, the engine's note queue. Key,
 * line, step and page numbers in the code count from 0 while the messages count from 1.
 */
#include "DeskRig.h"

#include "processor/ProcessorProbe.h"

using vorn::test::EditorRig;
using vorn::test::stepOf;
using vorn::test::undoLabels;

namespace
{
    // The key counts from 0, so what a message calls FUNC + 13 is key 12 here. A failed
    // ASSERT_TRUE returns from this helper only: the calling test goes on without the key press.
    void func (VornTembraEditor& e, int key)
    {
        e.funcKey.onClick();
        ASSERT_TRUE (e.funcMode);
        e.trigKeyPressed (key, {});
    }
}

TEST (DeskKeys, funcAndALineKeyPutsThatLineOnTheDeskAndGoesDark)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.processor->held.selectedLine = 2;
    // A held step gives the line change something to let go, which the -1 below checks.
    e.heldStepIndex = 6;
    e.bindDesk();

    func (e, 3);
    EXPECT_EQ (rig.processor->held.selectedLine, 3);
    EXPECT_EQ (e.heldStepIndex, -1);
    EXPECT_EQ (e.message, "LINE 4 ON THE DESK");
    EXPECT_FALSE (e.funcMode);
    EXPECT_FALSE (e.funcKey.getToggleState());

    func (e, 3);
    EXPECT_EQ (e.message, "LINE 4 ON THE DESK") << "also for the line already there";

    // A marker text: if the page key wrote a message of its own, OTHER would be gone. Key 9 shows
    // page 1 and key 11 below page 3, so the page is the key less 8.
    e.say ("OTHER");
    func (e, 9);
    EXPECT_EQ (e.stepPage, 1);
    EXPECT_EQ (e.message, "OTHER") << "a page says nothing";
    EXPECT_FALSE (e.funcMode);

    // With FUNC lit a popup click does the function, not the step.
    e.funcKey.onClick();
    e.trigKeyPressed (11, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (e.stepPage, 3);
    EXPECT_FALSE (stepOf (rig, 3, 11).trig);
}

TEST (DeskKeys, copyThenPasteOnAnotherLineAndPageIsOneUndoStepWithoutForeignCableLocks)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& held = rig.processor->held;
    held.cords.count = 2;
    held.cords.cords[0].toLine = 1; // into line 2
    held.cords.cords[1].toLine = 3; // into line 4
    for (int s = 0; s < 16; ++s)
    {
        auto& step = stepOf (rig, 0, s);
        // Steps 0, 3, 6 and so on to 15 get a trig, and note and lock value differ from step to
        // step, so a paste that shifted the steps would show.
        step.trig = s % 3 == 0;
        step.note = 40 + s;
        step.locks[0] = { 17, 500.0f + (float) s };
        step.lockCount = 1;
    }
    auto& cabled = stepOf (rig, 0, 2);
    cabled.cableLocks[0] = { 1, 0.25f };
    cabled.cableLocks[1] = { 0, 0.5f };
    cabled.cableLockCount = 2;
    rig.processor->publishHeld();
    // A copy by value, so later edits of the pattern can't change what the paste is compared with.
    const auto source = held.pattern.lines[0];

    func (e, 12);
    EXPECT_EQ (e.message, "COPY  |  LINE 1 STEPS 1 .. 16");
    // Taken before the first paste; the two undos at the end must lead back to exactly this
    // pattern.
    const auto before = held.pattern;
    const int undoBefore = undoLabels (rig).size();

    e.selectLine (1);
    // Page 3 starts at step 3 * 16 = 48, so the copied step 2 lands on step 50.
    e.stepPage = 3;
    func (e, 14);
    EXPECT_EQ (e.message, "PASTE  |  LINE 2  |  UNDO TAKES IT BACK");
    EXPECT_EQ (undoLabels (rig).size(), undoBefore + 1);
    EXPECT_EQ (undoLabels (rig)[0], "LINE 2 PAGE 4 PASTED");
    for (int s = 0; s < 16; ++s)
    {
        const auto& pasted = stepOf (rig, 1, 48 + s);
        EXPECT_EQ (pasted.trig, source.steps[(size_t) s].trig) << s;
        EXPECT_EQ (pasted.note, 40 + s) << s;
        EXPECT_EQ (pasted.lockCount, 1) << s;
    }
    const auto& lock = stepOf (rig, 1, 50);
    ASSERT_EQ (lock.cableLockCount, 1) << "the cord into line 4 is gone";
    EXPECT_EQ (lock.cableLocks[0].cord, 0);
    EXPECT_EQ (lock.cableLocks[0].amount, 0.5f);
    // A slot past cableLockCount is reset to cord -1, so nothing of the moved lock stays behind in
    // it.
    EXPECT_EQ (lock.cableLocks[1].cord, -1);
    // Step 47 is the last one before the page; it must still equal a default step, so the paste
    // doesn't reach below its page.
    EXPECT_TRUE (stepOf (rig, 1, 47) == vorn::tembra::Step());
    EXPECT_EQ (e.pageClipboard[2].cableLockCount, 2) << "the clipboard stays as copied";

    // The same paste again changes nothing: no undo step, no promise.
    func (e, 14);
    EXPECT_EQ (e.message, "PASTE  |  LINE 2");
    EXPECT_EQ (undoLabels (rig).size(), undoBefore + 1);

    // It pastes again elsewhere, and the first paste undoes to what was there.
    e.selectLine (3);
    e.stepPage = 0;
    func (e, 14);
    EXPECT_EQ (stepOf (rig, 3, 2).cableLockCount, 1) << "into line 4 only the cord into line 4";
    EXPECT_EQ (stepOf (rig, 3, 2).cableLocks[0].cord, 1);
    rig.processor->undoManager.undo();
    rig.processor->undoManager.undo();
    EXPECT_TRUE (held.pattern == before);
}

TEST (DeskKeys, clearAndClrPromiseAnUndoOnlyWhenTheyChangedSomething)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.processor->held.selectedLine = 1;

    // Nothing has been copied in this rig yet, so PASTE can only tell which key to press first.
    func (e, 14);
    EXPECT_EQ (e.message, "PASTE  |  COPY A PAGE FIRST (FUNC + 13)");

    const int undoBefore = undoLabels (rig).size();
    func (e, 13);
    EXPECT_EQ (e.message, "CLEAR  |  THIS PAGE OF LINE 2") << "a page already clear";
    EXPECT_EQ (undoLabels (rig).size(), undoBefore);

    // Written straight into the pattern, which adds no undo step; the one expected below is the
    // clear's alone.
    stepOf (rig, 1, 5).trig = true;
    e.heldStepIndex = 5;
    func (e, 13);
    EXPECT_EQ (e.message, "CLEAR  |  THIS PAGE OF LINE 2  |  UNDO TAKES IT BACK");
    EXPECT_EQ (undoLabels (rig)[0], "LINE 2 PAGE 1 CLEARED");
    EXPECT_FALSE (stepOf (rig, 1, 5).trig);
    EXPECT_EQ (e.heldStepIndex, -1);

    // The clear has just let the held step go, so CLR finds none and asks for one.
    e.editKeys[3]->onClick();
    EXPECT_EQ (e.message, "CLR  |  HOLD A STEP FIRST (ALT-CLICK IT)");
    e.holdStep (5);
    // Counted after holdStep, so only what the CLR key records can make a difference.
    const int undoHeld = undoLabels (rig).size();
    e.editKeys[3]->onClick();
    EXPECT_EQ (e.message, "LOCKS  |  STEP 06 CLEARED") << "a step without locks";
    EXPECT_EQ (undoLabels (rig).size(), undoHeld);

    stepOf (rig, 1, 5).locks[0] = { 8, 2.0f };
    stepOf (rig, 1, 5).lockCount = 1;
    e.editKeys[3]->onClick();
    EXPECT_EQ (e.message, "LOCKS  |  STEP 06 CLEARED  |  UNDO TAKES IT BACK");
    EXPECT_EQ (undoLabels (rig).size(), undoHeld + 1);
    EXPECT_EQ (stepOf (rig, 1, 5).lockCount, 0);
}

TEST (DeskKeys, holdCableRecAndTheTransportKeys)
{
    EditorRig rig (true);
    auto& e = *rig.editor;
    auto& p = *rig.processor;

    e.editKeys[0]->onClick();
    EXPECT_TRUE (e.holdMode);
    EXPECT_EQ (e.message, "HOLD  |  CLICK A STEP TO HOLD IT");
    EXPECT_EQ (e.heldStepIndex, -1) << "holds nothing by itself";
    e.holdStep (3);
    e.editKeys[0]->onClick();
    EXPECT_FALSE (e.holdMode);
    EXPECT_EQ (e.heldStepIndex, -1);
    EXPECT_EQ (e.message, "HOLD  |  OFF");

    // Cable mode is on in a new editor, so the first click turns it off and the second on again.
    e.editKeys[1]->onClick();
    EXPECT_FALSE (e.cableMode);
    EXPECT_EQ (e.message, "CABLE  |  CORDS ARE THE CORDS");
    e.editKeys[1]->onClick();
    EXPECT_EQ (e.message, "CABLE  |  WHILE A STEP IS HELD, CORDS ARE CABLE LOCKS");

    e.editKeys[2]->onClick();
    EXPECT_EQ (e.message, "COND  |  HOLD A STEP FIRST (ALT-CLICK IT)");

    rig.processor->held.selectedLine = 5;
    e.recKey.onClick();
    EXPECT_TRUE (p.recordOn().load());
    EXPECT_EQ (e.message, "REC  |  PLAY NOTES INTO LINE 6");
    e.recKey.onClick();
    EXPECT_EQ (e.message, "REC  |  OFF");

    e.fillKey.onClick();
    EXPECT_TRUE (p.fillOn().load());
    e.playKey.onClick();
    EXPECT_TRUE (p.standalonePlay().load());
    e.stopKey.onClick();
    EXPECT_FALSE (p.standalonePlay().load());
    // FILL and PLAY each carry a midiTarget number of their own as a button property; STOP must
    // not have the property at all.
    EXPECT_EQ ((int) e.fillKey.getProperties()["midiTarget"], 100006);
    EXPECT_EQ ((int) e.playKey.getProperties()["midiTarget"], 100004);
    EXPECT_FALSE (e.stopKey.getProperties().contains ("midiTarget"));

    e.editKeys[6]->onClick();
    // Page 2 covers steps 2 * 16 + 1 = 33 to 48, which the key shows as its text.
    EXPECT_EQ (e.stepPage, 2);
    EXPECT_EQ (e.editKeys[6]->getButtonText(), "33-48");
}

TEST (DeskKeys, hearReleasesTheNoteItPressedAndRetriesAFullQueue)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& engine = VornTembraProcessorProbe::engine (*rig.processor);
    // Empties the engine's note queue and returns what was in it. The lock is held for both the
    // copy and the reset of the count, so no note can slip in between and be lost.
    auto taken = [&engine]
    {
        const juce::SpinLock::ScopedLockType lock (engine.handOffLock);
        std::vector<vorn::tembra::Engine::UiNote> notes (engine.uiNotes, engine.uiNotes + engine.uiNoteCount);
        engine.uiNoteCount = 0; // what the audio thread does with them
        return notes;
    };

    e.newTrigStep.note = 50;
    e.newTrigStep.velocity = 0.6f;
    e.hearKey.setState (juce::Button::buttonDown);
    e.selectLine (4);
    e.newTrigStep.note = 70;
    // buttonOver means the pointer is still on the key but the key is no longer down, so this is
    // the release.
    e.hearKey.setState (juce::Button::buttonOver);
    auto notes = taken();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_TRUE (notes[0].on);
    EXPECT_EQ (notes[0].line, 0);
    EXPECT_EQ (notes[0].note, 50);
    EXPECT_FLOAT_EQ (notes[0].velocity, 0.6f);
    EXPECT_FALSE (notes[1].on);
    EXPECT_EQ (notes[1].line, 0) << "the release goes to the line the press sounded";
    EXPECT_EQ (notes[1].note, 50);

    e.hearKey.setState (juce::Button::buttonNormal);
    EXPECT_TRUE (taken().empty()) << "only a change of down sends";

    // A release that meets a full queue goes at a later refresh.
    e.hearKey.setState (juce::Button::buttonDown);
    // The press already took one slot; pushing until pushUiNote returns false fills the rest and
    // leaves no room for the release.
    while (engine.pushUiNote (7, 1, 0.1f, true))
    {
    }
    e.selectLine (2);
    e.hearKey.setState (juce::Button::buttonNormal);
    // The queue is still full at this refresh, so the release has to stay pending; the next one
    // finds room.
    e.timerCallback();
    EXPECT_EQ (taken().size(), (size_t) vorn::tembra::Engine::maxUiNotes);
    e.timerCallback();
    notes = taken();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_FALSE (notes[0].on);
    EXPECT_EQ (notes[0].line, 4);
    EXPECT_EQ (notes[0].note, 70);
    e.timerCallback();
    EXPECT_TRUE (taken().empty()) << "sent once";

    // A note HEAR holds as the window closes stops with it.
    e.hearKey.setState (juce::Button::buttonDown);
    rig.close();
    notes = taken();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_FALSE (notes[1].on);
    EXPECT_EQ (notes[1].line, 2);
}

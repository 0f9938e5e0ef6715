/*
 * Checks the editor's response to keys, popup clicks, gestures and dock switches by calling its
 * handlers directly and reading its members, the processor's state, the undo history and the
 * notice shown. Key handling is covered by a table with a new rig for each row, and by a test that
 * presses Escape through a long chain of open things. The popup tests cover removing a held step's
 * lock and deciding whether a press starts a gesture. Two tests need real time to pass, because a
 * release names its transaction a second time after a delay; these deliver messages themselves
 * through pumpFor.
 */
#include "EditorRig.h"

#include "docks/ui/HistoryPanel.h"
#include "model/ParamTable.h"
#include "pad/PadProperties.h"

#include <functional>

using vorn::test::EditorRig;
using vorn::test::startRecording;

namespace
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    using vorn::tembra::ui::HistoryPanel;

    // KeyPress takes its modifiers as combined flags, so ctrl | shift means that both are held.
    constexpr int ctrl = ModifierKeys::ctrlModifier, shift = ModifierKeys::shiftModifier, alt = ModifierKeys::altModifier;

    // The modifiers carry the mouse button as well, so the same helper makes plain presses and
    // popup clicks.
    juce::MouseEvent pressOn (juce::Component& c, ModifierKeys mods)
    {
        const juce::Point<float> centre = c.getLocalBounds().getCentre().toFloat();
        return { juce::Desktop::getInstance().getMainMouseSource(), centre, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                 juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1, false };
    }

    // JUCE counts a press of the right button as a popup click.
    const ModifierKeys rightButton { ModifierKeys::rightButtonModifier };

    vorn::tembra::Step& stepOf (EditorRig& rig, int line, int step) { return rig.processor->held.pattern.lines[(size_t) line].steps[(size_t) step]; }

    juce::String lastLabel (EditorRig& rig) { return HistoryPanel::labelOf (rig.processor->undoManager.getCurrentTransactionName()); }
}

// One row per key: the state it is pressed in, whether the editor uses it, and what it did.
TEST (EditorKeys, theKeyTable)
{
    // The rows do not depend on one another: before prepares a new rig, the key is pressed once,
    // and after inspects what became of it.
    struct Case
    {
        const char* what;
        KeyPress key;
        // Chooses between a rig of the standalone and one of a plug-in, which differ in what Space
        // does.
        bool standalone;
        std::function<void (EditorRig&)> before;
        // What keyPressed must return. JUCE offers a key to the parent component when it gets
        // false, so a key the editor has no use for must not be claimed.
        bool handled;
        std::function<bool (EditorRig&)> after;
    };
    const auto nothing = [] (EditorRig&) {};
    const auto trigOn = [] (EditorRig& r)
    { r.processor->toggleTrig (0, 0); };
    // Leaves a step to redo, with the trig off. A redo that works turns the trig on again, and one
    // that does not leaves it off.
    const auto trigOnThenUndone = [] (EditorRig& r)
    {
        r.processor->toggleTrig (0, 0);
        r.processor->undoManager.undo();
    };
    const auto firstTrig = [] (EditorRig& r)
    { return stepOf (r, 0, 0).trig; };
    const auto noTrig = [] (EditorRig& r)
    { return ! stepOf (r, 0, 0).trig; };
    // For keys that must do nothing: the view, line, held step, cable mode and transport stand as
    // the rig started, with cable mode on. The pattern is compared with that of a second, new rig,
    // a temporary that lives until the whole return expression is done.
    const auto untouched = [] (EditorRig& r)
    {
        auto& e = *r.editor;
        return ! e.sequenceShown && r.processor->held.selectedLine == 0 && e.heldStepIndex < 0 && e.cableMode
               && r.processor->held.pattern == EditorRig().processor->held.pattern && ! r.processor->standalonePlay().load();
    };

    // The row for k shows how the page counts: stepPage 2 skips 2 * 16 = 32 steps and k is the
    // last of the sixteen keys, so 32 + 15 = 47, which the label calls step 48. The modifier rows
    // guard the limits of each shortcut, since a key that works alone may have to be refused with
    // ctrl, shift or alt.
    const Case cases[] = {
        { "ctrl-Z undoes", KeyPress ('Z', ctrl, 0), false, trigOn, true, noTrig },
        { "ctrl-z (lower-case code) undoes", KeyPress ('z', ctrl, 0), false, trigOn, true, noTrig },
        { "ctrl-shift-Z redoes", KeyPress ('Z', ctrl | shift, 0), false, trigOnThenUndone, true, firstTrig },
        { "ctrl-Y redoes", KeyPress ('Y', ctrl, 0), false, trigOnThenUndone, true, firstTrig },
        { "ctrl-alt-Z is not undo", KeyPress ('Z', ctrl | alt, 0), false, trigOn, false, firstTrig },
        { "ctrl-shift-Y is not redo", KeyPress ('Y', ctrl | shift, 0), false, trigOnThenUndone, false, noTrig },
        { "Tab switches the view", KeyPress (KeyPress::tabKey), false, nothing, true, [] (EditorRig& r)
          { return r.editor->sequenceShown && r.editor->sequenceGrid.isVisible(); } },
        { "shift-Tab", KeyPress (KeyPress::tabKey, shift, 0), false, nothing, false, untouched },
        { "Space plays in the standalone", KeyPress (KeyPress::spaceKey, 0, ' '), true, nothing, true, [] (EditorRig& r)
          { return r.processor->standalonePlay().load(); } },
        { "Space again stops", KeyPress (KeyPress::spaceKey, 0, ' '), true, [] (EditorRig& r)
          { r.processor->standalonePlay().store (true); },
          true, [] (EditorRig& r)
          { return ! r.processor->standalonePlay().load(); } },
        { "Space in a plug-in", KeyPress (KeyPress::spaceKey, 0, ' '), false, nothing, false, untouched },
        { "3 selects line index 2", KeyPress ('3', 0, '3'), false, nothing, true, [] (EditorRig& r)
          { return r.processor->held.selectedLine == 2 && r.processor->activeLine().load() == 2; } },
        { "shift-3 (the key gives #)", KeyPress ('3', shift, '#'), false, nothing, false, untouched },
        { "9 is no line", KeyPress ('9', 0, '9'), false, nothing, false, untouched },
        { "ctrl-3", KeyPress ('3', ctrl, '3'), false, nothing, false, untouched },
        { "k on step page 3 clicks step index 47", KeyPress ('k', 0, 'k'), false, [] (EditorRig& r)
          { r.editor->stepPage = 2; },
          true, [] (EditorRig& r)
          { return stepOf (r, 0, 47).trig && lastLabel (r) == "LINE 1 STEP 48  TRIG C2"; } },
        { "shift-q makes a lock trig", KeyPress ('Q', shift, 'Q'), false, nothing, true, [] (EditorRig& r)
          { return stepOf (r, 0, 0).lockTrig && ! stepOf (r, 0, 0).trig; } },
        { "alt-q holds the step", KeyPress ('q', alt, 'q'), false, nothing, true, [] (EditorRig& r)
          { return r.editor->heldStepIndex == 0 && ! stepOf (r, 0, 0).trig; } },
        { "q on the second selected line", KeyPress ('q', 0, 'q'), false, [] (EditorRig& r)
          { r.editor->selectLine (1); },
          true, [] (EditorRig& r)
          { return stepOf (r, 1, 0).trig && ! stepOf (r, 0, 0).trig; } },
        { "z is no step", KeyPress ('z', 0, 'z'), false, nothing, false, untouched },
        { "ctrl-q", KeyPress ('q', ctrl, 'q'), false, nothing, false, untouched },
        { "Escape", KeyPress (KeyPress::escapeKey), false, nothing, true, [] (EditorRig& r)
          { return ! r.editor->cableMode; } },
        { "shift-Escape", KeyPress (KeyPress::escapeKey, shift, 0), false, nothing, false, untouched },
        { "ctrl-Escape", KeyPress (KeyPress::escapeKey, ctrl, 0), false, nothing, false, untouched },
    };

    for (const auto& c : cases)
    {
        // This has to come before the rig is built, so that no row begins with the view an earlier
        // row left in the file.
        EditorRig::settingsFile().deleteFile(); // Tab stores the view shown
        EditorRig rig (c.standalone);
        c.before (rig);
        EXPECT_EQ (rig.editor->keyPressed (c.key), c.handled) << c.what;
        EXPECT_TRUE (c.after (rig)) << c.what;
    }
}

// Parameter 413 starts at -3 dB and is turned to -12 dB. Undoing before the change is in the
// history would find nothing to take back and leave it at -12 dB.
TEST (EditorKeys, undoTakesInAKnobTurnedJustBefore)
{
    EditorRig rig;
    auto& p = *rig.processor->params[413];
    p.beginChangeGesture();
    p.setValueNotifyingHost (p.convertTo0to1 (-12.0f));
    p.endChangeGesture();
    // The tree has not written the change into the history yet; the undo key writes it first.
    EXPECT_TRUE (rig.editor->keyPressed (KeyPress ('Z', ctrl, 0)));
    EXPECT_FLOAT_EQ (rig.plain (413), -3.0f);
}

// Sets up everything Escape can back out of, then presses it once per entry of the table. Each
// entry checks that its own thing has gone and, up to the last, that the next one is still there,
// which pins both the order and the limit of one per press.
TEST (EditorKeys, escapeBacksOutOfOneThingPerPress)
{
    EditorRig rig (true);
    auto& e = *rig.editor;
    auto& p = *rig.processor;
    auto* pad = p.padEngine.get();

    // Everything the chain knows, open, armed or running at once (the thanks page first: it
    // closes the docks as it opens).
    e.showThanks();
    p.midiMap->armLearn (17);
    // The docks are put into their members directly, because opening them through the toggles
    // would close the one before.
    e.randomDock = std::make_unique<vorn::tembra::ui::RandomDock> (std::vector<vorn::tembra::ui::RandomDock::Chip> {}, std::vector<vorn::tembra::ui::RandomDock::Quick> {},
                                                                   juce::StringArray {}, vorn::tembra::ui::RandomDock::Words {});
    e.resetPanel = std::make_unique<vorn::tembra::ui::RandomDock> (std::vector<vorn::tembra::ui::RandomDock::Chip> {}, std::vector<vorn::tembra::ui::RandomDock::Quick> {},
                                                                   juce::StringArray {}, vorn::tembra::ui::RandomDock::Words {});
    e.padPanel = std::make_unique<vorn::pad::Panel>();
    e.vaivenDock = std::make_unique<vorn::tembra::ui::VaivenDock>();
    e.historyPanel = std::make_unique<vorn::tembra::ui::HistoryPanel> (e.processorRef.undoManager);
    // With hold mode on, the step and the mode take a press each: the first lets go of step index
    // 4, the second turns the mode off.
    e.holdMode = true;
    e.holdStep (4);
    e.funcMode = true;
    startRecording (p);
    p.recordOn().store (true);
    p.standalonePlay().store (true);
    p.fillOn().store (true);
    pad->set (vorn::pad::props::on(), true);
    pad->setHold (true);
    // Without both of these the last entries would prove nothing, so the test stops here if the
    // pad did not take them.
    ASSERT_TRUE (pad->isOn() && pad->isHold());

    struct Press
    {
        std::function<bool()> done;
        juce::String said; // empty: the notice stays as it was
    };
    // The table's order is the order of the chain. The sixteenth press turns off the pad's drive
    // and hold together but leaves the pad on. The seventeenth finds nothing left to back out of,
    // and the key still counts as used.
    const Press presses[] = {
        { [&]
          { return p.midiMap->learnTarget.load() == -1; },
          "MIDI LEARN CANCELLED" },
        { [&]
          { return e.randomDock == nullptr && e.resetPanel != nullptr; },
          {} },
        { [&]
          { return e.resetPanel == nullptr && e.padPanel != nullptr; },
          {} },
        { [&]
          { return e.padPanel == nullptr && e.vaivenDock != nullptr; },
          {} },
        { [&]
          { return e.vaivenDock == nullptr && e.historyPanel != nullptr; },
          {} },
        { [&]
          { return e.historyPanel == nullptr && e.thanksPage.isVisible(); },
          {} },
        { [&]
          { return ! e.thanksPage.isVisible() && e.heldStepIndex == 4; },
          {} },
        { [&]
          { return e.heldStepIndex == -1 && e.holdMode; },
          "HOLD  |  LET GO  |  ESC AGAIN: HOLD OFF" },
        { [&]
          { return ! e.holdMode && e.funcMode; },
          "HOLD  |  OFF" },
        { [&]
          { return ! e.funcMode && p.recorder.isRecording(); },
          {} },
        { [&]
          { return ! p.recorder.isRecording() && p.recordOn().load(); },
          "RECORDED  |  TAKE.WAV  |  0.0 S  |  MUSIC / KARVOLAB / VORN TEMBRA / RECORDINGS" },
        { [&]
          { return ! p.recordOn().load() && p.standalonePlay().load(); },
          "REC  |  OFF" },
        { [&]
          { return ! p.standalonePlay().load() && p.fillOn().load(); },
          {} },
        { [&]
          { return ! p.fillOn().load() && e.cableMode; },
          "FILL  |  OFF" },
        { [&]
          { return ! e.cableMode && pad->isHold(); },
          "CABLE  |  CORDS ARE THE CORDS" },
        { [&]
          { return ! pad->isHold() && ! pad->isDriveOn() && pad->isOn(); },
          "WXYZ  |  DRIVE AND HOLD OFF" },
        { [&]
          { return true; },
          {} },
    };

    // Carries the notice expected from press to press. The words of the first press, for example,
    // must stay through presses 2 to 7, as those have none of their own, until the eighth replaces
    // them.
    juce::String shown = e.message;
    int n = 0;
    for (const auto& press : presses)
    {
        ++n;
        EXPECT_TRUE (e.keyPressed (KeyPress (KeyPress::escapeKey))) << "press " << n;
        EXPECT_TRUE (press.done()) << "press " << n;
        if (press.said.isNotEmpty())
            shown = press.said;
        EXPECT_EQ (e.message, shown) << "press " << n;
    }
    EXPECT_EQ (lastLabel (rig), "WXYZ  DRIVE AND HOLD OFF") << "the pad's settings changed in a step of their own";
    // A single undo brings the pad's hold back, so Escape's change to the pad can be taken back
    // like an edit.
    p.undoManager.undo();
    EXPECT_TRUE (pad->isHold());
}

// Hold mode is off here, so one press is enough and the notice does not offer a second one.
TEST (EditorKeys, escapeLetsGoOfAStepWithoutHoldInOnePress)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.holdStep (9);
    e.keyPressed (KeyPress (KeyPress::escapeKey));
    EXPECT_EQ (e.heldStepIndex, -1);
    EXPECT_EQ (e.message, "HOLD  |  LET GO");
}

// Removing a lock has to close the gap in the step's list, be a single undo step and start no
// gesture. The test then shows when a press leaves the locks alone.
TEST (EditorPopupClicks, aPopupClickOnAnEncoderRemovesTheHeldStepsLock)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor;
    constexpr int cutoffK = 17, resonanceK = 18;

    // Line 2, step index 4 holds locks on RESONANCE and CUTOFF and a third after them.
    e.selectLine (1);
    auto& s = stepOf (rig, 1, 4);
    // The lock to remove sits in the middle slot, so the checks below can tell closing the gap
    // from merely shortening the list.
    s.lockTrig = true;
    s.locks[0] = { resonanceK, 0.5f };
    s.locks[1] = { cutoffK, 800.0f };
    s.locks[2] = { 20, 0.25f };
    s.lockCount = 3;
    e.deskPage = 2; // FLTR
    e.holdStep (4);
    // Puts CUTOFF on encoder index 1, which decides the lock that a click on it removes.
    e.encoderParam[1] = cutoffK;
    auto& encoder = *e.encoders[1];
    const auto gestures = e.gestureCount;

    e.mouseDown (pressOn (encoder, rightButton));
    EXPECT_EQ (lastLabel (rig), "LINE 2 STEP 5  LOCK REMOVED  " + vorn::tembra::knobLabel (cutoffK));
    EXPECT_EQ (e.message, "LOCK  |  " + vorn::tembra::knobLabel (cutoffK) + " OFF STEP 05  |  UNDO TAKES IT BACK");
    // Slots 0 to 2 held 18, 17 and 20. Taking out 17 moves 20 to slot 1 and resets slot 2 to
    // parameter -1 and value 0, so nothing stale stays behind the new count of 2.
    const auto& after = stepOf (rig, 1, 4);
    EXPECT_EQ (after.lockCount, 2);
    EXPECT_EQ (after.locks[0].param, resonanceK);
    EXPECT_EQ (after.locks[1].param, 20) << "the later lock moved down";
    EXPECT_FLOAT_EQ (after.locks[1].value, 0.25f);
    EXPECT_EQ (after.locks[2].param, -1);
    EXPECT_EQ (after.locks[2].value, 0.0f);
    EXPECT_EQ (e.gestureCount, gestures) << "no gesture";

    // A second popup click finds no lock: no step, no notice.
    const auto steps = p.undoManager.getNumberOfUnitsTakenUpByStoredCommands();
    // Cleared so that a new notice could not be mistaken for the one already there.
    e.message.clear();
    e.mouseDown (pressOn (encoder, rightButton));
    EXPECT_EQ (p.undoManager.getNumberOfUnitsTakenUpByStoredCommands(), steps);
    EXPECT_TRUE (e.message.isEmpty());

    // Brings back the count and the order: CUTOFF is in slot 1 again. The presses below therefore
    // have a lock they could remove.
    p.undoManager.undo();
    EXPECT_EQ (stepOf (rig, 1, 4).lockCount, 3);
    EXPECT_EQ (stepOf (rig, 1, 4).locks[1].param, cutoffK);

    // A plain press removes nothing; neither does a popup click on the TRIG page.
    e.mouseDown (pressOn (encoder, ModifierKeys::leftButtonModifier));
    EXPECT_EQ (stepOf (rig, 1, 4).lockCount, 3);
    e.deskPage = 0;
    e.mouseDown (pressOn (encoder, rightButton));
    EXPECT_EQ (stepOf (rig, 1, 4).lockCount, 3);
}

// The property is looked up from the pressed component through its parents. Where no valid target
// results, the right button must behave like the left one and start a gesture.
TEST (EditorPopupClicks, aPopupClickWithoutALearnableTargetIsAPlainPress)
{
    EditorRig rig;
    auto& e = *rig.editor;

    // No "midiTarget" anywhere above: a gesture starts.
    auto count = e.gestureCount;
    e.mouseDown (pressOn (e.saveKey, rightButton));
    EXPECT_EQ (e.gestureCount, count + 1);

    // A target of -1 decides, though an ancestor carries a valid one.
    juce::Component parent, child;
    parent.addAndMakeVisible (child);
    parent.getProperties().set ("midiTarget", 17);
    child.getProperties().set ("midiTarget", -1);
    count = e.gestureCount;
    e.mouseDown (pressOn (child, rightButton));
    EXPECT_EQ (e.gestureCount, count + 1);
}

namespace juce
{
    // JUCE's own step of its Linux message loop; the build forbids the modal loops whose public
    // form would pump messages for a test.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // Delivers the message thread's messages (timers, delayed calls) for ms milliseconds.
    void pumpFor (int ms)
    {
        // Until this time, messages are dispatched as they come. When none is pending the loop
        // sleeps for 2 ms rather than spin.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
    }

    // Changes LEVEL inside a parameter gesture of its own, without any mouse event, so a test can
    // place the change before or after the release.
    void moveLevel (EditorRig& rig, float plain)
    {
        auto& p = *rig.processor->params[1];
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
        p.endChangeGesture();
    }
}

// The release itself finds nothing recorded. The later naming must still compare with the values
// from the press, which is why the label starts at 75%.
TEST (EditorGestures, aGestureFilledAfterItsReleaseIsNamed300MsLater)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.mouseDown (pressOn (e.saveKey, ModifierKeys::leftButtonModifier));
    e.mouseUp (pressOn (e.saveKey, ModifierKeys::leftButtonModifier));
    // The change lands after the release, as the tree's own timer may bring it.
    moveLevel (rig, 0.5f);
    // Waits well past 300 ms, so the delayed naming has run even if timers are somewhat late.
    pumpFor (450);
    EXPECT_EQ (lastLabel (rig), "1 LEVEL  75% > 50%");
}

// If the first release's naming ran during the second drag, it would name the step "75% > 50%",
// and the second release leaves a transaction alone that already has a name.
TEST (EditorGestures, aSecondPressBeforeThe300MsSkipsTheFirstsLateNaming)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.mouseDown (pressOn (e.saveKey, ModifierKeys::leftButtonModifier));
    e.mouseUp (pressOn (e.saveKey, ModifierKeys::leftButtonModifier));
    // A second drag begins at once and is still going when the first release's 300 ms are up.
    e.mouseDown (pressOn (e.saveKey, ModifierKeys::leftButtonModifier));
    moveLevel (rig, 0.5f);
    // Lets the first release's 300 ms run out while the second press is still down and LEVEL
    // stands at 50%.
    pumpFor (450);
    moveLevel (rig, 0.25f);
    e.mouseUp (pressOn (e.saveKey, ModifierKeys::leftButtonModifier));
    EXPECT_EQ (lastLabel (rig), "1 LEVEL  75% > 25%") << "named at its own release, not halfway by the first's late naming";
}

// Goes through the five docks by their toggles. Each opening must destroy the dock before it, and
// closing the pad's panel must also put out its key.
TEST (EditorDocks, oneDockAtATime)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.toggleRandomDock();
    ASSERT_NE (e.randomDock, nullptr);
    EXPECT_EQ (e.randomDock->getParentComponent(), &e.content);
    e.toggleHistory();
    EXPECT_EQ (e.randomDock, nullptr) << "opening another closes it";
    EXPECT_NE (e.historyPanel, nullptr);
    e.toggleWxyz();
    EXPECT_EQ (e.historyPanel, nullptr);
    EXPECT_NE (e.padPanel, nullptr);
    EXPECT_TRUE (e.wxyzKey.getToggleState());
    e.toggleVaiven();
    EXPECT_EQ (e.padPanel, nullptr);
    EXPECT_FALSE (e.wxyzKey.getToggleState()) << "the pad's key goes dark with its panel";
    e.toggleResetPanel();
    EXPECT_EQ (e.vaivenDock, nullptr);
    EXPECT_NE (e.resetPanel, nullptr);
    // The second toggle of the same dock closes it and opens no other, so all five members end up
    // null.
    e.toggleResetPanel();
    EXPECT_TRUE (e.randomDock == nullptr && e.resetPanel == nullptr && e.padPanel == nullptr && e.vaivenDock == nullptr
                 && e.historyPanel == nullptr);
}

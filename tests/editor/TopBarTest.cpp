/*
 * Covers the row of keys along the top of the editor: their texts, their MIDI targets, and what a
 * plain click or a popup click does. Most tests call a key's onClick or an editor method directly
 * and then compare the processor's state, the docks that exist and the message line. The undo
 * manager is the common thread: parameter turns and routing choices land in one history, and the
 * tests read its transaction names to see what was recorded. Functions that would open a file
 * manager or a settings window are replaced within the test.
 */
#include "EditorRig.h"

#include "docks/ui/HistoryPanel.h"
#include "editor/OutsMenu.h"
#include "editor/WindowFit.h"

#include <cmath>

using vorn::test::EditorRig;

namespace
{
    using juce::ModifierKeys;
    using vorn::tembra::ui::HistoryPanel;

    // A single press at the middle of the component, in that component's own coordinates, with no
    // drag.
    juce::MouseEvent pressOn (juce::Component& c, ModifierKeys mods)
    {
        const juce::Point<float> centre = c.getLocalBounds().getCentre().toFloat();
        return { juce::Desktop::getInstance().getMainMouseSource(), centre, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                 juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1, false };
    }

    // The user turns a control: one gesture inside its own named transaction.
    void userTurns (EditorRig& rig, int index, float value, juce::String const& label)
    {
        // The value comes in the parameter's own units and is converted to the 0 to 1 range that
        // hosts use.
        auto& p = *rig.processor->params[(size_t) index];
        // The transaction begins before the gesture, so the change lands in a step of its own and
        // not in the previous one. HistoryPanel::name wraps the label, and labelOf below unwraps
        // it.
        rig.processor->undoManager.beginNewTransaction (HistoryPanel::name (label));
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (value));
        p.endChangeGesture();
    }

    juce::String lastLabel (VornTembraProcessor& p) { return HistoryPanel::labelOf (p.undoManager.getCurrentTransactionName()); }

    juce::String tooltipOf (juce::Component& c)
    {
        // A plain component has no tooltip, so the cast finds out whether this one does. Without
        // it the fallback text makes the comparison fail readably, where a null pointer would
        // crash.
        auto* client = dynamic_cast<juce::TooltipClient*> (&c);
        return client != nullptr ? client->getTooltip() : juce::String ("(no tooltip client)");
    }

    // The state a click may change, as text.
    juce::String stateOf (VornTembraEditor& e)
    {
        // Joins the parameters, the routing mask, the preset name, the undo and redo flags and
        // which docks are open into one string. Comparing two of these shows a side effect in any
        // of them, and the failure prints both.
        auto& p = e.processorRef;
        return p.parameters.copyState().toXmlString() + "|" + juce::String (p.outsMask.load()) + "|" + p.held.presetName + "|"
               + juce::String ((int) p.undoManager.canUndo()) + juce::String ((int) p.undoManager.canRedo()) + "|"
               + juce::String ((int) (e.randomDock != nullptr)) + juce::String ((int) (e.resetPanel != nullptr))
               + juce::String ((int) (e.historyPanel != nullptr)) + juce::String ((int) (e.padPanel != nullptr))
               + juce::String ((int) (e.vaivenDock != nullptr)) + juce::String ((int) e.sequenceShown);
    }
}

TEST (TopBar, theTooltipsOfEveryKey)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // The texts are UTF-8 and are read as such below, which is why the accented letter is written
    // as its two bytes.
    const std::pair<juce::Component*, const char*> table[] = {
        { &e.thanksSpot, "THANK YOU: the people behind this" },
        { &e.previousKey, "The previous preset (one undo step)" },
        { &e.presetKey, "PRESETS: a preset is the whole board: every line's patch, THE CORDS and THE SEQUENCE. One undo step: UNDO brings back what you had" },
        { &e.nextKey, "The next preset (one undo step)" },
        { &e.saveKey, "SAVE this board as one of MY PRESETS (Music / Karvolab / VORN TEMBRA / Presets)" },
        { &e.kitKey, "KITS: the sound only (every line's patch, THE CORDS, LARGA DISTANCIA). Any preset's kit, or MY KITS; THE SEQUENCE stays. One undo step" },
        { &e.seqKey, "SEQUENCES: the steps only (THE SEQUENCE: trigs, locks, cable locks, lengths, speeds, swing). Any preset's, or MY SEQUENCES; the kit stays. One undo step" },
        { &e.vaivenKey, "VAIV\xc3\x89N: cross between SHORES (presets you took; A is the knobs) by hand, by the TIDE, or on THE PAD. Lit while VAIV\xc3\x89N is on. The shores live in the song" },
        { &e.boardTab, "BOARD: the switchboard: the lines, the cords, the lamps (Tab switches)" },
        { &e.sequenceTab, "SEQUENCE: the big view: PATTERNS (8 banks of 16), the 64-step MAP, every line's 64 steps to paint (Tab switches)" },
        { &e.outsKey, "OUTS: each line on MAIN or on its own stereo out (OUT 2 .. OUT 9). On its own out a line leaves the main mix, dry (its echo and space stay on MAIN). The host opens the outs: Logic's MULTI OUTPUT version, Ableton's AUDIO FROM. Saved with the project" },
        { &e.recordKey, "RECORD: what TEMBRA plays (MAIN, as you hear it) into a 24-bit WAV in Music / Karvolab / VORN TEMBRA / Recordings. Click again to stop: the file shows in the file manager. (The desk's REC writes the notes you play into the steps)" },
        { &e.tempoKnob, "TEMPO: the standalone's clock (in a DAW the sequencer follows the host)" },
        { &e.randomKey, "RANDOM: pick what changes (the modules, LINE, STEPS, LOCKS, CORDS, FX; this line or every line) and how much, then ROLL. ORIGINAL takes you back" },
        { &e.undoKey, "UNDO (ctrl-Z)" },
        { &e.redoKey, "REDO (ctrl-shift-Z)" },
        { &e.historyKey, "HISTORY: every change, newest at the top; click one to go back to it" },
        { &e.resetKey, "RESET: choose what goes back to the start, part by part. Everything else stays; UNDO takes it back" },
        { &e.wxyzKey, "WXYZ: the VORN PAD. X, Y, Z and W each move a control (or four corners blend), with TEMPLATES, HOLD, DRIVE and MIDI LEARN" },
        { &e.midiKey, "MIDI: what your controller is linked to. Right-click any knob or key > MIDI LEARN; PROGRAM CHANGE picks a preset. Notes play the selected line (or line by channel: LINE page)" },
        { &e.skinKey, "SKIN (NOCHE / VORN) and SIZE (50 to 175 %). You can also drag the bottom-right corner." },
    };
    // A row added to or dropped from the table has to change this number too.
    ASSERT_EQ (std::size (table), (size_t) 21);
    for (const auto& [key, text] : table)
        EXPECT_EQ (tooltipOf (*key), juce::String::fromUTF8 (text));

    // The icon keys bear their tooltips as names; MIDI and the skin key short ones.
    for (auto* key : { &e.randomKey, &e.undoKey, &e.redoKey, &e.historyKey, &e.resetKey })
        EXPECT_EQ (key->getName(), key->getTooltip());
    EXPECT_EQ (e.wxyzKey.getName(), e.wxyzKey.getTooltip());
    EXPECT_EQ (e.midiKey.getName(), "MIDI");
    EXPECT_EQ (e.skinKey.getName(), "skin");

    // The sizes the skin key offers are the VIEW menu's own.
    juce::StringArray sizes;
    const auto menu = e.viewMenu ({});
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID >= 10)
            sizes.add (it.getItem().text);
    // The ends of the list must match the 50 to 175 % promised by the skin key's tooltip. An empty
    // list gives empty strings here, so it fails and does not crash.
    EXPECT_EQ (sizes[0], "50 %");
    EXPECT_EQ (sizes[sizes.size() - 1], "175 %");
}

TEST (TopBar, theMidiTargetsAndStyles)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // The target is stored as a property on the component. A key that lost it would read as 0 and
    // fail, since none of these numbers is 0.
    const std::pair<juce::Component*, int> targets[] = { { &e.previousKey, 100002 }, { &e.nextKey, 100001 }, { &e.randomKey, 100000 }, { &e.tempoKnob, 414 } };
    for (const auto& [key, target] : targets)
        EXPECT_EQ ((int) key->getProperties()["midiTarget"], target) << key->getName();
    // The keys are of different classes, so each is cast to the common base to fit one list. None
    // of them may carry the property, as its presence alone decides how a popup click is treated.
    for (juce::Component* key : { (juce::Component*) &e.presetKey, (juce::Component*) &e.saveKey, (juce::Component*) &e.kitKey, (juce::Component*) &e.seqKey,
                                  (juce::Component*) &e.vaivenKey, (juce::Component*) &e.boardTab, (juce::Component*) &e.sequenceTab,
                                  (juce::Component*) &e.outsKey, (juce::Component*) &e.recordKey, (juce::Component*) &e.undoKey,
                                  (juce::Component*) &e.redoKey, (juce::Component*) &e.historyKey, (juce::Component*) &e.resetKey,
                                  (juce::Component*) &e.wxyzKey, (juce::Component*) &e.midiKey, (juce::Component*) &e.skinKey })
        EXPECT_FALSE (key->getProperties().contains ("midiTarget")) << key->getName();

    EXPECT_EQ (e.previousKey.getProperties()["style"].toString(), "icon");
    EXPECT_EQ (e.nextKey.getProperties()["style"].toString(), "icon");
    EXPECT_EQ (e.presetKey.getProperties()["style"].toString(), "preset");
    EXPECT_EQ (e.boardTab.getProperties()["style"].toString(), "tab");
    EXPECT_EQ (e.sequenceTab.getProperties()["style"].toString(), "tab");
    // The preset key must show the loaded preset's name as soon as the editor exists, before any
    // timer tick.
    EXPECT_EQ (e.presetKey.getButtonText(), rig.processor->held.presetName) << "named from the start";
    EXPECT_EQ (e.vaivenKey.getButtonText(), juce::String::fromUTF8 ("VAIV\xc3\x89N"));
}

// A popup click reaches the key, which lets it through without acting, and the editor, which
// listens to every child. Where the key has no target the editor takes it as a plain press; where
// it has one the editor shows the learn menu instead (under a virtual screen, StandaloneMenus).
TEST (TopBar, aPopupClickDoesNotAct)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor;
    // Something to undo, and something to redo after it.
    userTurns (rig, 17, 900.0f, "ONE");
    userTurns (rig, 17, 1200.0f, "TWO");
    // The turns are brought into the tree before the undo. Undoing TWO then leaves ONE to undo and
    // TWO to redo, so a stray press of either key would show up.
    p.parameters.syncToTree();
    p.undoManager.undo();
    ASSERT_TRUE (p.undoManager.canUndo() && p.undoManager.canRedo());

    const ModifierKeys right { ModifierKeys::rightButtonModifier };
    for (auto* key : { (juce::Component*) &e.previousKey, (juce::Component*) &e.nextKey, (juce::Component*) &e.randomKey,
                       (juce::Component*) &e.undoKey, (juce::Component*) &e.redoKey, (juce::Component*) &e.historyKey,
                       (juce::Component*) &e.resetKey, (juce::Component*) &e.tempoKnob })
    {
        // Taken afresh for each key, so a failure points to the key that caused it.
        const auto before = stateOf (e);
        const double tempo = e.tempoKnob.getValue();
        const bool learnable = key->getProperties().contains ("midiTarget");
        const auto gestures = e.gestureCount;
        const auto event = pressOn (*key, right);
        key->mouseDown (event);
        // The editor's own mouseDown is called only for a key without a target. With one it would
        // open the learn menu, which needs a screen.
        if (! learnable)
            e.mouseDown (event);
        // A drag of 40 upwards would turn the tempo knob if the press had been a plain one.
        key->mouseDrag (event.withNewPosition (event.position + juce::Point<float> (0.0f, -40.0f)));
        key->mouseUp (event);
        EXPECT_EQ (stateOf (e), before) << key->getName();
        EXPECT_EQ (e.tempoKnob.getValue(), tempo) << key->getName();
        // A key without a target counts as one ordinary gesture in the editor, so the count rises
        // by 1. For the others the editor was not called and it stays.
        EXPECT_EQ (e.gestureCount, gestures + (learnable ? 0 : 1)) << key->getName();
    }
}

TEST (TopBar, plainClicksReachWhatTheKeysOpen)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor;

    // UNDO with nothing to undo changes nothing.
    ASSERT_FALSE (p.undoManager.canUndo());
    auto before = stateOf (e);
    // The handler is called directly, so it runs at once and needs no real mouse or message loop.
    e.undoKey.onClick();
    e.redoKey.onClick();
    EXPECT_EQ (stateOf (e), before);

    // UNDO and REDO move the one history, an edit made just before included.
    userTurns (rig, 17, 900.0f, "ONE");
    p.parameters.syncToTree();
    // Read back after the turn to 900, this is the value the undo has to restore. The comparisons
    // allow 1.0 because the value passes through the 0 to 1 range and back.
    const float moved = rig.plain (17);
    // Unlike the first turn, this one is not synced here, so the UNDO key has to take in the
    // pending edit itself before it undoes.
    userTurns (rig, 17, 1500.0f, "TWO");
    e.undoKey.onClick();
    EXPECT_NEAR (rig.plain (17), moved, 1.0f);
    e.redoKey.onClick();
    EXPECT_NEAR (rig.plain (17), 1500.0f, 1.0f);

    // BOARD while the board shows keeps it; SEQUENCE and back.
    ASSERT_FALSE (e.sequenceShown);
    // Pressed twice, because a key that merely toggled the view would leave the board on one of
    // the two presses.
    e.boardTab.onClick();
    e.boardTab.onClick();
    EXPECT_FALSE (e.sequenceShown);
    EXPECT_TRUE (e.boardTab.getToggleState());
    EXPECT_TRUE (e.boardView.isVisible());
    e.sequenceTab.onClick();
    EXPECT_TRUE (e.sequenceShown && e.sequenceTab.getToggleState() && ! e.boardTab.getToggleState());
    e.boardTab.onClick();
    EXPECT_FALSE (e.sequenceShown);

    // The docks open and close from their keys, one at a time.
    e.randomKey.onClick();
    EXPECT_NE (e.randomDock, nullptr);
    // Opening the history has to destroy the random dock first. The pad's key below does the same
    // to the open dock, and a second press closes the pad itself.
    e.historyKey.onClick();
    EXPECT_EQ (e.randomDock, nullptr);
    EXPECT_NE (e.historyPanel, nullptr);
    e.resetKey.onClick();
    EXPECT_NE (e.resetPanel, nullptr);
    e.vaivenKey.onClick();
    EXPECT_NE (e.vaivenDock, nullptr);
    e.wxyzKey.onClick();
    EXPECT_NE (e.padPanel, nullptr);
    EXPECT_EQ (e.vaivenDock, nullptr);
    e.wxyzKey.onClick();
    EXPECT_EQ (e.padPanel, nullptr);

    // RECORD starts and stops a recording.
    e.recordKey.onClick();
    EXPECT_TRUE (p.recorder.isRecording());
    e.recordKey.onClick();
    EXPECT_FALSE (p.recorder.isRecording());

    // "<" and ">" step through the factory presets, one undo step each.
    const int program = p.getCurrentProgram();
    e.nextKey.onClick();
    EXPECT_EQ (p.getCurrentProgram(), program + 1);
    e.previousKey.onClick();
    EXPECT_EQ (p.getCurrentProgram(), program);

    // The MIDI key calls off an armed learn instead of opening its menu.
    ASSERT_TRUE (p.midiMap->armLearn (17));
    e.midiKey.onClick();
    EXPECT_EQ (p.midiMap->learnTarget.load(), -1);
    EXPECT_EQ (e.message, "MIDI LEARN  |  CANCELLED");
}

TEST (TopBar, thePresetKeysTooltipNamesThePresetLoadedNow)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor;
    // The timer's callback is called by hand, so the refresh happens at a known moment and not
    // when a message loop gets to it.
    e.timerCallback();
    const auto first = e.presetKey.getTooltip();
    EXPECT_TRUE (first.startsWith ("PRESETS: ")) << "the first tick leaves the key's own tooltip";

    // Another preset with no kit or sequence lamp changing: the tooltip follows it.
    ASSERT_TRUE (p.loadFactoryPreset (5));
    e.timerCallback();
    EXPECT_EQ (e.presetKey.getTooltip(), "PRESET  " + p.held.presetName + ". One undo step");
    ASSERT_TRUE (p.loadFactoryPreset (6));
    e.timerCallback();
    EXPECT_EQ (e.presetKey.getTooltip(), "PRESET  " + p.held.presetName + ". One undo step");
}

TEST (TopBar, outsChoicesAreOneUndoStepAndPromiseOnlyWhatTheyRecorded)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor;
    const auto names = VornTembraProcessor::lineNames();

    const auto choice = vorn::multiout::choose (101, 0, names);
    ASSERT_TRUE (choice.has_value());
    e.routeChosen (choice->mask, choice->label);
    EXPECT_EQ (p.outsMask.load(), 1);
    EXPECT_EQ (lastLabel (p), "OUTS  Line 1 > OUT 2");
    // The promise about UNDO is added only when a step was recorded; the repeated choice below
    // gets the bare label.
    EXPECT_EQ (e.message, "OUTS  Line 1 > OUT 2  |  UNDO TAKES IT BACK");
    p.undoManager.undo();
    EXPECT_EQ (p.outsMask.load(), 0);
    p.undoManager.redo();
    EXPECT_EQ (p.outsMask.load(), 1);

    // The same mask again (the routing changed after the menu opened): no step, no promise.
    const int steps = p.undoManager.getNumActionsInCurrentTransaction();
    const auto label = p.undoManager.getUndoDescription();
    e.routeChosen (1, "OUTS  Line 1 > OUT 2");
    EXPECT_EQ (p.undoManager.getUndoDescription(), label);
    EXPECT_EQ (p.undoManager.getNumActionsInCurrentTransaction(), steps);
    EXPECT_EQ (e.message, "OUTS  Line 1 > OUT 2");

    // 255 has all eight bits set, one for each line.
    e.routeChosen (255, "OUTS  EACH ITS OWN");
    EXPECT_EQ (p.outsMask.load(), 255);
    EXPECT_EQ (lastLabel (p), "OUTS  EACH ITS OWN");
    // One undo goes from 255 straight to 1, which also confirms that the repeated choice left no
    // step in between.
    p.undoManager.undo();
    EXPECT_EQ (p.outsMask.load(), 1);

    // A preset load leaves the routing as it was.
    ASSERT_TRUE (p.loadFactoryPreset (3));
    EXPECT_EQ (p.outsMask.load(), 1);
}

TEST (TopBar, theMidiMenusFolderAndDevicesGoThroughTheWindowsOwnFunctions)
{
    // The standalone's wrapper type, but no standalone window holds the devices.
    EditorRig rig (true);
    auto& e = *rig.editor;
    juce::StringArray revealed;
    // Takes the place of the call that shows a file to the user, so the test collects the path and
    // opens no window.
    e.revealFile = [&revealed] (juce::File const& f)
    { revealed.add (f.getFullPathName()); };

    // This choice reveals the controllers folder and names it in the message line.
    e.midiLinksChosen (2002);
    EXPECT_EQ (revealed, juce::StringArray { vorn::MidiMap::controllersFolder().getFullPathName() });
    EXPECT_EQ (e.message, "CONTROLLER  |  THE CONTROLLERS FOLDER");

    // With no window holding the devices and no replacement set yet, the choice ends in the
    // message that the settings cannot open.
    e.midiLinksChosen (1041);
    EXPECT_TRUE (e.message.startsWith ("MIDI  |  PORTS  |  THE DEVICE SETTINGS CANNOT OPEN")) << e.message;

    bool opened = false;
    // The function's result tells the editor whether the settings opened. The assignment both
    // records the call and returns true.
    e.openDeviceSettings = [&opened]
    { return opened = true; };
    // The same choice now succeeds, so the message is the short one without the excuse.
    e.midiLinksChosen (1041);
    EXPECT_TRUE (opened);
    EXPECT_EQ (e.message, "MIDI  |  PORTS");
}

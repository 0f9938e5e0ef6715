/*
 * Checks how the editor turns the parameter changes between a mouse press and its release into one
 * undo step, and how it names that step. The helpers build press events, change parameters through
 * the begin, set and end calls, and read back the label of the current transaction. The tests call
 * the editor's mouseDown and mouseUp directly, so the order of the calls in a test body is the
 * order the editor sees. Each test builds its own rig and so starts with its own history.
 */
#include "EditorRig.h"

#include "docks/ui/HistoryPanel.h"

using vorn::test::EditorRig;

namespace
{
    using vorn::tembra::ui::HistoryPanel;

    // Builds a single click at the component's centre, not dragged. Passing c both as event
    // component and as originator tells the editor which control was pressed.
    juce::MouseEvent pressOn (juce::Component& c, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<float> centre = c.getLocalBounds().getCentre().toFloat();
        return { juce::Desktop::getInstance().getMainMouseSource(), centre, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                 juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1, false };
    }

    // A gesture of the parameter tree as a knob makes it: the change inside an open gesture.
    void turn (EditorRig& rig, int index, float plain)
    {
        // The index is the place in the processor's parameter list, 1 for LEVEL or 413 for OUTPUT.
        // Parameters take values from 0 to 1, so the plain value is converted first.
        auto* p = rig.processor->params[(size_t) index];
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
        p->endChangeGesture();
    }

    juce::String lastLabel (EditorRig& rig)
    {
        return HistoryPanel::labelOf (rig.processor->undoManager.getCurrentTransactionName());
    }

    // Press on a control that starts a knob gesture, move, release.
    juce::String gesture (EditorRig& rig, std::vector<std::pair<int, float>> const& moves)
    {
        auto& e = *rig.editor;
        // This key does not name its own steps, so a press on it opens a gesture while turn()
        // supplies the changes.
        auto& pressed = e.saveKey;
        e.mouseDown (pressOn (pressed));
        for (const auto& [index, value] : moves)
            turn (rig, index, value);
        e.mouseUp (pressOn (pressed));
        return lastLabel (rig);
    }
}

TEST (Gestures, aReleaseNamesTheGestureAfterWhatItChanged)
{
    // One rig serves all four gestures, so each starts from what the last one left: LEVEL stands
    // at 50% when the third gesture moves it to 25%.
    EditorRig rig;
    EXPECT_EQ (gesture (rig, { { 1, 0.5f } }), "1 LEVEL  75% > 50%");
    EXPECT_EQ (gesture (rig, { { 7, 3.0f } }), "1 TIMBRE MODEL  PAR > GOLPE") << "a choice by its texts";
    // The moves come in the order 413, 1, 414, yet the label takes index 1 and counts the other
    // two.
    EXPECT_EQ (gesture (rig, { { 413, -6.0f }, { 1, 0.25f }, { 414, 100.0f } }), "1 LEVEL + 2 MORE") << "the first by index";
    EXPECT_EQ (gesture (rig, { { 8, 3.0f }, { 414, 90.0f } }), "1 TUNE + 1 MORE");
}

// Values at the press are compared with values at the release. LEVEL goes from 75% to 50% and back
// to 75%, which leaves no difference to name, so the label falls back to a general word.
TEST (Gestures, aGestureThatMovedNothingInTheTableIsAChange)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.mouseDown (pressOn (e.saveKey));
    turn (rig, 1, 0.5f);
    turn (rig, 1, 0.75f); // and back
    e.mouseUp (pressOn (e.saveKey));
    EXPECT_EQ (lastLabel (rig), "CHANGE");
}

TEST (Gestures, aTransactionNamedByItsOwnControlIsLeftAlone)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.mouseDown (pressOn (e.saveKey));
    turn (rig, 1, 0.5f);
    // Writes the pending change into the history at once, so that a transaction exists to carry
    // the name set next.
    rig.processor->parameters.syncToTree();
    rig.processor->undoManager.setCurrentTransactionName (HistoryPanel::name ("ITS OWN"));
    e.mouseUp (pressOn (e.saveKey));
    EXPECT_EQ (lastLabel (rig), "ITS OWN");

    // Naming a second time must have no effect, neither on the name nor on the number of recorded
    // actions.
    const auto before = rig.processor->undoManager.getNumActionsInCurrentTransaction();
    e.nameGesture();
    EXPECT_EQ (lastLabel (rig), "ITS OWN");
    EXPECT_EQ (rig.processor->undoManager.getNumActionsInCurrentTransaction(), before);
}

TEST (Gestures, aPressThatRecordedNothingNamesNothing)
{
    EditorRig rig;
    auto& undo = rig.processor->undoManager;
    // Leaves a named transaction behind, which the empty press below must not rename.
    gesture (rig, { { 1, 0.5f } });
    const auto named = undo.getCurrentTransactionName();
    auto& e = *rig.editor;
    e.mouseDown (pressOn (e.saveKey));
    e.mouseUp (pressOn (e.saveKey));
    EXPECT_EQ (undo.getCurrentTransactionName(), named) << "the empty new transaction stays pending, the last one keeps its name";
}

TEST (Gestures, controlsThatNameTheirOwnStepsOpenNoTransaction)
{
    EditorRig rig;
    auto& e = *rig.editor;
    std::vector<juce::Component*> own { &e.boardView, &e.deskView, &e.sequenceGrid, e.trigKeys[3].get() };
    // This strip and the dock below are not held by the editor, so the answer has to come from the
    // component and what contains it.
    auto strip = std::make_unique<vorn::tembra::ui::VaivenDock> (*rig.processor);
    own.push_back (&strip->strip);
    std::vector<vorn::tembra::ui::RandomDock::Chip> chips { { "TIMBRE", {} } };
    vorn::tembra::ui::RandomDock dock (chips, {}, {}, {});
    own.push_back (dock.chipKeys[0].get());
    for (auto* c : own)
        EXPECT_TRUE (e.isOwnGesture (c)) << c->getName();
    EXPECT_FALSE (e.isOwnGesture (&dock)) << "the dock itself is not inside a dock";
    EXPECT_FALSE (e.isOwnGesture (&e.saveKey));
    EXPECT_FALSE (e.isOwnGesture (e.lineFaders[0].get()));
    for (juce::Component* c : { (juce::Component*) &strip->vaivenKey, (juce::Component*) &strip->routeBox, (juce::Component*) strip.get() })
        EXPECT_FALSE (e.isOwnGesture (c)) << "the VAIVÉN dock's keys and boxes are ordinary controls";

    auto* encoder = e.encoders[2].get();
    EXPECT_FALSE (e.isOwnGesture (encoder)) << "a sound page without a held step";
    e.heldStepIndex = 4;
    EXPECT_TRUE (e.isOwnGesture (encoder));
    // The step is let go first, so that the page alone decides the next answer.
    e.heldStepIndex = -1;
    e.deskPage = 0;
    EXPECT_TRUE (e.isOwnGesture (encoder)) << "the TRIG page";

    const auto count = e.gestureCount;
    e.mouseDown (pressOn (*e.trigKeys[0]));
    EXPECT_EQ (e.gestureCount, count);
}

TEST (Gestures, theOldValueIsTheOneBeforeThePressMovedTheFader)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& fader = *e.lineFaders[0];
    fader.setBounds (0, 0, 16, 330);
    // Its value bubble would be a window of its own, which this test has no use for.
    fader.setPopupDisplayEnabled (false, false, nullptr);
    const auto press = pressOn (fader);
    // This state is shared by the whole process, so it is cleared again before the release.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::leftButtonModifier;

    // JUCE hands the press to the fader first: its value jumps to the click, then the editor's
    // listener hears of it.
    fader.mouseDown (press);
    EXPECT_NE (rig.plain (1), 0.75f) << "the click moved the fader";
    e.mouseDown (press);
    // Where the click lands depends on the fader's geometry, so the expected text is read from the
    // parameter itself.
    const auto moved = rig.processor->params[1]->getText (rig.processor->params[1]->getValue(), 24);
    juce::ModifierKeys::currentModifiers = {};
    fader.mouseUp (press);
    e.mouseUp (press);

    EXPECT_EQ (lastLabel (rig), "1 LEVEL  75% > " + moved);
    EXPECT_EQ (e.gestureStart[1], 0.75f);
}

TEST (Gestures, aQuickGestureIsNamedAtItsReleaseThoughTheTreeHadNotWrittenIt)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor->params[413];

    e.mouseDown (pressOn (e.saveKey));
    // A change inside an open gesture that the tree writes only on its timer.
    p.beginChangeGesture();
    p.setValueNotifyingHost (p.convertTo0to1 (-9.0f));
    // Shows that the change is still waiting. The test runs no message loop, so the timer cannot
    // write it before the label is read.
    EXPECT_EQ (rig.processor->undoManager.getNumActionsInCurrentTransaction(), 0);
    e.mouseUp (pressOn (e.saveKey));
    p.endChangeGesture();

    EXPECT_EQ (lastLabel (rig), "OUTPUT  -3.0 dB > -9.0 dB");
}

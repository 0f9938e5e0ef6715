/*
 * Checks that the sequence view's callbacks reach the processor through the editor, with no window
 * on the desktop. Mouse events are built by hand and given straight to the view, or a callback is
 * called directly, and the tests then read the held pattern and the undo history. Continuous edits
 * go through a stroke: it is begun, edits are made inside it, and its end records one labelled
 * undo step, or none if nothing changed in the end.
 */
#include "BoardTesting.h"

#include "model/ParamTable.h"

using vorn::test::EditorRig;
using vorn::test::lastLabel;
using vorn::test::undoSteps;

namespace
{
    juce::Point<float> stepPoint (int line, int step, float h = 20.0f)
    {
        return { (float) (124 + 14 * step + 6), (float) (104 + 44 * line + 38) - h };
    }

    // The press position is set to p as well, and the event says it was not dragged. The drag
    // distance JUCE works out from such an event is therefore zero, and the view has to know from
    // its own calls that a drag is going on.
    juce::MouseEvent event (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false };
    }

    // A left-button drag on the sequence view through these points, the first the press.
    void drag (VornTembraEditor& e, std::vector<juce::Point<float>> const& points, juce::ModifierKeys mods = {})
    {
        // There must be at least one point, as the first and the last are read without a check. A
        // single point gives a press and a release with no move between them, which is a click.
        auto& v = e.sequenceGrid;
        const auto down = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        v.mouseDown (event (v, points.front(), down));
        for (size_t i = 1; i < points.size(); ++i)
            v.mouseDrag (event (v, points[i], down));
        v.mouseUp (event (v, points.back(), mods));
    }

    // Gives the step itself, so a test can write to it without going through undo. Line and step
    // count from 0, while the undo labels count from 1.
    vorn::tembra::Step& liveStep (EditorRig& rig, int line, int step) { return rig.processor->held.pattern.lines[(size_t) line].steps[(size_t) step]; }
}

TEST (SequenceWiring, everyRequiredMemberIsFilled)
{
    EditorRig rig;
    const auto& v = rig.editor->sequenceGrid;
    // An empty callback counts as false here, so a single one left unset fails the check. A new
    // callback the view depends on belongs in this list.
    EXPECT_TRUE (v.getPattern && v.getView && v.getLine && v.getHeldStep && v.getStepPage && v.getCurrentPattern && v.getNextPattern
                 && v.patternHasSteps && v.getValue && v.getChangeText && v.onSelectLine && v.onMuteLine && v.onStepClick && v.onStepMenu
                 && v.onRowMenu && v.onSelectPage && v.onChoosePattern && v.onPatternMenu && v.onChangeMenu && v.onBeginStroke
                 && v.onPaintTrig && v.onEditStep && v.onSetLength && v.onEndStroke && v.onHint);
    EXPECT_FALSE (v.onFollow) << "the editor leaves FOLLOW's callback empty";
    EXPECT_TRUE (v.follow);
}

TEST (SequenceWiring, eachDragIsOneNamedUndoStepAndAPlainClickIsAClick)
{
    EditorRig rig;
    auto& e = *rig.editor;
    int steps = undoSteps (rig);

    // The pointer jumps from step 3 to step 6, as a fast drag does; steps 4 and 5 must be painted
    // too.
    drag (e, { stepPoint (0, 2), stepPoint (0, 3), stepPoint (0, 6) });
    EXPECT_EQ (undoSteps (rig), ++steps);
    EXPECT_EQ (lastLabel (rig), "LINE 1  PAINT");
    for (int s = 2; s <= 6; ++s)
        EXPECT_TRUE (liveStep (rig, 0, s).trig) << s;

    drag (e, { stepPoint (0, 9) });
    EXPECT_EQ (undoSteps (rig), ++steps) << "the click rules' own step";
    EXPECT_TRUE (lastLabel (rig).startsWith ("LINE 1 STEP 10  TRIG")) << lastLabel (rig);
    EXPECT_TRUE (liveStep (rig, 0, 9).trig);

    // The same kind of drag now sets a value. Only steps 2 and 6 get a point, yet step 4 between
    // them must take the velocity for that height.
    e.sequenceGrid.lane = vorn::tembra::ui::sequence::velLane;
    drag (e, { stepPoint (0, 2, 9), stepPoint (0, 6, 9) });
    EXPECT_EQ (undoSteps (rig), ++steps);
    EXPECT_EQ (lastLabel (rig), "LINE 1  VELOCITY");
    EXPECT_NEAR (liveStep (rig, 0, 4).velocity, 0.25f, 1.0e-5f);

    // The loop of 16 steps ends at x = 124 + 14 * 16 = 348, and the press at 346 still takes hold
    // of its end. The drag stops at 460, and (460 - 124) / 14 gives the new length of 24.
    drag (e, { { 124 + 14 * 16 - 2.0f, 115 }, { 124 + 14 * 24, 115 } });
    EXPECT_EQ (undoSteps (rig), ++steps);
    EXPECT_EQ (lastLabel (rig), "LINE 1 LENGTH");
    EXPECT_EQ (rig.processor->held.pattern.lines[0].length, 24);

    rig.processor->undoManager.undo();
    EXPECT_EQ (rig.processor->held.pattern.lines[0].length, 16) << "the whole drag goes back at once";
    EXPECT_FALSE (rig.processor->strokeSnapshot.has_value());
}

TEST (SequenceWiring, aStrokeThatRestoresEverythingRecordsNothing)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const int steps = undoSteps (rig);
    // The end of the loop goes from 16 to 20 and back to 16. The length did change on the way, but
    // the stroke ends as it began, so it must close without an undo step.
    drag (e, { { 124 + 14 * 16, 115 }, { 124 + 14 * 20, 115 }, { 124 + 14 * 16, 115 } });
    EXPECT_EQ (undoSteps (rig), steps);
    EXPECT_FALSE (rig.processor->strokeSnapshot.has_value());
}

TEST (SequenceWiring, strokeEditsActOnlyInsideAStrokeAndWithinRange)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& v = e.sequenceGrid;
    auto& p = *rig.processor;

    // A length of 0 would become 1 inside a stroke, so finding 16 below shows that the call was
    // ignored and not just limited.
    v.onSetLength (3, 0);
    v.onPaintTrig (3, 1, true);
    EXPECT_EQ (p.held.pattern.lines[3].length, 16) << "no stroke open";
    EXPECT_FALSE (liveStep (rig, 3, 1).trig);

    v.onBeginStroke();
    v.onSetLength (3, 0);
    EXPECT_EQ (p.held.pattern.lines[3].length, 1);
    v.onSetLength (3, 100);
    EXPECT_EQ (p.held.pattern.lines[3].length, 64);
    v.onSetLength (8, 10);
    v.onPaintTrig (3, 64, true);

    liveStep (rig, 3, 1).trig = true;
    liveStep (rig, 3, 1).velocity = 0.3f;
    // The template for new trigs differs from the step that already has one, so the checks can
    // tell which of the two a painted step took its values from.
    e.newTrigStep.velocity = 0.9f;
    e.newTrigStep.note = 55;
    // Painting a trig over a lock trig turns the step into a plain trig: the lock trig goes and
    // the template's values come in.
    liveStep (rig, 3, 2).lockTrig = true;
    v.onPaintTrig (3, 1, true);
    v.onPaintTrig (3, 2, true);
    EXPECT_FLOAT_EQ (liveStep (rig, 3, 1).velocity, 0.3f) << "a trig already there stays as it is";
    EXPECT_TRUE (liveStep (rig, 3, 2).trig);
    EXPECT_FALSE (liveStep (rig, 3, 2).lockTrig);
    EXPECT_FLOAT_EQ (liveStep (rig, 3, 2).velocity, 0.9f);
    EXPECT_EQ (liveStep (rig, 3, 2).note, 55);

    // Both flags are set by hand, so that painting off can be seen to clear just one of them.
    liveStep (rig, 3, 5).trig = true;
    liveStep (rig, 3, 5).lockTrig = true;
    v.onPaintTrig (3, 5, false);
    EXPECT_FALSE (liveStep (rig, 3, 5).trig);
    EXPECT_TRUE (liveStep (rig, 3, 5).lockTrig) << "painting off leaves the lock trig";
    v.onEndStroke ("LINE 4  PAINT");
    EXPECT_EQ (lastLabel (rig), "LINE 4  PAINT");
}

TEST (SequenceWiring, aCtrlClickTogglesTheAccent)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& v = e.sequenceGrid;
    e.newTrigStep.note = 52;
    e.newTrigStep.length = 2.0f;
    // The step has no trig but carries a lock, so the accent has to fill in the note and the
    // length without replacing the whole step.
    liveStep (rig, 0, 3).lockCount = 1;
    liveStep (rig, 0, 3).locks[0] = { 8, 0.5f };

    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
    v.mouseDown (event (v, stepPoint (0, 3), ctrl));
    // The release comes without ctrl, as when the key is let go first; the modifiers of the press
    // decide that this is an accent.
    v.mouseUp (event (v, stepPoint (0, 3), {}));
    EXPECT_TRUE (liveStep (rig, 0, 3).trig);
    EXPECT_FLOAT_EQ (liveStep (rig, 0, 3).velocity, 1.0f);
    EXPECT_EQ (liveStep (rig, 0, 3).note, 52) << "an empty step takes the template's note and length";
    EXPECT_FLOAT_EQ (liveStep (rig, 0, 3).length, 2.0f);
    EXPECT_EQ (liveStep (rig, 0, 3).lockCount, 1) << "its locks stay";
    EXPECT_EQ (lastLabel (rig), "LINE 1 STEP 4  ACCENT");

    v.onStepClick (0, 3, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_FLOAT_EQ (liveStep (rig, 0, 3).velocity, 0.8f);
    EXPECT_EQ (lastLabel (rig), "LINE 1 STEP 4  ACCENT OFF");

    // A velocity of 0.9 is loud but not an accent, so the click raises it to 1 instead of dropping
    // it to 0.8.
    liveStep (rig, 0, 4).trig = true;
    liveStep (rig, 0, 4).velocity = 0.9f;
    v.onStepClick (0, 4, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_FLOAT_EQ (liveStep (rig, 0, 4).velocity, 1.0f) << "shift does not matter with ctrl";
    EXPECT_EQ (lastLabel (rig), "LINE 1 STEP 5  ACCENT");
}

TEST (SequenceWiring, patternHasStepsReadsTheLiveOrTheStoredSlot)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor;
    EXPECT_FALSE (e.patternHasSteps (0));
    // A lock trig alone counts as a step, and so does one past the loop's end, because the
    // question is what the pattern holds and not what it plays.
    p.held.pattern.lines[2].steps[63].lockTrig = true; // beyond a 16-step loop
    EXPECT_TRUE (e.patternHasSteps (0)) << "the live pattern of the current slot";
    // The current slot lives in held, so emptying its stored copy must not change the answer.
    p.patternBank[0] = {};
    EXPECT_TRUE (e.patternHasSteps (0)) << "not the stale stored copy";

    p.patternBank[40].lines[7].steps[0].trig = true;
    EXPECT_TRUE (e.patternHasSteps (40));
    EXPECT_FALSE (e.patternHasSteps (41));
    // Slot 500 is answered from slot 127, the last one, so a single trig there is enough to make
    // it true.
    p.patternBank[127].lines[0].steps[1].trig = true;
    EXPECT_TRUE (e.patternHasSteps (500)) << "a slot outside the bank is clamped";
}

TEST (SequenceWiring, theChangeTextAndChoosingAPattern)
{
    EditorRig rig;
    auto& e = *rig.editor;
    EXPECT_EQ (e.getChangeText(), "CHANGE " + vorn::tembra::getParamSpec (vorn::tembra::kPatChange).choices[(int) rig.plain (vorn::tembra::kPatChange)]);
    rig.setPlain (vorn::tembra::kPatChange, 4.0f);
    EXPECT_EQ (e.getChangeText(), "CHANGE AT ONCE");

    // A held step belongs to the pattern on show, so choosing another pattern has to let go of it.
    e.heldStepIndex = 5;
    e.sequenceGrid.onChoosePattern (17);
    EXPECT_EQ (rig.processor->held.currentPattern, 17) << "stopped: the switch is made at once";
    EXPECT_EQ (e.heldStepIndex, -1);
    EXPECT_EQ (e.sequenceGrid.getNextPattern(), -1);
}

TEST (SequenceWiring, anEncoderStrokeStillOpenIsItsOwnStepBeforeAClickOrARowChoice)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor;
    const int steps = undoSteps (rig);

    // Stands for a knob turn whose stroke has not ended yet. The click must first close it under
    // its own label and then record the accent, which makes two steps; otherwise one undo would
    // take back both edits.
    p.beginStroke ("LINE 1 STEP 2  TUNE");
    liveStep (rig, 0, 1).micro = 0.25f;
    e.accentClick (0, 5);
    EXPECT_EQ (undoSteps (rig), steps + 2);
    EXPECT_EQ (lastLabel (rig), "LINE 1 STEP 6  ACCENT");
    p.undoManager.undo();
    EXPECT_TRUE (liveStep (rig, 0, 1).micro == 0.25f) << "the accent's undo leaves the encoder's edit";

    p.beginStroke ("LINE 1 STEP 3  TUNE");
    liveStep (rig, 0, 2).micro = 0.25f;
    // A choice from the row menu follows the same rule. Undoing the shift must leave the encoder's
    // step as the latest one in the history.
    e.rowChosen (0, 6);
    EXPECT_EQ (lastLabel (rig), "LINE 1 SHIFTED RIGHT");
    p.undoManager.undo();
    EXPECT_EQ (lastLabel (rig), "LINE 1 STEP 3  TUNE");
}

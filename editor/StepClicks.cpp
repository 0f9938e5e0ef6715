/*
 * Turns clicks on steps and lines into edits of the pattern and into the editor's selection. A
 * click is sorted by its modifiers: hold first, then lock trig, then plain trig. heldStepIndex is
 * the shared state, with -1 for no held step, and bindDesk follows each change of it so the desk's
 * controls match. A pending encoder stroke is closed before the hold or the line changes, or it
 * would run on into the next target.
 */
#include "desk/StepWord.h"
#include "editor/VornTembraEditor.h"

namespace
{
    constexpr int lastLine = VornTembraProcessor::numLines - 1;
    constexpr int lastStep = vorn::tembra::kStepsPerLine - 1;
    constexpr int patternsPerBank = 16;

    // Middle C (note 60) is C3.
    constexpr int middleCOctave = 3;
}

void VornTembraEditor::stepClicked (int line, int step, juce::ModifierKeys const& modifiers)
{
    // An encoder stroke on the held step is its own undo step, before the click's.
    closeDeskStroke();
    // Alt wins over shift, and hold mode makes a plain click act like alt. Clicking the step
    // already held passes -1 and lets it go.
    if (modifiers.isAltDown() || holdMode)
    {
        holdStep (step == heldStepIndex ? -1 : step);
        return;
    }

    if (modifiers.isShiftDown())
    {
        processorRef.toggleLockTrig (line, step);
        return;
    }

    // The indices are clamped for this read, so it cannot run past the pattern's arrays.
    const auto& shown = processorRef.held.pattern.lines[(size_t) juce::jlimit (0, lastLine, line)].steps[(size_t) juce::jlimit (0, lastStep, step)];
    if (shown.trig)
    {
        processorRef.toggleTrig (line, step);
        // Removing the trig of the held step also releases the hold. The desk is bound again so
        // that its encoders leave the step.
        if (step == heldStepIndex)
        {
            heldStepIndex = -1;
            bindDesk();
        }
    }
    else
    {
        // The new trig's values are copied here and captured by value, so the edit does not depend
        // on newTrigStep staying the same.
        const auto from = newTrigStep;
        // With middle C as octave 3, note 60 makes the undo name "TRIG C3" and note 61 "TRIG C#3".
        const auto word = "TRIG " + juce::MidiMessage::getMidiNoteName (from.note, true, true, middleCOctave);
        processorRef.changeStep (line, step, word, [from] (vorn::tembra::Step& s)
                                 {
                                     s.trig = true;
                                     // A step is one or the other: setting the trig clears a lock
                                     // trig left there.
                                     s.lockTrig = false;
                                     s.note = from.note;
                                     s.velocity = from.velocity;
                                     s.length = from.length;
                                     s.micro = from.micro;
                                     s.retrigCount = from.retrigCount;
                                     s.retrigRate = from.retrigRate;
                                     s.condition = from.condition;
                                     s.probability = from.probability; });
    }
    boardView.repaint();
}

// Any negative step releases the hold silently; the notice appears only for a real step.
void VornTembraEditor::holdStep (int step)
{
    closeDeskStroke();
    heldStepIndex = step;
    bindDesk();
    boardView.repaint();
    if (step >= 0)
        say ("HOLD  |  LINE " + juce::String (processorRef.held.selectedLine + 1) + " " + vorn::tembra::stepWord (step)
             + "  |  TURN AN ENCODER: A LOCK  |  CLICK A CORD: A CABLE LOCK  |  ESC LETS GO");
}

void VornTembraEditor::selectLine (int line)
{
    auto& held = processorRef.held;
    // Both must match to skip the work. If the line is selected but not the one shown, the desk
    // still gets bound.
    if (line == held.selectedLine && line == shownLine)
        return;

    closeDeskStroke();
    line = juce::jlimit (0, lastLine, line);
    held.selectedLine = line;
    // The processor's active line is stored along with the held state, so the two agree.
    processorRef.activeLine().store (line);
    // A hold belongs to the line it was made on, so it ends here.
    heldStepIndex = -1;
    bindDesk();
    boardView.repaint();
}

void VornTembraEditor::showSequence (bool show)
{
    sequenceShown = show;
    boardView.setVisible (! show);
    sequenceGrid.setVisible (show);
    // The tabs are set without notification; otherwise their click handling could call back into
    // this switch.
    boardTab.setToggleState (! show, juce::dontSendNotification);
    sequenceTab.setToggleState (show, juce::dontSendNotification);
    // Opening the grid turns it to the bank of the current pattern: pattern 35 lies in bank 35 /
    // 16 = 2, counted from zero.
    if (show)
        sequenceGrid.bankShown = processorRef.held.currentPattern / patternsPerBank;

    // Without a settings store the view still switches, it is just not remembered.
    if (settings != nullptr)
    {
        settings->setValue ("sequenceView", show);
        settings->saveIfNeeded();
    }
}

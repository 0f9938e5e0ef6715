/*
 * Opens a step's pop-up menu and its condition menu, and carries out what is chosen. Each show
 * method builds its menu from the processor's current pattern and returns at once; the answer
 * comes later through a callback made by the matching result method, which hands it to a chosen
 * method if the editor still exists. Choices become processor edits, a change of the held step or,
 * for the condition entry, a second menu.
 */
#include "desk/StepMenus.h"
#include "editor/VornTembraEditor.h"

namespace
{
    namespace id = vorn::tembra::ui::stepMenuId;

    vorn::tembra::Step const& readStep (VornTembraProcessor const& processor, int line, int step)
    {
        return processor.held.pattern.lines[(size_t) juce::jlimit (0, VornTembraProcessor::numLines - 1, line)]
            .steps[(size_t) juce::jlimit (0, vorn::tembra::kStepsPerLine - 1, step)];
    }
}

void VornTembraEditor::showStepMenu (int line, int step, juce::Point<int> where)
{
    // Copied by value because the pattern can change while the menu is open: stepChange later gets
    // the step and cords as they were at opening, beside the current cords.
    const auto copy = readStep (processorRef, line, step);
    const auto cords = processorRef.held.cords;
    const bool isHeld = line == processorRef.held.selectedLine && step == heldStepIndex;
    auto menu = vorn::tembra::ui::stepMenu (line, step, copy, isHeld, cords, deskReading().valueText);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&content).withTargetScreenArea ({ where.x, where.y, 1, 1 }),
                        stepMenuResult (line, step, copy, cords));
}

void VornTembraEditor::showConditionMenu (int line, int step, juce::Component* target)
{
    auto menu = vorn::tembra::ui::conditionMenu (line, step, readStep (processorRef, line, step));
    const auto options = target != nullptr ? juce::PopupMenu::Options().withTargetComponent (target)
                                           : juce::PopupMenu::Options().withTargetComponent (&content).withMousePosition();
    menu.showMenuAsync (options, conditionMenuResult (line, step));
}

std::function<void (int)> VornTembraEditor::stepMenuResult (int line, int step, vorn::tembra::Step const& copy,
                                                            vorn::tembra::Cords const& cordsAtOpening)
{
    juce::Component::SafePointer<VornTembraEditor> safe (this);
    // Captures copies, since the references passed in point at locals of showStepMenu that are
    // gone when the menu answers.
    return [safe, line, step, copy, cordsAtOpening] (int result)
    {
        if (auto* editor = safe.getComponent())
            editor->stepMenuChosen (line, step, copy, cordsAtOpening, result);
    };
}

std::function<void (int)> VornTembraEditor::conditionMenuResult (int line, int step)
{
    juce::Component::SafePointer<VornTembraEditor> safe (this);
    return [safe, line, step] (int result)
    {
        if (auto* editor = safe.getComponent())
            editor->conditionChosen (line, step, result);
    };
}

void VornTembraEditor::stepMenuChosen (int line, int step, vorn::tembra::Step const& copy, vorn::tembra::Cords const& cordsAtOpening,
                                       int result)
{
    // An encoder stroke still open is its own undo step, before the menu's.
    if (result > 0)
        closeDeskStroke();
    switch (result)
    {
        case id::trig: processorRef.toggleTrig (line, step); break;
        case id::lockTrig: processorRef.toggleLockTrig (line, step); break;
        case id::clearLocks: processorRef.clearLocks (line, step); break;
        // Edits nothing yet: the choice arrives later in conditionChosen.
        case id::condition: showConditionMenu (line, step, nullptr); break;
        case id::hold:
            // HOLD acts on the selected line: a menu of another line selects its line first.
            if (line != processorRef.held.selectedLine && line >= 0 && line < VornTembraProcessor::numLines)
                selectLine (line);
            // Tested again because selectLine is skipped for a line out of range. With step 5
            // held, choosing step 5 passes -1 and step 7 passes 7.
            if (line == processorRef.held.selectedLine && step >= 0 && step < vorn::tembra::kStepsPerLine)
                holdStep (step == heldStepIndex ? -1 : step);
            break;
        default:
            if (auto change = vorn::tembra::ui::stepChange (result, copy, cordsAtOpening, processorRef.held.cords); change.edit != nullptr)
                processorRef.changeStep (line, step, change.word, change.edit);
            break;
    }
    bindDesk();
    boardView.repaint();
}

void VornTembraEditor::conditionChosen (int line, int step, int result)
{
    // A result without an edit leaves even an open encoder stroke as it is.
    if (auto change = vorn::tembra::ui::conditionChange (result); change.edit != nullptr)
    {
        closeDeskStroke();
        processorRef.changeStep (line, step, change.word, change.edit);
        bindDesk();
    }
}

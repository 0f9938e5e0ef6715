/*
 * Connects the sequencer view to the editor and processor: the getters read live state at each
 * call, and the handlers turn clicks and drags into edits. A click on a step is a complete edit,
 * while a drag is a stroke: begin, any number of direct changes to held.pattern, each published at
 * once, then an end that carries the label. The stroke edits do nothing unless a snapshot is open,
 * so the begin call must come first. Clicks and painting both take a new trig's values from
 * newTrigStep.
 */
#include "editor/VornTembraEditor.h"
#include "model/ParamTable.h"

namespace
{
    constexpr int kLastLine = VornTembraProcessor::numLines - 1;
    constexpr int kLastStep = vorn::tembra::kStepsPerLine - 1;
    constexpr int kLineKind = 5; // togglePower's kind for a line's own on switch
    // An accent is written as 1.0 and recognised from 0.99 up, so 0.95 still counts as none.
    // Taking it off gives 0.8, not the velocity the step had before.
    constexpr float kAccentOn = 0.99f, kAccent = 1.0f, kNoAccent = 0.8f;

    bool isLine (int line) noexcept { return line >= 0 && line <= kLastLine; }
    bool isStep (int step) noexcept { return step >= 0 && step <= kLastStep; }
}

void VornTembraEditor::buildSequence()
{
    auto& v = sequenceGrid;
    // Capturing this reference by reference binds the lambdas to the processor itself, so they
    // stay valid after this method returns.
    auto& p = processorRef;
    // The explicit return type matters: without it the lambda would return a copy of the whole
    // pattern.
    v.getPattern = [&p]() -> vorn::tembra::Pattern const&
    { return p.held.pattern; };
    v.getView = [this] (vorn::tembra::View& into)
    { into = view; };
    v.getLine = [&p]
    { return (int) p.held.selectedLine; };
    v.getHeldStep = [this]
    { return (int) heldStepIndex; };
    v.getStepPage = [this]
    { return (int) stepPage; };
    v.getCurrentPattern = [&p]
    { return (int) p.held.currentPattern; };
    v.getNextPattern = [&p]
    { return p.queuedSlot(); };
    v.patternHasSteps = [this] (int slot)
    { return patternHasSteps (slot); };
    v.getValue = [&p] (int line, int k)
    { return p.rawValues[(size_t) (line * vorn::tembra::kParamsPerLine + k)]->load(); };
    v.getChangeText = [this]
    { return getChangeText(); };
    v.onSelectLine = [this] (int line)
    { selectLine (line); };
    v.onMuteLine = [this] (int line)
    { togglePower (line, kLineKind); };
    v.onStepClick = [this] (int line, int step, juce::ModifierKeys const& mods)
    {
        if (mods.isCommandDown())
            accentClick (line, step);
        else
            stepClicked (line, step, mods);
    };
    // This menu gets a screen position. The row, pattern and change menus get the view's own
    // point, because showOverView converts it; converting here as well would misplace them.
    v.onStepMenu = [this] (int line, int step, juce::Point<int> point)
    { showStepMenu (line, step, sequenceGrid.localPointToGlobal (point)); };
    v.onRowMenu = [this] (int line, juce::Point<int> point)
    { showRowMenu (line, point); };
    v.onSelectPage = [this] (int page)
    { stepPage = page; };
    v.onChoosePattern = [this] (int slot)
    { chooseSequencePattern (slot); };
    v.onPatternMenu = [this] (int slot, juce::Point<int> point)
    { showPatternMenu (slot, point); };
    v.onChangeMenu = [this] (juce::Point<int> point)
    { showChangeMenu (point); };
    v.onBeginStroke = [this]
    {
        // An encoder stroke still open is its own undo step, before the drag's.
        closeDeskStroke();
        processorRef.beginStroke();
    };
    v.onPaintTrig = [this] (int line, int step, bool on)
    { strokePaintTrig (line, step, on); };
    v.onEditStep = [this] (int line, int step, vorn::tembra::ui::SequenceView::StepEdit edit)
    { strokeEditStep (line, step, edit); };
    v.onSetLength = [this] (int line, int length)
    { strokeSetLength (line, length); };
    // The drag may have changed what the desk shows, so it is bound again once the stroke has
    // ended.
    v.onEndStroke = [this] (juce::String const& label)
    {
        processorRef.endStroke (label);
        bindDesk();
    };
    v.onHint = [this] (juce::String const& text)
    { setHint (text); };
}

// An empty step becomes an accented trig, a plain trig gains the accent and an accented one loses
// it. The case is decided before changeStep, because the undo label depends on it.
void VornTembraEditor::accentClick (int line, int step)
{
    // An encoder stroke still open is its own undo step, before the click's.
    closeDeskStroke();
    const auto& shown = processorRef.held.pattern.lines[(size_t) juce::jlimit (0, kLastLine, line)].steps[(size_t) juce::jlimit (0, kLastStep, step)];
    const bool hasTrig = shown.trig;
    const bool accented = hasTrig && shown.velocity >= kAccentOn;
    const auto from = newTrigStep;
    processorRef.changeStep (line, step, accented ? "ACCENT OFF" : "ACCENT", [hasTrig, accented, from] (vorn::tembra::Step& s)
                             {
        if (! hasTrig)
        {
            s.trig = true;
            s.lockTrig = false;
            // Velocity is not taken from newTrigStep here, since the accent sets it below.
            s.note = from.note;
            s.length = from.length;
        }
        s.velocity = accented ? kNoAccent : kAccent; });
}

void VornTembraEditor::strokeEditStep (int line, int step, std::function<void (vorn::tembra::Step&)> const& edit)
{
    auto& p = processorRef;
    if (! isStep (step) || ! isLine (line) || ! p.strokeSnapshot.has_value() || edit == nullptr)
        return;
    // Writes straight into the live pattern with no undo step of its own; the whole drag is
    // covered by the stroke's snapshot.
    edit (p.held.pattern.lines[(size_t) line].steps[(size_t) step]);
    p.publishPattern (p.held.pattern, p.held.currentPattern);
}

// Painting over an existing trig leaves its note, velocity and length alone. Painting off clears
// just the trig flag, and a new trig replaces a lock trig.
void VornTembraEditor::strokePaintTrig (int line, int step, bool on)
{
    const auto from = newTrigStep;
    strokeEditStep (line, step, [on, from] (vorn::tembra::Step& s)
                    {
        if (! on)
            s.trig = false;
        else if (! s.trig)
        {
            s.trig = true;
            s.lockTrig = false;
            s.note = from.note;
            s.velocity = from.velocity;
            s.length = from.length;
        } });
}

void VornTembraEditor::strokeSetLength (int line, int length)
{
    auto& p = processorRef;
    if (! isLine (line) || ! p.strokeSnapshot.has_value())
        return;
    // Dragging to 0 gives 1. Steps beyond the new length are not erased, so lengthening the line
    // brings them back.
    p.held.pattern.lines[(size_t) line].length = juce::jlimit (1, vorn::tembra::kStepsPerLine, length);
    p.publishPattern (p.held.pattern, p.held.currentPattern);
}

void VornTembraEditor::chooseSequencePattern (int slot)
{
    // An encoder stroke on the held step ends as its own undo step before the step is let go.
    closeDeskStroke();
    // The switch itself may come later, but the held step is let go now in either case.
    processorRef.choosePattern (slot);
    heldStepIndex = -1;
    bindDesk();
}

/*
 * Edits the steps and lines of the held pattern. Each edit checks its line, and its step where it
 * has one, then passes a history label and a lambda to heldStep, which supplies the Held to
 * change. Edits of a single step go through changeStep, which builds the label; the trig switches
 * first read the present step to decide which way to turn.
 */
#include "processor/VornTembraProcessor.h"

#include "model/MusicTables.h"

namespace
{
    using vorn::tembra::kStepsPerLine;

    constexpr int kMaxSpeed = 6;

    bool isLine (int line) noexcept { return line >= 0 && line < VornTembraProcessor::numLines; }
    bool isStep (int step) noexcept { return step >= 0 && step < kStepsPerLine; }

    juce::String lineLabel (int line) { return "LINE " + juce::String (line + 1); }

    // Trig and lock trig: turning one on turns the other off, so a step never has both; turning
    // one off leaves the other alone. The state is read from the step with line and step clamped.
    bool toggleSwitch (VornTembraProcessor& processor, int line, int step, bool vorn::tembra::Step::*flag,
                       bool vorn::tembra::Step::*other, const char* onWord, const char* offWord)
    {
        const auto& current = processor.held.pattern.lines[(size_t) juce::jlimit (0, VornTembraProcessor::numLines - 1, line)]
                                  .steps[(size_t) juce::jlimit (0, kStepsPerLine - 1, step)];
        const bool on = ! (current.*flag);

        // The new state is fixed before the edit, so the label and the stored flag agree.
        return processor.changeStep (line, step, on ? onWord : offWord, [on, flag, other] (vorn::tembra::Step& s)
                                     {
            s.*flag = on;
            if (on)
                s.*other = false; });
    }
}

bool VornTembraProcessor::changeStep (int line, int step, juce::String const& what,
                                      std::function<void (vorn::tembra::Step&)> edit)
{
    // An empty function is refused as well, since calling one would throw.
    if (! isLine (line) || ! isStep (step) || edit == nullptr)
        return false;

    const auto label = lineLabel (line) + " STEP " + juce::String (step + 1) + "  " + what;
    return heldStep (label, [line, step, &edit] (Held& h)
                     { edit (h.pattern.lines[(size_t) line].steps[(size_t) step]); });
}

bool VornTembraProcessor::toggleTrig (int line, int step)
{
    return toggleSwitch (*this, line, step, &vorn::tembra::Step::trig, &vorn::tembra::Step::lockTrig, "TRIG", "OFF");
}

bool VornTembraProcessor::toggleLockTrig (int line, int step)
{
    return toggleSwitch (*this, line, step, &vorn::tembra::Step::lockTrig, &vorn::tembra::Step::trig, "LOCK TRIG", "LOCK TRIG OFF");
}

bool VornTembraProcessor::clearLocks (int line, int step)
{
    return changeStep (line, step, "LOCKS CLEARED", [] (vorn::tembra::Step& s)
                       {
        // The slots past a count stay at their empty value.
        s.lockCount = 0;
        // Emptied along with the count, so that no old lock lingers in an unused slot.
        s.locks.fill ({});
        s.cableLockCount = 0;
        s.cableLocks.fill ({}); });
}

bool VornTembraProcessor::setLineLength (int line, int length)
{
    if (! isLine (line))
        return false;

    return heldStep (lineLabel (line) + " LENGTH " + juce::String (length), [line, length] (Held& h)
                     { h.pattern.lines[(size_t) line].length = juce::jlimit (1, kStepsPerLine, length); });
}

bool VornTembraProcessor::setLineSpeed (int line, int speed)
{
    if (! isLine (line))
        return false;

    // Clamped before the name is looked up, so the label names the speed that is stored: 9 becomes
    // 6, and the table needs a name for each index from 0 to 6.
    const int index = juce::jlimit (0, kMaxSpeed, speed);
    return heldStep (lineLabel (line) + " SPEED " + vorn::tembra::kSpeedNames[index], [line, index] (Held& h)
                     { h.pattern.lines[(size_t) line].speed = index; });
}

bool VornTembraProcessor::clearLine (int line)
{
    if (! isLine (line))
        return false;

    // Every step goes back to its default; the line's length and speed stay.
    return heldStep (lineLabel (line) + " CLEARED", [line] (Held& h)
                     { h.pattern.lines[(size_t) line].steps.fill (vorn::tembra::Step()); });
}

bool VornTembraProcessor::pasteSteps (int line, int start, std::vector<vorn::tembra::Step> const& steps,
                                      juce::String const& label)
{
    if (! isLine (line) || ! isStep (start))
        return false;

    return heldStep (label, [line, start, &steps] (Held& h)
                     {
        auto& target = h.pattern.lines[(size_t) line].steps;
        // Steps that would pass the end of the line are dropped, not wrapped: five steps pasted at
        // kStepsPerLine - 2 write the last two places only. The line's length is left as it is.
        for (size_t i = 0; i < steps.size() && start + (int) i < kStepsPerLine; ++i)
            target[(size_t) start + i] = steps[i]; });
}

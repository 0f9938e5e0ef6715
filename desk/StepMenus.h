#pragma once

#include "model/Pattern.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vorn::tembra::ui
{
    // The results of the step menu: five items of their own, and ranges whose id is the base plus
    // the value's code (NOTE 1000 + note, LENGTH 2000 + 4 x steps, RETRIG 3000 + count, RETRIG
    // RATE 3100 + rate, CHANCE 4000 + percent, MICRO 5000 + 12 + 24ths, VELOCITY 6000 + percent,
    // REMOVE lock 7000 + i, REMOVE cable lock 8000 + j). The condition menu's are 100 + condition.
    namespace stepMenuId
    {
        inline constexpr int trig = 1, lockTrig = 2, hold = 3, slide = 4, clearLocks = 5, condition = 7;
        inline constexpr int note = 1000, length = 2000, retrig = 3000, retrigRate = 3100, chance = 4000,
                             micro = 5000, velocity = 6000, removeLock = 7000, removeCableLock = 8000;
        inline constexpr int conditionBase = 100;
    }

    // The text a parameter index shows for a plain value, at most maxChars characters.
    using ValueText = std::function<juce::String (int index, float plain, int maxChars)>;

    // The step menu of step `step` of line `line`, built from a copy of that step, the cords it
    // was opened with and whether that step is the one the desk holds.
    juce::PopupMenu stepMenu (int line, int step, Step const& copy, bool isHeld, Cords const& cords, ValueText const& valueText);

    // The trig-condition menu of a step: the conditions that are no A:B, NONE, then A:B last.
    juce::PopupMenu conditionMenu (int line, int step, Step const& s);

    // A change of one step: the word of its undo label and the edit of the live step. No edit
    // when the result changes no step by itself (a dismissal, the toggles, HOLD, the condition
    // menu) or names nothing.
    struct StepChange
    {
        juce::String word;
        std::function<void (Step&)> edit;
    };

    // What a step-menu result in the ranges does. The REMOVE items name what the menu showed: the
    // lock of the copy's control, the cable lock on the cord the copy's lock named among the cords
    // at opening, found among the live cords (none when that cord is gone).
    StepChange stepChange (int result, Step const& copy, Cords const& cordsAtOpening, Cords const& liveCords);

    // What a condition-menu result does; no edit for a dismissal or an id no condition has.
    StepChange conditionChange (int result);
}

#pragma once

#include "engine/View.h"
#include "model/Pattern.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <utility>

namespace vorn::tembra::ui
{
    // What the desk's screen reads at one paint: the desk's state, the live pattern and cords, the
    // running engine's view and the parameters' current values. The screen's texts and picture are
    // pure functions of it.
    struct DeskReading
    {
        using ValueOf = std::function<float (int index)>;
        using TextOf = std::function<juce::String (int index, float plain, int maxChars)>;

        DeskReading (Pattern const& p, Cords const& c, View const& v, ValueOf valueOf, TextOf textOf)
            : pattern (p), cords (c), view (v), value (std::move (valueOf)), valueText (std::move (textOf))
        {
        }

        Pattern const& pattern;
        Cords const& cords;
        View const& view;
        // The current plain value of a control index 0..439.
        ValueOf value;
        // The text parameter index shows for a plain value, at most maxChars characters.
        TextOf valueText;

        int page = 0;      // 0 TRIG .. 7 FX
        int section = 0;   // module slot 0..5, or an FX section 256..260
        int heldStep = -1; // the held step of the selected line, -1 none
        bool holdLit = false;
        Step newTrig;
        std::array<int, 8> encoderParam { -1, -1, -1, -1, -1, -1, -1, -1 };
        int line = 0; // the selected line
        juce::String presetName;
        bool standalone = false;

        // The selected line clamped into 0..7.
        int shownLine() const noexcept { return juce::jlimit (0, kNumPatternLines - 1, line); }
        // The held step, or null when none is held.
        Step const* held() const noexcept
        {
            return heldStep >= 0 ? &pattern.lines[(size_t) shownLine()].steps[(size_t) juce::jmin (heldStep, kStepsPerLine - 1)] : nullptr;
        }
    };
}

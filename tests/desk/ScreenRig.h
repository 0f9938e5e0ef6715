/*
 * Keeps the desk state in public fields that a test sets before it calls reading(), which gathers
 * them into a DeskReading. The two callbacks in that reading lead back into the rig, one to look
 * up values and one to format them through param(), so the rig must outlive the reading.
 */
#pragma once

#include "desk/DeskReading.h"
#include "model/ParamTable.h"
#include "processor/ParameterLayout.h"

#include <array>
#include <map>
#include <memory>

namespace vorn::test
{
    // The state the desk's screen reads, with the table's defaults as the current values and the
    // instrument's own parameters giving the value texts.
    struct ScreenRig
    {
        ScreenRig()
        {
            for (int i = 0; i < vorn::tembra::kNumParams; ++i)
                values[(size_t) i] = vorn::tembra::getParamSpec (i).defaultValue;
            // -1 marks a line that is not playing.
            for (auto& s : view.step)
                s = -1;
        }

        // Builds the parameter on first use and keeps it. The map owns it, so the reference stays
        // good while the rig lives.
        juce::RangedAudioParameter& param (int index)
        {
            auto& p = params[index];
            if (p == nullptr)
                p = vorn::tembra::makeTableParameter (index);
            return *p;
        }

        vorn::tembra::ui::DeskReading reading()
        {
            vorn::tembra::ui::DeskReading r (
                pattern, cords, view, [this] (int i)
                { return values[(size_t) i]; },
                [this] (int i, float v, int n)
                { return param (i).getText (param (i).convertTo0to1 (v), n); });
            r.page = page;
            r.section = section;
            r.heldStep = heldStep;
            r.holdLit = holdLit;
            r.newTrig = newTrig;
            r.encoderParam = encoderParam;
            r.line = line;
            r.presetName = presetName;
            r.standalone = standalone;
            return r;
        }

        // Uses the line set at the time of the call, so line comes first.
        vorn::tembra::Step& step (int s) { return pattern.lines[(size_t) line].steps[(size_t) s]; }

        vorn::tembra::Pattern pattern;
        vorn::tembra::Cords cords;
        vorn::tembra::View view;
        // Plain values, which the text callback normalises before getText.
        std::array<float, vorn::tembra::kNumParams> values {};
        std::map<int, std::unique_ptr<juce::RangedAudioParameter>> params;
        int page = 0, section = 0, heldStep = -1, line = 0;
        bool holdLit = false, standalone = false;
        vorn::tembra::Step newTrig;
        std::array<int, 8> encoderParam { -1, -1, -1, -1, -1, -1, -1, -1 };
        juce::String presetName { "INIT" };
    };
}

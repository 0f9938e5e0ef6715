/*
 * Builds pad setups from indices into the parameter table, storing the ids found there in either
 * the axis or the corner texts and leaving the other set empty. The factory list is put together
 * by these two builders on first use and then shared by reference.
 */
#include "pad/PadTemplates.h"

#include "model/ParamTable.h"

namespace vorn::pad
{
    Template axesTemplate (const juce::String& name, int a, int b, int c, int d)
    {
        Template result;
        result.name = name;
        result.corners = false;
        const int indices[kNumSlots] { a, b, c, d };
        for (int i = 0; i < kNumSlots; ++i)
            result.t[(size_t) i] = vorn::tembra::getParamSpec (indices[i]).id;
        return result;
    }

    Template cornersTemplate (const juce::String& name, CornerSlot w, CornerSlot x, CornerSlot y, CornerSlot z)
    {
        Template result;
        result.name = name;
        result.corners = true;
        const CornerSlot slots[kNumSlots] { w, x, y, z };
        for (int i = 0; i < kNumSlots; ++i)
        {
            result.c[(size_t) i] = vorn::tembra::getParamSpec (slots[i].index).id;
            result.d[(size_t) i] = slots[i].down;
        }
        return result;
    }

    const std::vector<Template>& padTemplates()
    {
        static const std::vector<Template> templates {
            axesTemplate ("THE MOUTHPIECE", 17, 18, 19, 22),
            axesTemplate ("THE RING", 10, 11, 12, 13),
            axesTemplate ("HANG UP", 26, 29, 27, 28),
            axesTemplate ("THE CALL", 35, 36, 37, 38),
            axesTemplate ("HOLD MUSIC", 43, 49, 48, 46),
            axesTemplate ("LONG DISTANCE", 406, 407, 411, 410),
            axesTemplate ("SENDS", 3, 4, 53, 54),
            cornersTemplate ("FOUR LINES DOWN", { 1, true }, { 51, true }, { 101, true }, { 151, true }),
            cornersTemplate ("OPEN AND CLOSE", { 17, false }, { 28, false }, { 18, false }, { 26, false }),
        };
        return templates;
    }

    juce::String cleanTemplateName (const juce::String& name)
    {
        // The second trim is needed because the cut can fall right after a blank: 63 letters, a
        // blank and more text are cut to 64 characters, and the blank at the end then goes too.
        return name.trim().substring (0, kMaxTemplateNameLength).trimEnd();
    }
}

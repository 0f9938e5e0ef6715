/*
 * Looks up each table row's parameter and raw value, seeds controls with the defaults and gathers
 * the rows the pad may play. padTargets and padTargetIndices grow together, so a position names
 * the same parameter in both, and targetGroupName turns it into a group name. The lists are
 * appended to without being cleared, so a second call would double them.
 */
#include "processor/VornTembraProcessor.h"

namespace
{
    using vorn::tembra::ParamSpec;
}

void VornTembraProcessor::bindParameters()
{
    for (int i = 0; i < numParams; ++i)
    {
        const auto& id = vorn::tembra::getParamSpec (i).id;
        params[(size_t) i] = parameters.getParameter (id);
        rawValues[(size_t) i] = parameters.getRawParameterValue (id);
    }

    for (int i = 0; i < numParams; ++i)
        controls[(size_t) i] = vorn::tembra::getParamSpec (i).defaultValue;

    // The pad may play every continuous row but TEMPO and the VAIVÉN section.
    for (int i = 0; i < numParams; ++i)
    {
        const auto& row = vorn::tembra::getParamSpec (i);
        const bool vaivenOrTempo = i >= vorn::tembra::kTempo && i <= vorn::tembra::kVaivenPadY;
        // Only switches and choices drop out by kind, so integer rows are pad targets too.
        if (row.kind != ParamSpec::kindSwitch && row.kind != ParamSpec::kindChoice && ! vaivenOrTempo)
        {
            padTargets.push_back (params[(size_t) i]);
            padTargetIndices.push_back (i);
        }
    }

    // Captures a copy of the indices, so it has to follow the loop that fills them.
    targetGroupName = [indices = padTargetIndices] (int position) -> juce::String
    {
        if (position < 0 || position >= (int) indices.size())
            return {};

        const int index = indices[(size_t) position];
        if (index < vorn::tembra::kFirstGlobal)
            return "LINE " + juce::String (index / vorn::tembra::kParamsPerLine + 1);
        if (index >= vorn::tembra::kEchoOn && index <= vorn::tembra::kSpaceLevel)
            return "LARGA DISTANCIA";
        if (index == vorn::tembra::kOutput)
            return "OUTPUT";
        return "PLAY";
    };
}

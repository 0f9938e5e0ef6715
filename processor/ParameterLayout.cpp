#include "processor/VornTembraProcessor.h"

#include "processor/ValueText.h"

namespace
{
    using vorn::tembra::ParamSpec;

    constexpr int parameterVersion = 1;
    constexpr const char* padAxes[] = { "X", "Y", "Z", "W" };
    constexpr float padDefaults[] = { 0.5f, 0.5f, 0.0f, 0.0f };

    juce::NormalisableRange<float> rangeOf (const ParamSpec& row)
    {
        juce::NormalisableRange<float> range (row.min, row.max, 0.0f, 1.0f, false);
        // A centre strictly inside the range bends the control so that mid-travel lands on it.
        if (row.min < row.centre && row.centre < row.max)
            range.setSkewForCentre (row.centre);
        return range;
    }

    std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParamSpec& row)
    {
        const juce::ParameterID id { row.id, parameterVersion };

        switch (row.kind)
        {
            case ParamSpec::kindSwitch:
                return std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue >= 0.5f);

            case ParamSpec::kindChoice:
                return std::make_unique<juce::AudioParameterChoice> (id, row.name, row.choices, (int) row.defaultValue);

            case ParamSpec::kindInteger:
                return std::make_unique<juce::AudioParameterInt> (id, row.name, (int) row.min, (int) row.max,
                                                                  (int) row.defaultValue);

            default:
                break;
        }

        // The table row lives until the program exits, so the text function may refer to it.
        const ParamSpec* spec = &row;
        auto attributes = juce::AudioParameterFloatAttributes()
                              .withLabel (row.unit)
                              .withStringFromValueFunction ([spec] (float value, int)
                                                            { return vorn::tembra::valueText (*spec, value); });
        return std::make_unique<juce::AudioParameterFloat> (id, row.name, rangeOf (row), row.defaultValue, attributes);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout VornTembraProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int i = 0; i < numParams; ++i)
        layout.add (makeParameter (vorn::tembra::getParamSpec (i)));

    for (int axis = 0; axis < 4; ++axis)
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { juce::String ("pad") + padAxes[axis], parameterVersion },
                                                                 juce::String ("WXYZ ") + padAxes[axis],
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f),
                                                                 padDefaults[axis]));
    return layout;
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
        if (row.kind != ParamSpec::kindSwitch && row.kind != ParamSpec::kindChoice && ! vaivenOrTempo)
        {
            padTargets.push_back (params[(size_t) i]);
            padTargetIndices.push_back (i);
        }
    }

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

#include "processor/ParameterLayout.h"

#include "processor/ValueText.h"

namespace
{
    using vorn::tembra::ParamSpec;

    constexpr int parameterVersion = 1;
    constexpr const char* padAxes[] = { "X", "Y", "Z", "W" };
    constexpr float padDefaults[] = { 0.5f, 0.5f, 0.0f, 0.0f };
    constexpr int numPadAxes = 4;

    juce::NormalisableRange<float> rangeOf (const ParamSpec& row)
    {
        juce::NormalisableRange<float> range (row.min, row.max, 0.0f, 1.0f, false);
        // A centre strictly inside the range bends the control so that mid-travel lands on it.
        if (row.min < row.centre && row.centre < row.max)
            range.setSkewForCentre (row.centre);
        return range;
    }
}

namespace vorn::tembra
{
    std::unique_ptr<juce::RangedAudioParameter> makeTableParameter (int index)
    {
        const auto& row = getParamSpec (index);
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

    void addPadParameters (ParameterLayout& layout)
    {
        for (int axis = 0; axis < numPadAxes; ++axis)
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { juce::String ("pad") + padAxes[axis], parameterVersion },
                                                                     juce::String ("WXYZ ") + padAxes[axis],
                                                                     juce::NormalisableRange<float> (0.0f, 1.0f),
                                                                     padDefaults[axis]));
    }

    ParameterLayout makeParameterLayout()
    {
        ParameterLayout layout;
        for (int i = 0; i < kNumParams; ++i)
            layout.add (makeTableParameter (i));
        addPadParameters (layout);
        return layout;
    }
}

#include "processor/ParameterLayout.h"

#include "processor/ValueText.h"

#include <cmath>

namespace
{
    using vorn::tembra::ParamSpec;

    constexpr int parameterVersion = 1;
    constexpr const char* padAxes[] = { "X", "Y", "Z", "W" };
    constexpr float padDefaults[] = { 0.5f, 0.5f, 0.0f, 0.0f };
    constexpr int numPadAxes = 4;

    // A parameter that never holds a value that is not a number. JUCE's parameters keep whatever
    // value they are set to, and every value from outside (an LV2 patch:Set, a value restored by
    // the LV2 wrapper, a VST3 parameter change or automation) passes through setValue. A value
    // that is not finite becomes the parameter's default there, before any listener, the tree's
    // raw value or the engine reads it: the ranged kinds map it through their range's snap to a
    // legal value, which every conversion of a plain value runs; a switch, which keeps the
    // normalised value as given, puts it right in valueChanged, which setValue calls after.
    template <typename Base, typename Value>
    class FiniteParameter final : public Base
    {
    public:
        template <typename... Args>
        explicit FiniteParameter (Args&&... args)
            : Base (std::forward<Args> (args)...), guarded (Base::getNormalisableRange())
        {
            // The default is read through the plain copy first: it converts through this range.
            guarded = guard (Base::getNormalisableRange());
        }

        const juce::NormalisableRange<float>& getNormalisableRange() const override { return guarded; }

    private:
        juce::NormalisableRange<float> guard (const juce::NormalisableRange<float>& range)
        {
            // Through the base, where these are public; the calls run the parameter's own.
            auto& parameter = static_cast<juce::AudioProcessorParameter&> (*this);
            const float fallback = range.snapToLegalValue (range.convertFrom0to1 (parameter.getDefaultValue()));
            juce::NormalisableRange<float> guardedRange (
                range.start, range.end,
                [range] (float, float, float v)
                { return range.convertFrom0to1 (v); },
                [range] (float, float, float v)
                { return range.convertTo0to1 (v); },
                [range, fallback] (float, float, float v)
                { return range.snapToLegalValue (std::isfinite (v) ? v : fallback); });
            guardedRange.interval = range.interval;
            guardedRange.skew = range.skew;
            guardedRange.symmetricSkew = range.symmetricSkew;
            return guardedRange;
        }

        void valueChanged (Value) override
        {
            auto& parameter = static_cast<juce::AudioProcessorParameter&> (*this);
            if (! std::isfinite (parameter.getValue()))
                parameter.setValue (parameter.getDefaultValue());
        }

        juce::NormalisableRange<float> guarded;
    };

    using SwitchParameter = FiniteParameter<juce::AudioParameterBool, bool>;
    using ChoiceParameter = FiniteParameter<juce::AudioParameterChoice, int>;
    using IntegerParameter = FiniteParameter<juce::AudioParameterInt, int>;
    using FloatParameter = FiniteParameter<juce::AudioParameterFloat, float>;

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
                return std::make_unique<SwitchParameter> (id, row.name, row.defaultValue >= 0.5f);

            case ParamSpec::kindChoice:
                return std::make_unique<ChoiceParameter> (id, row.name, row.choices, (int) row.defaultValue);

            case ParamSpec::kindInteger:
                return std::make_unique<IntegerParameter> (id, row.name, (int) row.min, (int) row.max,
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
        return std::make_unique<FloatParameter> (id, row.name, rangeOf (row), row.defaultValue, attributes);
    }

    void addPadParameters (ParameterLayout& layout)
    {
        for (int axis = 0; axis < numPadAxes; ++axis)
            layout.add (std::make_unique<FloatParameter> (juce::ParameterID { juce::String ("pad") + padAxes[axis], parameterVersion },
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

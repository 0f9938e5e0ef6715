#pragma once

#include "model/ParamTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// A small processor holding a parameter tree with its undo manager, for the suites that drive
// real parameter classes without building the instrument: the MIDI map and the pad engine.
namespace vorn::test
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    class TableProcessor : public juce::AudioProcessor
    {
    public:
        explicit TableProcessor (Layout layout)
            : AudioProcessor (BusesProperties()),
              parameters (*this, &undoManager, "VORN_TEMBRA", std::move (layout))
        {
        }

        const juce::String getName() const override { return "TEST"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        bool acceptsMidi() const override { return true; }
        bool producesMidi() const override { return false; }
        double getTailLengthSeconds() const override { return 0.0; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

        juce::UndoManager undoManager { 60000, 50 };
        juce::AudioProcessorValueTreeState parameters;
    };

    // One row of the real parameter table as the instrument makes it: a bool for a switch, a
    // choice for a choice, an int for an integer, else a float bent towards its centre.
    inline std::unique_ptr<juce::RangedAudioParameter> tableParameter (int index)
    {
        using vorn::tembra::ParamSpec;
        const auto& spec = vorn::tembra::getParamSpec (index);
        const juce::ParameterID id { spec.id, 1 };
        switch (spec.kind)
        {
            case ParamSpec::kindSwitch:
                return std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue >= 0.5f);
            case ParamSpec::kindChoice:
                return std::make_unique<juce::AudioParameterChoice> (id, spec.name, spec.choices, (int) spec.defaultValue);
            case ParamSpec::kindInteger:
                return std::make_unique<juce::AudioParameterInt> (id, spec.name, (int) spec.min, (int) spec.max,
                                                                  (int) spec.defaultValue);
            default:
                break;
        }
        juce::NormalisableRange<float> range (spec.min, spec.max);
        if (spec.min < spec.centre && spec.centre < spec.max)
            range.setSkewForCentre (spec.centre);
        return std::make_unique<juce::AudioParameterFloat> (id, spec.name, range, spec.defaultValue,
                                                            juce::AudioParameterFloatAttributes().withLabel (spec.unit));
    }

    // The four pad parameters "padX", "padY", "padZ", "padW" (defaults 0.5, 0.5, 0, 0).
    inline void addPadParameters (Layout& layout)
    {
        const char* const letters[] { "X", "Y", "Z", "W" };
        const float defaults[] { 0.5f, 0.5f, 0.0f, 0.0f };
        for (int axis = 0; axis < 4; ++axis)
        {
            const juce::String letter (letters[axis]);
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "pad" + letter, 1 },
                                                                     "WXYZ " + letter,
                                                                     juce::NormalisableRange<float> (0.0f, 1.0f),
                                                                     defaults[axis]));
        }
    }

    // The 440 rows of the real parameter table, then the four pad parameters.
    inline Layout tableLayout()
    {
        Layout layout;
        for (int i = 0; i < vorn::tembra::kNumParams; ++i)
            layout.add (tableParameter (i));
        addPadParameters (layout);
        return layout;
    }
}

#pragma once

#include "processor/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// A small processor holding a parameter tree with its undo manager, for the suites that drive
// the instrument's real parameters without building the instrument: the MIDI map and the pad
// engine.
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

    // The instrument's own parameters: the 440 table rows, then the four pad parameters.
    using vorn::tembra::addPadParameters;
    inline Layout tableLayout() { return vorn::tembra::makeParameterLayout(); }
}

#pragma once

#include "midi/MidiMap.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace vorn::test
{
    // A processor holding the instrument's 444 MIDI targets: one parameter per row of the real
    // parameter table (a bool for a switch, a choice for a choice, a float otherwise), then the
    // four pad parameters padX..padW. Enough for the MIDI map to drive real parameter classes.
    class TestProcessor : public juce::AudioProcessor
    {
    public:
        TestProcessor();

        std::vector<juce::RangedAudioParameter*> targets() const { return params; }
        juce::RangedAudioParameter& param (int target) const { return *params[(size_t) target]; }

        // A map over these parameters, built as the processor builds its own, after removing
        // every file a previous test left in the Music folder.
        std::unique_ptr<MidiMap> makeMap (bool writesFiles = true) const;
        // The same, keeping the files: a second construction that reads what the first wrote.
        std::unique_ptr<MidiMap> openMap (bool writesFiles = true) const;

        const juce::String getName() const override { return "TEST"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return true; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

    private:
        std::vector<juce::RangedAudioParameter*> params;
    };

    // The Music folder's "Karvolab" folder, where the map keeps its files.
    juce::File karvolabFolder();

    // Short-hands for building MIDI blocks.
    juce::MidiBuffer block (std::initializer_list<juce::MidiMessage> messages);
    inline juce::MidiMessage cc (int channel, int controller, int value) { return juce::MidiMessage::controllerEvent (channel, controller, value); }
    inline juce::MidiMessage noteOn (int channel, int note, int velocity = 100) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity); }
}

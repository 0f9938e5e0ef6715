#pragma once

#include "midi/MidiMap.h"
#include "support/TableProcessor.h"

#include <memory>
#include <vector>

namespace vorn::test
{
    // A processor holding the instrument's 444 MIDI targets: the rows of the real parameter table
    // made as the instrument makes them, then the four pad parameters padX..padW. Enough for the
    // MIDI map to drive real parameter classes.
    class TestProcessor : public TableProcessor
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

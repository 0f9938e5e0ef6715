#pragma once

#include "pad/PadEngine.h"
#include "pad/PadNames.h"
#include "support/TableProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// A small processor holding a parameter tree, and a pad engine on it whose clock the test drives.
namespace vorn::pad::test
{
    using vorn::test::addPadParameters;
    using vorn::test::Layout;
    using vorn::test::tableLayout;
    using TestProcessor = vorn::test::TableProcessor;

    // Counts the change gestures begun and ended on parameters.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        explicit GestureCounter (std::vector<juce::RangedAudioParameter*> watched);
        ~GestureCounter() override;
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int index, bool starting) override;

        int begun (int index) const;
        int ended (int index) const;
        int totalBegun() const;
        int totalEnded() const;

        std::vector<juce::RangedAudioParameter*> params;
        std::map<int, int> begins, ends;
    };

    // The table processor with a pad engine set up as the instrument sets it up: the targets are
    // the real and integer rows outside 414..424, the factory templates, the template file in
    // the Music folder.
    struct PadRig
    {
        PadRig();
        // Another parameter layout, with the setup made for its tree.
        PadRig (Layout layout, const std::function<Engine::Setup (juce::AudioProcessorValueTreeState&)>& makeSetup);
        ~PadRig();

        // The target position of a table row, -1 when the pad cannot play it.
        int positionOf (int tableIndex) const;
        juce::RangedAudioParameter& param (int tableIndex) const;
        juce::RangedAudioParameter& pad (int axis) const;

        // Moves a pad axis as a host or MIDI link would.
        void move (int axis, float value);
        // Advances both clocks and runs one tick.
        void tick (juce::uint32 advanceMs = 16);

        static Engine::Setup tableSetup (juce::AudioProcessorValueTreeState& parameters, std::vector<int>& indices);

        std::unique_ptr<TestProcessor> processor;
        std::vector<int> targetIndices; // table index behind each target position
        juce::uint32 nowMs = 1000;
        double nowHiResMs = 5000.0;
        std::unique_ptr<Engine> engine;
    };
}

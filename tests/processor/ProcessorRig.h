#pragma once

#include "processor/VornTembraProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vorn::test
{
    // A play head whose position the test sets; an empty position means "no position".
    struct FakePlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> position;

        juce::Optional<PositionInfo> getPosition() const override { return position; }

        static PositionInfo playing (double bpm, double ppq)
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setPpqPosition (ppq);
            info.setTimeSignature (TimeSignature { 4, 4 });
            info.setIsPlaying (true);
            return info;
        }
    };

    // A processor made as a host or the standalone holder makes it.
    std::unique_ptr<VornTembraProcessor> makeProcessor (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Undefined);

    // Output bus b (0 = Main, b = line + 1) or the side-chain input set to the channel set.
    void setOutputBus (VornTembraProcessor& processor, int bus, const juce::AudioChannelSet& set);
    void setSideChain (VornTembraProcessor& processor, const juce::AudioChannelSet& set);

    // A buffer with as many channels as the processor's current layout uses, all zero.
    juce::AudioBuffer<float> blockFor (const VornTembraProcessor& processor, int numSamples);

    // Largest magnitude of a channel over [start, start + length).
    float peak (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int length = -1);

    // Sets a parameter as a host's automation does: the value, then the listeners, no gesture.
    void automate (juce::AudioProcessorParameter& parameter, float normalised);

    // A knob turn as the editor makes it: a new unnamed transaction, then a gesture.
    void turnKnob (VornTembraProcessor& processor, int index, float plainValue);

    // The undo history as a text, for before/after comparisons.
    juce::String historyText (juce::UndoManager& undo);
}

/*
 * Builds processors, bus layouts and buffers for the processor tests and acts on them as a host or
 * a user would. A test makes its processor first, then changes its buses, and only then asks for a
 * block, because the channel count is read from the layout in force at that moment.
 */
#include "ProcessorRig.h"

#include <gtest/gtest.h>

namespace vorn::test
{
    std::unique_ptr<VornTembraProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
    {
        // JUCE hands this type to the next processor constructed, so it is set just before and put
        // back just after, or a later processor would take it over.
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        auto processor = std::make_unique<VornTembraProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    }

    void setOutputBus (VornTembraProcessor& processor, int bus, const juce::AudioChannelSet& set)
    {
        // The layout is a copy of every bus with one entry changed; a refused layout fails the
        // test but lets it run on.
        auto layout = processor.getBusesLayout();
        layout.getChannelSet (false, bus) = set;
        EXPECT_TRUE (processor.setBusesLayout (layout));
    }

    void setSideChain (VornTembraProcessor& processor, const juce::AudioChannelSet& set)
    {
        auto layout = processor.getBusesLayout();
        layout.getChannelSet (true, 0) = set;
        EXPECT_TRUE (processor.setBusesLayout (layout));
    }

    juce::AudioBuffer<float> blockFor (const VornTembraProcessor& processor, int numSamples)
    {
        // Inputs and outputs share one buffer's channels: a stereo side chain with a mono Main
        // needs max (2, 1) = 2.
        const int channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, numSamples);
        buffer.clear();
        return buffer;
    }

    float peak (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
    {
        // A negative length means up to the end: start 100 of 512 samples gives 412.
        if (length < 0)
            length = buffer.getNumSamples() - start;
        return buffer.getMagnitude (channel, start, length);
    }

    void automate (juce::AudioProcessorParameter& parameter, float normalised)
    {
        parameter.setValue (normalised);
        parameter.sendValueChangedMessageToListeners (normalised);
    }

    void turnKnob (VornTembraProcessor& processor, int index, float plainValue)
    {
        auto& p = *processor.params[(size_t) index];
        // The transaction opens before the gesture, so whatever the turn records lands in a fresh
        // one.
        processor.undoManager.beginNewTransaction();
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
        p.endChangeGesture();
    }

    juce::String historyText (juce::UndoManager& undo)
    {
        juce::String text;
        text << "undo [" << undo.getUndoDescriptions().joinIntoString (" | ") << "] redo ["
             << undo.getRedoDescriptions().joinIntoString (" | ") << "] units "
             << undo.getNumberOfUnitsTakenUpByStoredCommands() << " actions "
             << undo.getNumActionsInCurrentTransaction();
        return text;
    }
}

#pragma once

#include "editor/EditorSettings.h"
#include "editor/VornTembraEditor.h"
#include "editor/style/Skin.h"

#include <gtest/gtest.h>

#include <memory>

namespace vorn::test
{
    // A processor as a host (or, with standalone set, the standalone holder) makes it, and its
    // editor as the plug-in's formats make it. The editor goes first.
    struct EditorRig
    {
        explicit EditorRig (bool standalone = false)
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                     : juce::AudioProcessor::wrapperType_VST3);
            processor = std::make_unique<VornTembraProcessor>();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
            open();
        }

        ~EditorRig() { close(); }

        // No test starts the desktop's file manager: a recording the editor would show lands in
        // revealed instead.
        void open()
        {
            editor = std::make_unique<VornTembraEditor> (*processor);
            editor->revealFile = [this] (juce::File const& file)
            { revealed.add (file); };
        }
        void close() { editor.reset(); }

        // The editor's settings file in the test's HOME.
        static juce::File settingsFile()
        {
            return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Karvolab/VORN TEMBRA.settings");
        }

        // Writes the settings file before an editor opens.
        static void store (juce::String const& key, juce::var const& value)
        {
            juce::PropertiesFile file (vorn::tembra::editorSettingsOptions());
            file.setValue (key, value);
            ASSERT_TRUE (file.save());
        }

        float plain (int index) const
        {
            auto* p = processor->params[(size_t) index];
            return p->convertFrom0to1 (p->getValue());
        }

        void setPlain (int index, float value)
        {
            auto* p = processor->params[(size_t) index];
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        std::unique_ptr<VornTembraProcessor> processor;
        std::unique_ptr<VornTembraEditor> editor;
        juce::Array<juce::File> revealed;
    };

    // A WAV recording running, into a file of the test's HOME.
    inline void startRecording (VornTembraProcessor& p)
    {
        const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("take.wav");
        ASSERT_TRUE (p.recorder.start (file, p.getSampleRate()));
    }

    // Loads the factory preset of that name as a host's program; false when there is none.
    inline bool loadFactoryPreset (VornTembraProcessor& p, juce::String const& name)
    {
        for (int i = 0; i < p.getNumPrograms(); ++i)
            if (p.getProgramName (i) == name)
            {
                p.setCurrentProgram (i);
                return p.held.presetName == name;
            }
        return false;
    }

    // Renders blocks of 512 samples as the audio thread does, the processor prepared at 48 kHz.
    inline void renderBlocks (VornTembraProcessor& p, int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            midi.clear();
            p.processBlock (buffer, midi);
        }
    }

    // The editor's screen rectangle from a "VORN FIT" line of the standalone application.
    inline juce::Rectangle<int> editorOf (juce::String const& fitLine)
    {
        const auto numbers = juce::StringArray::fromTokens (fitLine.fromFirstOccurrenceOf ("editor ", false, false).upToFirstOccurrenceOf ("  ", false, false), " ", "");
        if (numbers.size() != 4)
            return {};
        return { numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(), numbers[3].getIntValue() };
    }
}

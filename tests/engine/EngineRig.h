#pragma once

#include "engine/Engine.h"
#include "model/ParamTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

// A prepared engine on the heap with the controls at their table defaults, and helpers that
// render blocks through it as the audio callback does.
namespace vorn::tembra::test
{
    inline Engine::Controls defaultControls()
    {
        Engine::Controls controls {};
        for (int i = 0; i < kNumParams; ++i)
            controls[(size_t) i] = getParamSpec (i).defaultValue;
        return controls;
    }

    struct EngineRig
    {
        explicit EngineRig (int maxBlock = 512, double rate = 48000.0) : rate (rate)
        {
            engine->prepare (rate, maxBlock);
            buffer.setSize (2, maxBlock);
        }

        // Renders one block of n samples with the given transport (and side chain, may be null);
        // the output stays in buffer.
        void render (int n, const Transport& transport, const float* sideChain = nullptr)
        {
            juce::ScopedNoDenormals noDenormals;
            buffer.setSize (buffer.getNumChannels(), n, false, false, true);
            engine->process (controls, buffer, midi, transport, nullptr, sideChain);
        }

        // A host transport playing at bpm from the song position ppq.
        static Transport hostPlaying (double bpm, double ppq)
        {
            Transport t;
            t.hostSync = true;
            t.playing = true;
            t.bpm = bpm;
            t.ppqPosition = ppq;
            return t;
        }

        static Transport hostStopped()
        {
            Transport t;
            t.hostSync = true;
            t.playing = false;
            return t;
        }

        double rate;
        std::unique_ptr<Engine> engine = std::make_unique<Engine>();
        Engine::Controls controls = defaultControls();
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };
}

#pragma once

#include "engine/Engine.h"
#include "model/ParamTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace vorn::tembra::seqtest
{
    // Every control at its default, TEMPO at 120 BPM so one 1x step is 6000 samples at 48 kHz.
    inline Engine::Controls defaultControls()
    {
        Engine::Controls controls {};
        for (int i = 0; i < kNumParams; ++i)
            controls[(size_t) i] = getParamSpec (i).defaultValue;
        controls[kTempo] = 120.0f;
        return controls;
    }

    inline Step trigStep (int note = 48)
    {
        Step step;
        step.trig = true;
        step.note = note;
        return step;
    }

    // An engine with its block: standalone clock by default, 48 kHz.
    struct SequencerRig
    {
        static constexpr double rate = 48000.0;
        static constexpr int samplesPerStep = 6000; // one 1x step at 120 BPM
        static constexpr int samplesPerBeat = 24000;

        explicit SequencerRig (int maxBlock = samplesPerStep, double sampleRate = rate)
        {
            engine->prepare (sampleRate, maxBlock);
            buffer.setSize (2, maxBlock);
            midi.ensureSize (4096);
        }

        // Renders one block of numSamples; the MIDI queued for it is consumed.
        void run (int numSamples)
        {
            buffer.setSize (2, numSamples, false, false, true);
            engine->process (controls, buffer, midi, transport, nullptr, nullptr);
            midi.clear();
        }

        void runBlocks (int count, int numSamples)
        {
            for (int i = 0; i < count; ++i)
                run (numSamples);
        }

        void play (bool on = true) { engine->standalonePlay = on; }

        // Host transport at the given position; blocks advance it by hand through hostAt.
        void hostAt (double ppq, double bpm = 120.0, bool isPlaying = true, int numerator = 4)
        {
            transport.hostSync = true;
            transport.playing = isPlaying;
            transport.bpm = bpm;
            transport.ppqPosition = ppq;
            transport.timeSigNumerator = numerator;
        }

        Engine::LineState& line (int l) { return engine->lineStates[(size_t) l]; }

        std::vector<Engine::Event> blockEvents() const
        {
            return { engine->events, engine->events + engine->eventCount };
        }

        // Lets the pattern reach the engine in the next block.
        void setPattern (const Pattern& pattern)
        {
            engine->publishPattern (pattern, -1);
        }

        // Marks every line so that a fired trig shows: a firing step writes its own velocity.
        void armFireMarks()
        {
            for (auto& state : engine->lineStates)
                state.velocity = -1.0f;
        }

        bool fired (int l) const { return engine->lineStates[(size_t) l].velocity >= 0.0f; }

        // Runs one block per step and returns, per line, "1" for each step that fired, "0" else.
        std::vector<std::string> firePatterns (int steps)
        {
            std::vector<std::string> patterns (Engine::numLines);
            for (int s = 0; s < steps; ++s)
            {
                armFireMarks();
                run (samplesPerStep);
                for (int l = 0; l < Engine::numLines; ++l)
                    patterns[(size_t) l] += fired (l) ? '1' : '0';
            }
            return patterns;
        }

        std::unique_ptr<Engine> engine = std::make_unique<Engine>();
        Engine::Controls controls = defaultControls();
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        Transport transport;
    };
}

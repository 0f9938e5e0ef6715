#pragma once

#include "SequencerRig.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The sequencer tests' rig, rendering blocks with the transport and side chain given per block
// as the audio callback does.
namespace vorn::tembra::test
{
    struct EngineRig : seqtest::SequencerRig
    {
        using SequencerRig::SequencerRig;

        // Renders one block of n samples (sideChain may be null); the output stays in buffer and
        // the block's MIDI stays queued.
        void render (int n, const Transport& blockTransport, const float* sideChain = nullptr)
        {
            juce::ScopedNoDenormals noDenormals;
            transport = blockTransport;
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
    };
}

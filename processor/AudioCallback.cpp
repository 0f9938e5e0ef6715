#include "processor/VornTembraProcessor.h"

#include <cmath>

namespace
{
    constexpr int midiCapacity = 8192;
    constexpr int minimumSideChain = 512;
    constexpr int maxLineBuses = 8;

    void reserveMidi (juce::MidiBuffer& buffer)
    {
        if (buffer.data.size() < midiCapacity)
            buffer.ensureSize ((size_t) midiCapacity);
    }
}

void VornTembraProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    reserveMidi (midiScratch);
    reserveMidi (midiPiece);

    for (int k = 0; k < numParams; ++k)
        controls[(size_t) k] = rawValues[(size_t) k]->load();

    engine.prepare (sampleRate, samplesPerBlock);
    preparedBlock = engine.blockSize;

    sideChain.assign ((size_t) std::max (minimumSideChain, samplesPerBlock), 0.0f);

    // A recording made at another rate takes no more audio; the timer ends its file.
    recorder.rateChanged (sampleRate);
}

void VornTembraProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();

    // Taken before the MIDI stage: a parameter MIDI moves in this block reaches the controls in
    // the next one.
    for (int k = 0; k < numParams; ++k)
        controls[(size_t) k] = rawValues[(size_t) k]->load (std::memory_order_relaxed);

    if (midiMap != nullptr)
        midiMap->midiStage (midi, midiScratch, channel.load(), programChange.load());

    const auto transport = readTransport (n);
    ferry.crossBlock (controls, params, morphIn, morphOut, n, transport, getSampleRate(), engine.standalonePpq);

    auto mainBus = getBusCount (false) > 0 ? getBusBuffer (buffer, false, 0)
                                           : juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), 0, n);

    render (buffer, mainBus, midi, transport);
    feedPad (transport);

    midi.clear();
    feedRecorder (mainBus, n);
}

// LV2 hosts may report the song position only when it changes: the host clock carries it on
// between reports there. VST3 hosts report it with every block.
vorn::tembra::Transport VornTembraProcessor::readTransport (int numSamples)
{
    vorn::tembra::Transport transport;
    transport.hostSync = wrapperType != wrapperType_Standalone;

    auto* head = getPlayHead();
    hostClock.read (head != nullptr ? head->getPosition() : juce::nullopt, wrapperType == wrapperType_LV2,
                    numSamples, engine.sampleRate, transport);
    return transport;
}

// The side chain's samples start .. start + numSamples - 1, mixed to mono at the front of
// sideChain; null when the bus is off or the part does not fit.
const float* VornTembraProcessor::mixSideChain (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    if (getBusCount (true) < 1 || numSamples > (int) sideChain.size())
        return nullptr;

    auto* bus = getBus (true, 0);
    if (bus == nullptr || ! bus->isEnabled())
        return nullptr;

    const auto in = getBusBuffer (buffer, true, 0);
    const int c = in.getNumChannels();
    if (c < 1)
        return nullptr;

    const float scale = 1.0f / (float) c;
    for (int s = 0; s < numSamples; ++s)
    {
        float sum = 0.0f;
        for (int ch = 0; ch < c; ++ch)
            sum += in.getReadPointer (ch)[start + s];
        sideChain[(size_t) s] = sum * scale;
    }
    return sideChain.data();
}

// The line outputs for samples start .. start + numSamples - 1: each enabled line bus cleared
// there, and the routed ones' channels from start.
vorn::multiout::Targets VornTembraProcessor::lineTargets (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    vorn::multiout::Targets targets;
    const int mask = outsMask.load();
    const int lastBus = std::min (maxLineBuses + 1, getBusCount (false));

    for (int b = 1; b < lastBus; ++b)
    {
        auto* bus = getBus (false, b);
        if (bus == nullptr || ! bus->isEnabled())
            continue;

        const int m = bus->getNumberOfChannels();
        const int o = bus->getChannelIndexInProcessBlockBuffer (0);
        if (m < 1 || o < 0 || o + m > buffer.getNumChannels())
            continue;

        // Every enabled line bus starts the block silent, routed or not.
        for (int ch = 0; ch < m; ++ch)
            buffer.clear (o + ch, start, numSamples);

        if ((mask >> (b - 1)) & 1)
        {
            targets.left[b - 1] = buffer.getWritePointer (o, start);
            targets.right[b - 1] = m >= 2 ? buffer.getWritePointer (o + 1, start) : nullptr;
        }
    }
    return targets;
}

// A host block no longer than the prepared size goes to the engine whole. A longer one is
// rendered in pieces of at most the prepared size, each with its own events, its own part of the
// side chain, its own line outputs and, under the host's clock, its own start position, so it
// plays instead of falling silent at the engine's size guard.
//
// The input shares the buffer with the outputs, so a piece's side chain is mixed before its line
// buses are cleared and it renders; the pieces before it wrote only their own samples.
void VornTembraProcessor::render (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& mainBus,
                                  juce::MidiBuffer& midi, vorn::tembra::Transport const& transport)
{
    const int n = mainBus.getNumSamples();
    if (preparedBlock <= 0 || n <= preparedBlock)
    {
        const float* sideChainSamples = mixSideChain (buffer, 0, n);
        const auto targets = lineTargets (buffer, 0, n);
        engine.process (controls, mainBus, midi, transport, &targets, sideChainSamples);
    }
    else
    {
        const double beatsPerSample = transport.bpm / 60.0 / engine.sampleRate;

        for (int start = 0; start < n; start += preparedBlock)
        {
            const int length = std::min (preparedBlock, n - start);
            juce::AudioBuffer<float> piece (mainBus.getArrayOfWritePointers(), mainBus.getNumChannels(), start, length);

            midiPiece.clear();
            midiPiece.addEvents (midi, start, length, -start);

            auto pieceTransport = transport;
            if (transport.hostSync && transport.playing)
                pieceTransport.ppqPosition += start * beatsPerSample;

            const float* sideChainSamples = mixSideChain (buffer, start, length);
            const auto targets = lineTargets (buffer, start, length);
            engine.process (controls, piece, midiPiece, pieceTransport, &targets, sideChainSamples);
        }
    }
}

// The pad's drive follows the song: the host's clock inside a host, the engine's own in the
// standalone application.
void VornTembraProcessor::feedPad (vorn::tembra::Transport const& transport)
{
    if (padEngine == nullptr)
        return;

    constexpr double fallbackTempo = 120.0;
    if (transport.hostSync)
    {
        padEngine->hostTempo.store (transport.bpm > 1.0 ? transport.bpm : fallbackTempo);
        padEngine->songBeats.store (transport.ppqPosition);
        padEngine->songPlaying.store (transport.playing);
    }
    else
    {
        const double tempo = controls[(size_t) vorn::tembra::kTempo];
        padEngine->hostTempo.store (tempo > 1.0 ? tempo : fallbackTempo);
        padEngine->songBeats.store (engine.standalonePpq);
        padEngine->songPlaying.store (engine.standalonePlay.load());
    }
}

// The main output, a mono one on both channels.
void VornTembraProcessor::feedRecorder (juce::AudioBuffer<float>& mainBus, int numSamples)
{
    if (! recorder.isRecording() || mainBus.getNumChannels() < 1)
        return;

    recorder.feed (mainBus.getReadPointer (0), mainBus.getReadPointer (mainBus.getNumChannels() >= 2 ? 1 : 0),
                   numSamples);
}

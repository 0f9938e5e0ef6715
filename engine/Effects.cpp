/*
 * Joins the per-voice rendering to the effects. For a block, beginListening() runs first and sets
 * the state that listen() relies on; then, per sample, listen() starts the main sums, the voices
 * add to them and writeSums() stores them beside the two sends. After the last sample, runSpace(),
 * runEcho() and runOutput() work on the whole block in the output buffer, reading the finished
 * sends.
 */
#include "engine/Engine.h"

#include "engine/OutputStage.h"
#include "model/ControlValues.h"
#include "model/MusicTables.h"

#include <algorithm>

// The global stages around the voices: ESCUCHA and DIRECTORIO, the per-sample sums, SPACE, ECHO
// and OUTPUT.
namespace vorn::tembra
{
    void Engine::prepareEffects()
    {
        escucha.prepare (sampleRate);
        echo.prepare (sampleRate);
        space.prepare (sampleRate);
    }

    // Must run once before the block's first listen(), because it fills the ESCUCHA settings and
    // decides escuchaResting, which that method only reads.
    void Engine::beginListening (const Controls& controls, const float* sideChain, int numSamples)
    {
        const int scale = choiceIndex (controls[kDirScale], kNumScales - 1);

        Escucha::BlockSettings settings;
        settings.on = isOn (controls[kEscOn]);
        settings.gainDb = controls[kEscGain];
        settings.sense = controls[kEscSense];
        settings.through = controls[kEscThrough];
        // The count is the smaller of the two sizes, so the copy can overrun neither the scale's
        // table nor the settings array.
        const auto& degrees = getScale (scale);
        settings.degreeCount = (int) std::min (degrees.size(), settings.degrees.size());
        settings.stayAwake = stayAwake;
        std::copy_n (degrees.begin(), settings.degreeCount, settings.degrees.begin());
        escucha.beginBlock (settings);
        // The answer holds for the whole block. When resting, listen() returns early, so the
        // global sources are copied once here instead of per sample.
        escuchaResting = escucha.restThrough (sideChain, numSamples);
        if (escuchaResting)
        {
            const auto& heard = escucha.globalSources();
            std::copy (heard.begin(), heard.end(), globalSources);
        }

        // DIRECTORIO holds these for the whole block; FOLLOW takes the root ESCUCHA found so far.
        dirOn = isOn (controls[kDirOn]);
        dirScale = scale;
        // Root 0 is a valid find, so only a negative result falls back to the DIRECTORIO root
        // control. The read comes before the block's first step(), so a root found during this
        // block counts from the next one.
        const int followed = escucha.root();
        dirRoot = isOn (controls[kDirFollow]) && followed >= 0 ? followed : choiceIndex (controls[kDirRoot], 11);
    }

    // Assigns the main sums instead of adding to them, so it has to run before the lines add their
    // sound to the same variables.
    void Engine::listen (const float* sideChain, int sampleIndex, float& mainL, float& mainR)
    {
        if (escuchaResting)
        {
            mainL = mainR = 0.0f;
            return;
        }
        // A missing side chain is stepped as silence, so ESCUCHA still advances by one sample.
        const float through = escucha.step (sideChain != nullptr ? sideChain[sampleIndex] : 0.0f);
        const auto& heard = escucha.globalSources();
        std::copy (heard.begin(), heard.end(), globalSources);

        // THROUGH: the gained side chain, mono into both sides of the main sums.
        mainL = through;
        mainR = through;
    }

    // The sends have two channels from prepare(), but the output may have fewer, so only the
    // output is checked. A mono output keeps the left sum alone.
    void Engine::writeSums (juce::AudioBuffer<float>& buffer, int sampleIndex, float mainL, float mainR,
                            float echoL, float echoR, float spaceL, float spaceR)
    {
        if (buffer.getNumChannels() > 0)
            buffer.setSample (0, sampleIndex, mainL);
        if (buffer.getNumChannels() > 1)
            buffer.setSample (1, sampleIndex, mainR);
        sendEcho.setSample (0, sampleIndex, echoL);
        sendEcho.setSample (1, sampleIndex, echoR);
        sendSpace.setSample (0, sampleIndex, spaceL);
        sendSpace.setSample (1, sampleIndex, spaceR);
    }

    void Engine::runSpace (const Controls& controls, juce::AudioBuffer<float>& buffer, int numSamples)
    {
        // These returns come before the type check, so a type changed while SPACE is off is
        // noticed, and the tail emptied, on the first block that runs again.
        if (! isOn (controls[kSpaceOn]) || buffer.getNumChannels() < 2 || ! space.isPrepared())
            return;

        // A new type starts from an empty tail.
        const int type = choiceIndex (controls[kSpaceType], SpaceReverb::typeCount - 1);
        if (type != spaceType)
        {
            spaceType = type;
            space.reset();
        }

        SpaceReverb::Params params;
        params.type = type;
        params.size = controls[kSpaceSize];
        params.decay = controls[kSpaceDecay];
        params.level = controls[kSpaceLevel];
        params.exactFormulas = exactFormulas;
        params.stayAwake = stayAwake;
        space.process (sendSpace.getReadPointer (0), sendSpace.getReadPointer (1), buffer.getWritePointer (0),
                       buffer.getWritePointer (1), numSamples, params);
    }

    void Engine::runEcho (const Controls& controls, juce::AudioBuffer<float>& buffer, int numSamples)
    {
        if (! isOn (controls[kEchoOn]) || buffer.getNumChannels() < 2 || ! echo.isPrepared())
            return;

        Echo::Params params;
        params.type = choiceIndex (controls[kEchoType], Echo::typeCount - 1);
        params.beats = getEchoTimeBeats (choiceIndex (controls[kEchoTime], 8));
        // The last positive tempo keeps the delay time defined when the transport reports none:
        // 0.75 beats at 120 BPM is 0.375 s, or 18000 samples at 48 kHz.
        params.bpm = lastBpm;
        params.feedback = controls[kEchoFeedback];
        params.level = controls[kEchoLevel];
        params.exactFormulas = exactFormulas;
        params.stayAwake = stayAwake;
        echo.process (sendEcho.getReadPointer (0), sendEcho.getReadPointer (1), buffer.getWritePointer (0),
                      buffer.getWritePointer (1), numSamples, params);
    }

    void Engine::runOutput (const Controls& controls, juce::AudioBuffer<float>& buffer, int numSamples)
    {
        if (buffer.getNumChannels() < 1)
            return;
        // Unlike SPACE and ECHO this also runs on a mono output, passing null for the right side.
        // It comes last, so it works on the wet signals too.
        applyOutputStage (outputGain, buffer.getWritePointer (0),
                          buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr, numSamples,
                          controls[kOutput], sampleRate, exactFormulas);
    }
}

#include "engine/Engine.h"

// The global stages around the voices: ESCUCHA and DIRECTORIO, the per-sample sums, SPACE, ECHO
// and OUTPUT. Until they land the sums are written out dry and the whole-block stages pass.
namespace vorn::tembra
{
    void Engine::prepareEffects()
    {
    }

    void Engine::beginListening (const Controls&)
    {
    }

    void Engine::listen (const float*, int, float&, float&)
    {
    }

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

    void Engine::runSpace (const Controls&, juce::AudioBuffer<float>&, int)
    {
    }

    void Engine::runEcho (const Controls&, juce::AudioBuffer<float>&, int)
    {
    }

    void Engine::runOutput (const Controls&, juce::AudioBuffer<float>&, int)
    {
    }
}

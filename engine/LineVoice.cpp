#include "engine/Engine.h"

// The line voice: control smoothing, strikes and the per-sample render of each line.
// Until the voice lands the lines stay silent.
namespace vorn::tembra
{
    void Engine::prepareVoices()
    {
    }

    void Engine::updateControls (const Controls&, int)
    {
    }

    void Engine::strike (int, float)
    {
    }

    void Engine::renderLine (int, double, float&, float&, float&, float&, float&, float&,
                             const vorn::multiout::Targets*, int)
    {
    }
}

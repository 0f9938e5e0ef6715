#include "engine/Engine.h"

// CRUCE: the wanderer that moves the working copy of the cords at musical intervals.
// Until it lands the cords stay where the hand-off put them.
namespace vorn::tembra
{
    void Engine::restoreCruce (const Controls&)
    {
    }

    void Engine::scheduleHops (const Controls&, const BlockTime&)
    {
    }

    void Engine::hop (const Controls&)
    {
    }
}

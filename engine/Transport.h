#pragma once

#include <cstdint>

namespace vorn::tembra
{
    // The transport of one audio block, as the processor reads it from the host's play head.
    // With hostSync false (the standalone application) the engine runs its own clock instead.
    struct Transport
    {
        bool hostSync = false;
        bool playing = false;
        double bpm = 120.0;
        double ppqPosition = 0.0;
        std::int32_t timeSigNumerator = 4;
    };
}

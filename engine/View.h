#pragma once

#include <cstdint>

namespace vorn::tembra
{
    // What the editor shows of the running engine. The audio thread writes it at the end of each
    // block under the engine's viewLock; the editor copies it whole.
    struct View
    {
        std::int32_t step[8] { -1, -1, -1, -1, -1, -1, -1, -1 }; // playing step per line, -1 when stopped or SEQUENCER is off
        float level[8] {};                                       // output level per line, peak with decay
        float sourceLevel[8][14] {};                             // cord source levels per line and source
        float strike[8] {};                                      // strike lamp per line
        float lfo[8] {};                                         // ESPERA LFO output per line
        float envelope[8] {};                                    // LLAMADA envelope output per line
        float deriva[8] {};                                      // DERIVA drift per line
        float cordAmount[32] {};                                 // live amount of each cord, 0 beyond the count
        std::int32_t cordDest[32] {};                            // live destination of each cord, -1 beyond the count
        float hopFlash = 0.0f;                                   // CRUCE hop lamp
        bool cruceOn = false;
        bool viewPlaying = false; // the transport's play flag, whatever the tempo
        bool viewFill = false;
        float cpuLoad = 0.0f; // smoothed share of the block's time spent rendering
    };

    static_assert (sizeof (View) == 908, "View is copied whole between threads; keep its layout");
}

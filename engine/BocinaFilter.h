#pragma once

#include "engine/FormantFilter.h"
#include "engine/StateVariableFilter.h"

namespace vorn::tembra
{
    // BOCINA's filter types, in the order of the FILTER TYPE choice.
    enum class FilterType
    {
        lp12 = 0,
        lp24,
        bandPass,
        highPass,
        notch,
        vowel
    };

    // BOCINA's filter: two state-variable filters (the second only for LP24) and the three VOWEL
    // formant filters. Each type keeps its own states; switching types leaves the others alone.
    struct BocinaFilter
    {
        StateVariableFilter first;
        StateVariableFilter second;
        FormantBank vowelBank;
        LastResult<2> gain; // the frequency warp of the last cutoff and rate

        // One sample of type `type` (held inside 0..5) at cutoff cutoffHz, resonance 0..1 and
        // vowel position 0..1 (used by VOWEL only); exact: the library's tan for the warp, else
        // the approximation.
        float process (int type, float x, float cutoffHz, float resonance, float vowelPosition, float sampleRate,
                       bool exact = true) noexcept;

        void reset() noexcept;
    };
}

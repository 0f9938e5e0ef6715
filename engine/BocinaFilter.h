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

        // The fast formulas' warps: of the type's filter (the first) or of the three formants,
        // for the cutoff, vowel, rate and type they were made for.
        std::array<OctaveWarp, 3> warps;
        std::array<NearbyResult<0>, 3> warpNear;
        LastResult<4, bool> warpsFor;

        // One sample of type `type` (held inside 0..5) at cutoff cutoffHz, resonance 0..1 and
        // vowel position 0..1 (used by VOWEL only); exact: the library's tan for the warp, else
        // the approximation.
        float process (int type, float x, float cutoffHz, float resonance, float vowelPosition, float sampleRate,
                       bool exact = true) noexcept;

        // The same sample by the fast formulas, the cutoff being cutoffHz x 2^octaves: each warp
        // follows the octaves on its expansion (octaveWarpExpansion), made again only when they
        // leave its reach or the cutoff, vowel, rate or type change.
        float processFast (int type, float x, float cutoffHz, float octaves, float resonance, float vowelPosition,
                           float sampleRate) noexcept;

        void reset() noexcept;

    private:
        // The state-variable types (all but VOWEL) at the warp g.
        float stateVariable (FilterType filterType, float x, float g, float resonance) noexcept;
    };
}

#pragma once

#include "engine/LastResult.h"
#include "engine/StateVariableFilter.h"

#include <array>

namespace vorn::tembra
{
    // The three formant frequencies (Hz) of a vowel position 0..1 that runs A, E, I, O, U in
    // equal steps, blending straight between neighbouring vowels, then multiplied by scale.
    // A position outside 0..1 (or not a number) is held inside it.
    std::array<float, 3> formantFrequencies (float position, float scale) noexcept;

    // The weights of the three formants in a FormantBank's sum.
    inline constexpr std::array<float, 3> kFormantWeights { 1.0f, 0.55f, 0.3f };

    // Three band-pass filters in parallel, one per formant, summed with the weights 1, 0.55, 0.3.
    // Serves the VOCAL model and BOCINA's VOWEL type.
    struct FormantBank
    {
        std::array<StateVariableFilter, 3> filters;
        std::array<LastResult<2>, 3> gains; // each filter's frequency warp, made again only on a change

        float process (float x, const std::array<float, 3>& formantsHz, float k, float sampleRate) noexcept;
        void reset() noexcept;
    };
}

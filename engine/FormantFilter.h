#pragma once

#include "engine/LastResult.h"
#include "engine/StateVariableFilter.h"

#include <array>
#include <bit>
#include <cstdint>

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

        // process (x, formantFrequencies (position, scale), k, sampleRate) bit for bit, with the
        // three filters' coefficients made again only when one of the four inputs changes.
        float processVowel (float x, float position, float scale, float k, float sampleRate) noexcept
        {
            const std::array<std::uint32_t, 4> key { std::bit_cast<std::uint32_t> (position), std::bit_cast<std::uint32_t> (scale),
                                                     std::bit_cast<std::uint32_t> (k), std::bit_cast<std::uint32_t> (sampleRate) };
            if (! vowelKnown || key != vowelKey)
                makeVowelCoefficients (key, position, scale, k, sampleRate);
            float sum = 0.0f;
            for (size_t j = 0; j < 3; ++j)
                sum += kFormantWeights[j] * filters[j].step (x, vowelCoefficients[j]).band;
            return sum;
        }

        void reset() noexcept;

    private:
        void makeVowelCoefficients (const std::array<std::uint32_t, 4>& key, float position, float scale, float k, float sampleRate) noexcept;

        std::array<SvfCoefficients, 3> vowelCoefficients {}; // for the inputs of vowelKey
        std::array<std::uint32_t, 4> vowelKey {};
        bool vowelKnown = false;
    };
}

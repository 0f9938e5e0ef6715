/*
 * Turns a vowel position into three formant frequencies and runs a sample through band-pass
 * filters tuned to them. Both processing paths share the same filter states; they differ in how
 * the coefficients are obtained.
 */
#include "engine/FormantFilter.h"

#include <algorithm>

namespace vorn::tembra
{
    namespace
    {
        // Formants F1, F2, F3 in Hz of the vowels A, E, I, O, U.
        constexpr float kFormants[5][3] = {
            { 730.0f, 1090.0f, 2440.0f },
            { 530.0f, 1840.0f, 2480.0f },
            { 270.0f, 2290.0f, 3010.0f },
            { 570.0f, 840.0f, 2410.0f },
            { 300.0f, 870.0f, 2240.0f },
        };
    }

    std::array<float, 3> formantFrequencies (float position, float scale) noexcept
    {
        float v = position * 4.0f;
        // Negated so that a NaN also becomes 0 before the cast to int.
        if (! (v >= 0.0f))
            v = 0.0f;
        v = std::min (v, 4.0f);
        // Capped at 3 so row u + 1 exists: position 1 gives u = 3, lambda = 1. Position 0.3 gives
        // v = 1.2, so F1 is 530 - 260 x 0.2 = 478 Hz before scaling.
        const int u = std::min (static_cast<int> (v), 3);
        const float lambda = v - static_cast<float> (u);

        std::array<float, 3> formants {};
        for (int j = 0; j < 3; ++j)
            formants[(size_t) j] = (kFormants[u][j] + (kFormants[u + 1][j] - kFormants[u][j]) * lambda) * scale;
        return formants;
    }

    float FormantBank::process (float x, const std::array<float, 3>& formantsHz, float k, float sampleRate) noexcept
    {
        float sum = 0.0f;
        for (size_t j = 0; j < 3; ++j)
            sum += kFormantWeights[j] * filters[j].step (x, gains[j](svfGain, formantsHz[j], sampleRate), k).band;
        return sum;
    }

    void FormantBank::makeVowelCoefficients (const std::array<std::uint32_t, 4>& key, float position, float scale, float k, float sampleRate) noexcept
    {
        const auto formants = formantFrequencies (position, scale);
        for (size_t j = 0; j < 3; ++j)
            vowelCoefficients[j] = svfCoefficients (svfGain (formants[j], sampleRate), k);
        // Stored with the coefficients it describes, since processVowel reuses them while the key
        // matches.
        vowelKey = key;
        vowelKnown = true;
    }

    void FormantBank::reset() noexcept
    {
        // The vowel coefficients stay valid, as they depend on the inputs alone.
        for (auto& filter : filters)
            filter.reset();
    }
}

#include "engine/BocinaFilter.h"

#include <algorithm>

namespace vorn::tembra
{
    float BocinaFilter::process (int type, float x, float cutoffHz, float resonance, float vowelPosition, float sampleRate, bool exact) noexcept
    {
        const auto filterType = static_cast<FilterType> (std::clamp (type, 0, 5));

        if (filterType == FilterType::vowel)
        {
            const float k = 0.3f - 0.26f * resonance;
            const auto formants = formantFrequencies (vowelPosition, std::clamp (cutoffHz / 900.0f, 0.25f, 4.0f));
            return 2.2f * k * vowelBank.process (x, formants, k, sampleRate);
        }

        return stateVariable (filterType, x, gain (exact ? svfGain : svfGainFast, cutoffHz, sampleRate), resonance);
    }

    float BocinaFilter::stateVariable (FilterType filterType, float x, float g, float resonance) noexcept
    {
        const float k = 2.0f - 1.96f * resonance;

        if (filterType == FilterType::lp24)
        {
            const float firstLow = first.step (x, g, 1.6f).low;
            return second.step (firstLow, g, k).low;
        }

        const auto out = first.step (x, g, k);
        switch (filterType)
        {
            case FilterType::lp12: return out.low;
            case FilterType::bandPass: return k * out.band;
            case FilterType::highPass: return x - k * out.band - out.low;
            case FilterType::notch: return x - k * out.band;
            case FilterType::lp24:
            case FilterType::vowel: break;
        }
        return 0.0f;
    }

    float BocinaFilter::processFast (int type, float x, float cutoffHz, float octaves, float resonance, float vowelPosition,
                                     float sampleRate) noexcept
    {
        const auto filterType = static_cast<FilterType> (std::clamp (type, 0, 5));
        const bool vowel = filterType == FilterType::vowel;
        const float highest = 0.45f * sampleRate;

        // A new cutoff, vowel, rate or type: new bounds and angles, and every expansion made
        // again.
        const auto makeWarps = [this, highest] (float isVowel, float cutoff, float position, float rate)
        {
            if (isVowel != 0.0f)
            {
                // The formants scale with the cutoff over 900 Hz, the scale held inside 0.25..4,
                // each formant then inside 10 Hz .. 0.45 x rate.
                const auto formants = formantFrequencies (position, 1.0f);
                for (size_t j = 0; j < 3; ++j)
                {
                    const float f = formants[j];
                    const float high = std::min (highest, 4.0f * f);
                    warps[j] = octaveWarp (f * (cutoff / 900.0f), std::min (std::max (10.0f, 0.25f * f), high), high, rate);
                }
            }
            else
            {
                warps[0] = octaveWarp (cutoff, 10.0f, highest, rate);
            }
            for (auto& near : warpNear)
                near.forget();
            return true;
        };
        warpsFor (makeWarps, vowel ? 1.0f : 0.0f, cutoffHz, vowel ? vowelPosition : 0.0f, sampleRate);

        const auto warpAt = [this, octaves] (size_t j)
        {
            return warpNear[j]([this, j] (float e)
                               { return octaveWarpExpansion (e, warps[j]); },
                               octaves);
        };

        if (vowel)
        {
            const float k = 0.3f - 0.26f * resonance;
            const std::array<float, 3> gains { warpAt (0), warpAt (1), warpAt (2) };
            return 2.2f * k * vowelBank.processWarped (x, gains, k);
        }

        return stateVariable (filterType, x, warpAt (0), resonance);
    }

    void BocinaFilter::reset() noexcept
    {
        first.reset();
        second.reset();
        vowelBank.reset();
    }
}

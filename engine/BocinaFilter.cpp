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

        const float g = gain (exact ? svfGain : svfGainFast, cutoffHz, sampleRate);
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

    void BocinaFilter::reset() noexcept
    {
        first.reset();
        second.reset();
        vowelBank.reset();
    }
}

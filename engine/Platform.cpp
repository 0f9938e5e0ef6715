/*
 * Wraps JUCE's high-resolution clock and its vector clear behind plain types.
 */
#include "engine/Platform.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vorn::platform
{
    std::int64_t monotonicTicks() noexcept
    {
        return juce::Time::getHighResolutionTicks();
    }

    double secondsPerTick() noexcept
    {
        // The division runs on the first call only; the static keeps its result for later calls.
        static const double perTick =
            1.0 / static_cast<double> (juce::Time::getHighResolutionTicksPerSecond());
        return perTick;
    }

    void clearSamples (float* samples, int numSamples) noexcept
    {
        if (samples != nullptr && numSamples > 0)
            juce::FloatVectorOperations::clear (samples, numSamples);
    }
}

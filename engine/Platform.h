#pragma once

#include <cstdint>

// The few services of the operating system that the instrument's core uses, behind functions of
// our own so the rest of the code never names a platform API.
namespace vorn::platform
{
    // Monotonic clock in ticks; never goes backwards, unaffected by wall-clock changes.
    std::int64_t monotonicTicks() noexcept;

    // Seconds per tick of monotonicTicks().
    double secondsPerTick() noexcept;

    // Seconds between two readings of monotonicTicks().
    inline double secondsBetween (std::int64_t startTicks, std::int64_t endTicks) noexcept
    {
        return static_cast<double> (endTicks - startTicks) * secondsPerTick();
    }

    // Sets numSamples floats to 0; safe on the audio thread. numSamples <= 0 does nothing.
    void clearSamples (float* samples, int numSamples) noexcept;
}

#pragma once

namespace vorn::tembra
{
    // OUTPUT: the smoothed output gain and the tanh soft clip over the main output.
    struct OutputStage
    {
        // Smoothed linear gain; negative means the next block takes its target at once.
        float outputGain = -1.0f;

        void reset() noexcept { outputGain = -1.0f; }

        // Glides the gain toward OUTPUT (dB) with a 10 ms one-pole and soft-clips every sample
        // of the main output into -1..1. right may be null (mono output).
        void process (float* left, float* right, int n, float outputDb, double sampleRate) noexcept;
    };
}

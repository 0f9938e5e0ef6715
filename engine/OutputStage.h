#pragma once

namespace vorn::tembra
{
    // OUTPUT over n samples of the main output: glides outputGain (linear; negative = take the
    // target at once) toward OUTPUT in dB with a 10 ms one-pole and soft-clips every sample into
    // -1..1 with tanh (the library's with exactFormulas, else the approximation of
    // engine/FastMath.h). right may be null (a mono output). A sample that is not a number leaves
    // as silence.
    void applyOutputStage (float& outputGain, float* left, float* right, int n, float outputDb,
                           double sampleRate, bool exactFormulas = true) noexcept;
}

#include "engine/OutputStage.h"

#include "engine/DspFilters.h"
#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace vorn::tembra
{
    namespace
    {
        constexpr double smoothingSeconds = 0.01;

        inline float softClip (float sample, float gain) noexcept
        {
            const float y = std::tanh (sample * gain);
            return std::isfinite (y) ? y : 0.0f;
        }

        // fast::tanh gives 0 for a NaN and is finite everywhere else.
        inline float fastSoftClip (float sample, float gain) noexcept
        {
            return fast::tanh (sample * gain);
        }
    }

    void applyOutputStage (float& outputGain, float* left, float* right, int n, float outputDb,
                           double sampleRate, bool exactFormulas) noexcept
    {
        if (left == nullptr || n <= 0)
            return;

        const float target = outputDb <= -100.0f || ! std::isfinite (outputDb) ? 0.0f : std::pow (10.0f, outputDb / 20.0f);
        if (outputGain < 0.0f)
            outputGain = target;
        const float coefficient = dsp::smoothingCoefficient (smoothingSeconds, sampleRate);
        const float snap = 1.0e-5f * target + 1.0e-7f;

        // A silent block at a settled gain stays silent (tanh keeps the sign of a zero): the
        // engine's default formulas skip it.
        const auto silent = [n] (const float* x)
        { return x == nullptr || std::all_of (x, x + n, [] (float v)
                                              { return v == 0.0f; }); };
        if (! exactFormulas && outputGain == target && silent (left) && silent (right))
            return;

        const auto clip = exactFormulas ? softClip : fastSoftClip;
        for (int s = 0; s < n; ++s)
        {
            if (outputGain != target)
            {
                // In single precision the step can fall below half a unit of the gain before the
                // gain is inside the snap distance (near 2, from about 3e-5 away): a step that no
                // longer moves it ends the glide as well, so it never stalls short of the target.
                const float next = outputGain + (target - outputGain) * coefficient;
                outputGain = next == outputGain || std::abs (target - next) <= snap ? target : next;
            }
            left[s] = clip (left[s], outputGain);
            if (right != nullptr)
                right[s] = clip (right[s], outputGain);
        }
    }
}

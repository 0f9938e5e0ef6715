// The effect stages alone: SPACE in each type and ECHO in each type over a steady noise send at
// 48 kHz in 128-sample blocks, with the engine's default formulas and with the exact ones (both
// awake: the send never falls silent), single thread. One line per stage for scripts:
// stage=<name> xrt=<factor> ref_xrt=<factor>.

#include "bench/BenchClock.h"
#include "engine/Echo.h"
#include "engine/SpaceReverb.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdio>
#include <vector>

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 128;
    constexpr double kSeconds = 4.0;

    using vorn::tembra::bench::threadCpuSeconds;

    // Seconds of audio per CPU second of one effect over the noise.
    template <typename Effect, typename Params>
    double realtimeFactor (Effect& effect, const Params& params, const std::vector<float>& noise)
    {
        juce::ScopedNoDenormals noDenormals;
        std::vector<float> left ((size_t) kBlock), right ((size_t) kBlock);
        const auto blocks = (int) (kSeconds * kRate / kBlock);
        const double start = threadCpuSeconds();
        for (int b = 0; b < blocks; ++b)
        {
            const float* in = noise.data() + (size_t) ((b * kBlock) % ((int) noise.size() - kBlock));
            effect.process (in, in, left.data(), right.data(), kBlock, params);
        }
        return kSeconds / std::max (threadCpuSeconds() - start, 1.0e-9);
    }
}

int main()
{
    juce::Random random (7);
    std::vector<float> noise ((size_t) kRate);
    for (auto& v : noise)
        v = 0.2f * (random.nextFloat() * 2.0f - 1.0f);

    const char* spaceNames[] = { "space_hall", "space_room", "space_plate", "space_spring", "space_shimmer", "space_cloud" };
    for (int type = 0; type < vorn::SpaceReverb::typeCount; ++type)
    {
        double factors[2] {};
        for (const bool exact : { false, true })
        {
            vorn::SpaceReverb reverb;
            reverb.prepare (kRate);
            vorn::SpaceReverb::Params params;
            params.type = type;
            params.decay = 4.0f;
            params.exactFormulas = exact;
            params.stayAwake = exact;
            factors[exact ? 1 : 0] = realtimeFactor (reverb, params, noise);
        }
        std::printf ("stage=%s xrt=%.1f ref_xrt=%.1f\n", spaceNames[type], factors[0], factors[1]);
    }

    const char* echoNames[] = { "echo_tape", "echo_digital", "echo_bucket", "echo_reverse" };
    for (int type = 0; type < vorn::tembra::Echo::typeCount; ++type)
    {
        double factors[2] {};
        for (const bool exact : { false, true })
        {
            vorn::tembra::Echo echo;
            echo.prepare (kRate);
            vorn::tembra::Echo::Params params;
            params.type = type;
            params.exactFormulas = exact;
            params.stayAwake = exact;
            factors[exact ? 1 : 0] = realtimeFactor (echo, params, noise);
        }
        std::printf ("stage=%s xrt=%.1f ref_xrt=%.1f\n", echoNames[type], factors[0], factors[1]);
    }
    return 0;
}

// Render benchmark: drives Engine::process over the fixed scenes at 48 kHz with 128- and
// 512-sample blocks, single thread, and prints the realtime factor (seconds of audio rendered per
// second of CPU) of each, then one line per run for scripts: scene=<name> block=<n> xrt=<factor>.
//
// Usage: bench_render [seconds] [scene ...]. Without arguments every scene is measured over
// 20 s of audio; a shorter length and a choice of scenes serve profiling and quick comparisons.

#include "bench/RenderScenes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
    using namespace vorn::tembra;

    constexpr double kRate = 48000.0;
    constexpr double kWarmUpSeconds = 1.0;
    constexpr double kDefaultMeasuredSeconds = 20.0;

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    double realtimeFactor (const bench::Scene& scene, int block, double measuredSeconds)
    {
        juce::ScopedNoDenormals noDenormals;
        auto engine = std::make_unique<Engine>();
        engine->prepare (kRate, block);
        engine->seedLineGenerators (1);
        bench::loadScene (*engine, scene);

        juce::AudioBuffer<float> buffer (2, block);
        const juce::MidiBuffer midi;
        const Transport transport; // the engine's own clock
        std::vector<float> sideChain ((size_t) block, 0.0f);

        auto render = [&] (double seconds)
        {
            const auto blocks = (long long) (seconds * kRate / block);
            for (long long b = 0; b < blocks; ++b)
                engine->process (scene.controls, buffer, midi, transport, nullptr, sideChain.data());
            return (double) blocks * block / kRate;
        };

        render (kWarmUpSeconds);
        const double start = threadCpuSeconds();
        const double rendered = render (measuredSeconds);
        const double cpu = threadCpuSeconds() - start;
        return rendered / std::max (cpu, 1.0e-9);
    }
}

int main (int argc, char** argv)
{
    const bench::Scene scenes[] = { bench::idleScene(), bench::fullScene(), bench::heavyScene() };
    const int blocks[] = { 128, 512 };

    double measuredSeconds = kDefaultMeasuredSeconds;
    if (argc > 1)
    {
        measuredSeconds = std::atof (argv[1]);
        if (! (measuredSeconds > 0.0))
        {
            std::fprintf (stderr, "usage: %s [seconds] [idle|full|heavy ...]\n", argv[0]);
            return 2;
        }
    }

    auto chosen = [&] (const char* name)
    {
        if (argc <= 2)
            return true;
        for (int a = 2; a < argc; ++a)
            if (std::strcmp (argv[a], name) == 0)
                return true;
        return false;
    };

    struct Result
    {
        const char* name;
        int block;
        double xrt;
    };
    std::vector<Result> results;
    for (const auto& scene : scenes)
        for (const int block : blocks)
        {
            if (! chosen (scene.name))
                continue;
            const double xrt = realtimeFactor (scene, block, measuredSeconds);
            std::printf ("%-6s block %3d: %8.1f x realtime (%.2f %% of one core)\n", scene.name, block, xrt, 100.0 / xrt);
            std::fflush (stdout);
            results.push_back ({ scene.name, block, xrt });
        }

    for (const auto& r : results)
        std::printf ("scene=%s block=%d xrt=%.2f\n", r.name, r.block, r.xrt);
    return 0;
}

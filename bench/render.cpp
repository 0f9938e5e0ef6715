// Render benchmark: drives Engine::process over the fixed scenes at 48 kHz with 128- and
// 512-sample blocks, single thread, and prints the realtime factor (seconds of audio rendered per
// second of CPU) of each: the engine as it runs (approximations, silent stages asleep) and, in the
// same run, the reference engine (the library's functions, nothing asleep). The two render in
// alternating slices, so a change in the machine's speed during the run touches both alike. Then
// one line per run for scripts: scene=<name> block=<n> xrt=<factor> ref_xrt=<factor>.
//
// Usage: bench_render [seconds] [scene ...] [--only=fast|reference]. Without arguments every
// scene is measured over 20 s of audio for each engine; a shorter length, a choice of scenes and
// one engine alone (the other is not run, its factor prints as 0) serve profiling and quick
// comparisons, e.g. under valgrind --tool=callgrind.

#include "bench/BenchClock.h"
#include "bench/RenderScenes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    using namespace vorn::tembra;

    constexpr double kRate = 48000.0;
    constexpr double kWarmUpSeconds = 1.0;
    constexpr double kDefaultMeasuredSeconds = 20.0;
    constexpr int kSlices = 10;

    using vorn::tembra::bench::threadCpuSeconds;

    // One engine playing a scene, rendering whole blocks on demand.
    struct Player
    {
        Player (const bench::Scene& s, int blockSize, bool exact)
            : scene (s), block (blockSize), buffer (2, blockSize), sideChain ((size_t) blockSize, 0.0f)
        {
            engine->prepare (kRate, block);
            engine->setExactFormulas (exact);
            engine->seedLineGenerators (1);
            bench::loadScene (*engine, scene);
        }

        // Renders about `seconds` of audio; returns the CPU seconds it took and adds the audio
        // seconds rendered to `rendered`.
        double render (double seconds)
        {
            const auto blocks = (long long) (seconds * kRate / block);
            const double start = threadCpuSeconds();
            for (long long b = 0; b < blocks; ++b)
                engine->process (scene.controls, buffer, midi, transport, nullptr, sideChain.data());
            const double cpu = threadCpuSeconds() - start;
            rendered += (double) blocks * block / kRate;
            return cpu;
        }

        const bench::Scene& scene;
        const int block;
        std::unique_ptr<Engine> engine = std::make_unique<Engine>();
        juce::AudioBuffer<float> buffer;
        const juce::MidiBuffer midi;
        const Transport transport; // the engine's own clock
        std::vector<float> sideChain;
        double rendered = 0.0;
    };

    struct Factors
    {
        double xrt = 0.0, refXrt = 0.0;
    };

    // Which engines a run measures.
    struct Engines
    {
        bool fast = true, reference = true;
    };

    Factors realtimeFactors (const bench::Scene& scene, int block, double measuredSeconds, Engines engines)
    {
        juce::ScopedNoDenormals noDenormals;
        Player fast (scene, block, false), exact (scene, block, true);
        const auto run = [] (bool on, Player& player, double seconds)
        { return on ? player.render (seconds) : 0.0; };
        run (engines.fast, fast, kWarmUpSeconds);
        run (engines.reference, exact, kWarmUpSeconds);
        fast.rendered = exact.rendered = 0.0;

        double fastCpu = 0.0, exactCpu = 0.0;
        for (int slice = 0; slice < kSlices; ++slice)
        {
            fastCpu += run (engines.fast, fast, measuredSeconds / kSlices);
            exactCpu += run (engines.reference, exact, measuredSeconds / kSlices);
        }
        return { fast.rendered / std::max (fastCpu, 1.0e-9), exact.rendered / std::max (exactCpu, 1.0e-9) };
    }
}

int main (int argc, char** argv)
{
    const auto scenes = bench::allScenes();
    const int blocks[] = { 128, 512 };

    double measuredSeconds = kDefaultMeasuredSeconds;
    if (argc > 1)
    {
        measuredSeconds = std::atof (argv[1]);
        if (! (measuredSeconds > 0.0))
        {
            std::fprintf (stderr, "usage: %s [seconds] [idle|one|full|heavy ...] [--only=fast|reference]\n", argv[0]);
            return 2;
        }
    }

    Engines engines;
    std::vector<const char*> names;
    for (int a = 2; a < argc; ++a)
    {
        if (std::strcmp (argv[a], "--only=fast") == 0)
            engines = { true, false };
        else if (std::strcmp (argv[a], "--only=reference") == 0)
            engines = { false, true };
        else
            names.push_back (argv[a]);
    }

    auto chosen = [&] (const char* name)
    {
        return names.empty() || std::any_of (names.begin(), names.end(), [name] (const char* n)
                                             { return std::strcmp (n, name) == 0; });
    };

    struct Result
    {
        const char* name;
        int block;
        Factors factors;
    };
    std::vector<Result> results;
    for (const auto& scene : scenes)
        for (const int block : blocks)
        {
            if (! chosen (scene.name))
                continue;
            const auto f = realtimeFactors (scene, block, measuredSeconds, engines);
            std::printf ("%-6s block %3d: %9.1f x realtime (%.3f %% of one core); reference %7.1f x (%.2f %%), %.1f times faster\n",
                         scene.name, block, f.xrt, 100.0 / f.xrt, f.refXrt, 100.0 / f.refXrt, f.xrt / f.refXrt);
            std::fflush (stdout);
            results.push_back ({ scene.name, block, f });
        }

    for (const auto& r : results)
        std::printf ("scene=%s block=%d xrt=%.2f ref_xrt=%.2f\n", r.name, r.block, r.factors.xrt, r.factors.refXrt);
    return 0;
}

#include "bench/RenderScenes.h"
#include "engine/Engine.h"
#include "engine/LineStages.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

// The fast engine's own plumbing (its control pass on lanes, its cords resolved once a block)
// does the exact engine's arithmetic in another order of work: what it computes from the controls,
// the locks, the slides and the cords alone must stay bit for bit the exact engine's.
namespace
{
    using namespace vorn::tembra;

    constexpr double kRate = 48000.0;
    constexpr int kBlock = 128;

    std::unique_ptr<Engine> makeEngine (const bench::Scene& scene, bool exact)
    {
        auto engine = std::make_unique<Engine>();
        engine->prepare (kRate, kBlock);
        engine->setExactFormulas (exact);
        engine->stayAwake = true; // every line passes its controls each sub-block in both
        engine->seedLineGenerators (1);
        bench::loadScene (*engine, scene);
        return engine;
    }

    bool sameBits (float a, float b) { return std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b); }
}

TEST (FastPlumbing, controlsLocksSlidesAndCordAmountsMoveBitForBitAsInTheExactEngine)
{
    // "full" locks three controls on every step, "heavy" hops its cords with CRUCE every step;
    // a slide on line 2 and a control moved mid-run are added.
    for (auto scene : { bench::fullScene(), bench::heavyScene() })
    {
        SCOPED_TRACE (scene.name);
        for (auto& step : scene.pattern.lines[2].steps)
            step.slide = true;
        auto fast = makeEngine (scene, false);
        auto exact = makeEngine (scene, true);
        juce::AudioBuffer<float> buffer (2, kBlock);
        const juce::MidiBuffer midi;
        const Transport transport;
        const std::vector<float> sideChain ((size_t) kBlock, 0.0f);
        for (int b = 0; b < 300; ++b)
        {
            if (b == 150)
                scene.controls[(size_t) (3 * kParamsPerLine + kBocCutoff)] *= 0.5f;
            fast->process (scene.controls, buffer, midi, transport, nullptr, sideChain.data());
            exact->process (scene.controls, buffer, midi, transport, nullptr, sideChain.data());
            for (int line = 0; line < kNumLines; ++line)
            {
                const auto& f = fast->lineStates[(size_t) line];
                const auto& x = exact->lineStates[(size_t) line];
                for (int k = 0; k < kParamsPerLine; ++k)
                {
                    ASSERT_TRUE (sameBits (f.current[k], x.current[k])) << "block " << b << " line " << line << " control " << k;
                    ASSERT_TRUE (sameBits (f.controlTarget[k], x.controlTarget[k])) << "block " << b << " line " << line << " control " << k;
                }
                ASSERT_EQ (f.settled, x.settled) << "block " << b << " line " << line;
            }
            for (int c = 0; c < kMaxCords; ++c)
                ASSERT_TRUE (sameBits (fast->liveAmount[c], exact->liveAmount[c])) << "block " << b << " cord " << c;
        }
    }
}

TEST (FastPlumbing, resolvedCordsFollowCordsPublishedHoppedAndRestoredWhilePlaying)
{
    // After every block each line's resolved cords gather exactly what the cord sums give from
    // the engine's live cords: through CRUCE's hops, new cords handed over mid-run, and CRUCE
    // switched off (its cords restored).
    auto scene = bench::heavyScene();
    auto engine = makeEngine (scene, false);
    engine->stayAwake = false;
    juce::AudioBuffer<float> buffer (2, kBlock);
    const juce::MidiBuffer midi;
    const Transport transport;
    const std::vector<float> sideChain ((size_t) kBlock, 0.0f);
    for (int b = 0; b < 300; ++b)
    {
        if (b == 100)
            engine->publishCords (bench::fullScene().cords);
        if (b == 200)
            scene.controls[kCruOn] = 0.0f;
        engine->process (scene.controls, buffer, midi, transport, nullptr, sideChain.data());
        for (int line = 0; line < kNumLines; ++line)
        {
            auto& state = engine->lineStates[(size_t) line];
            const auto expected = voice::sumCords ({ engine->cordsTo[line], (size_t) engine->cordsToCount[line] }, engine->liveCords,
                                                   engine->liveAmount, engine->liveDest, engine->lineStates, engine->globalSources);
            const auto& gathered = voice::gatherCordSums (state.cords);
            for (int d = 0; d < kNumDests; ++d)
            {
                ASSERT_TRUE (sameBits (gathered.sum[d], expected.sum[d])) << "block " << b << " line " << line << " destination " << d;
                ASSERT_TRUE (sameBits (gathered.trigMax[d], expected.trigMax[d])) << "block " << b << " line " << line << " destination " << d;
            }
        }
    }
}

#include "bench/RenderScenes.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>
#include <vector>

// The engine as it runs (cheap formulas, silent stages asleep) against the engine kept exact
// (setExactFormulas): over the benchmark's scenes the two must differ by less than -80 dB of the
// signal (RMS) over the first second, where CRUCE's hops and the feedback paths have not yet had
// time to carry a rounding difference into a different sound. Whatever approximation is active
// is in the comparison, since both engines run the same code apart from the switch.
//
// And sleep alone (stayAwake, the formulas the same): a scene that stops, falls silent long
// enough for every effect to sleep and starts again must sound as it does kept awake.
namespace
{
    using namespace vorn::tembra;

    constexpr double kRate = 48000.0;
    constexpr int kBlock = 128;

    struct Render
    {
        std::vector<float> left, right;
    };

    std::unique_ptr<Engine> makeEngine (const bench::Scene& scene)
    {
        auto engine = std::make_unique<Engine>();
        engine->prepare (kRate, kBlock);
        engine->seedLineGenerators (1);
        bench::loadScene (*engine, scene);
        return engine;
    }

    // Renders `seconds` of the scene, playing as the scene says or as `playing` overrides per
    // block (the block's start time in seconds given).
    template <typename Playing>
    Render render (Engine& engine, const bench::Scene& scene, double seconds, Playing&& playing, Render out = {})
    {
        juce::ScopedNoDenormals noDenormals;
        juce::AudioBuffer<float> buffer (2, kBlock);
        const juce::MidiBuffer midi;
        const Transport transport;
        const std::vector<float> sideChain ((size_t) kBlock, 0.0f);
        const auto blocks = (int) (seconds * kRate / kBlock);
        for (int b = 0; b < blocks; ++b)
        {
            engine.standalonePlay = playing ((double) b * kBlock / kRate);
            engine.process (scene.controls, buffer, midi, transport, nullptr, sideChain.data());
            out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
            out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + kBlock);
        }
        return out;
    }

    double rms (const std::vector<float>& x)
    {
        double sum = 0.0;
        for (const float v : x)
            sum += (double) v * v;
        return std::sqrt (sum / (double) std::max<size_t> (x.size(), 1));
    }

    std::vector<float> difference (const std::vector<float>& a, const std::vector<float>& b)
    {
        std::vector<float> d (a.size());
        for (size_t i = 0; i < a.size(); ++i)
            d[i] = a[i] - b[i];
        return d;
    }
}

TEST (ExactFormulas, everyBenchSceneRendersWithinMinus80DecibelsOfTheExactEngineOverTheFirstSecond)
{
    for (const auto& scene : bench::allScenes())
    {
        SCOPED_TRACE (scene.name);
        auto fast = makeEngine (scene);
        auto exact = makeEngine (scene);
        exact->setExactFormulas (true);
        const auto asScene = [&scene] (double)
        { return scene.playing; };
        const auto a = render (*fast, scene, 1.0, asScene);
        const auto b = render (*exact, scene, 1.0, asScene);

        for (const auto channel : { &Render::left, &Render::right })
        {
            const double signal = rms (b.*channel);
            const double error = rms (difference (a.*channel, b.*channel));
            if (scene.playing)
            {
                ASSERT_GT (signal, 1.0e-3);
                EXPECT_LT (20.0 * std::log10 (std::max (error, 1.0e-30) / signal), -80.0);
            }
            else
            {
                EXPECT_EQ (signal, 0.0);
                EXPECT_EQ (error, 0.0);
            }
        }
    }
}

TEST (ExactFormulas, theSwitchSelectsExactFormulasAndWakefulnessTogether)
{
    Engine engine;
    EXPECT_FALSE (engine.exactFormulas);
    EXPECT_FALSE (engine.stayAwake);
    engine.setExactFormulas (true);
    EXPECT_TRUE (engine.exactFormulas);
    EXPECT_TRUE (engine.stayAwake);
    engine.setExactFormulas (false);
    EXPECT_FALSE (engine.exactFormulas || engine.stayAwake);
}

TEST (EngineSleep, aSceneThatFallsSilentAndPlaysAgainSoundsAsItDoesKeptAwake)
{
    // "one" at its defaults (SPACE PLATE, 2.4 s): 1 s playing, 8 s stopped (the reverb's tail
    // falls below -160 dBFS in about 6.5 s), 1 s playing again.
    const auto scene = bench::oneScene();
    auto sleeping = makeEngine (scene);
    auto awake = makeEngine (scene);
    awake->stayAwake = true;

    const auto playing = [] (double t)
    { return t < 1.0 || t >= 9.0; };
    bool slept = false;
    Render a, b;
    for (int second = 0; second < 10; ++second)
    {
        const auto shifted = [&playing, second] (double t)
        { return playing (t + second); };
        a = render (*sleeping, scene, 1.0, shifted, std::move (a));
        b = render (*awake, scene, 1.0, shifted, std::move (b));
        slept = slept || sleeping->space.isAsleep();
    }
    EXPECT_TRUE (slept);
    EXPECT_FALSE (awake->space.isAsleep());
    EXPECT_FALSE (sleeping->space.isAsleep()); // woken by the second start

    // Within -140 dBFS while stopped (the tail dying away, asleep, woken), and within rounding
    // (-120 dB) of the sound while playing.
    const auto second = [] (const std::vector<float>& x, double from, double to)
    { return std::vector<float> (x.begin() + (std::ptrdiff_t) (from * kRate), x.begin() + (std::ptrdiff_t) (to * kRate)); };
    for (const auto channel : { &Render::left, &Render::right })
    {
        const auto quietDifference = difference (second (a.*channel, 1.0, 9.0), second (b.*channel, 1.0, 9.0));
        float worst = 0.0f;
        for (const float d : quietDifference)
            worst = std::max (worst, std::abs (d));
        EXPECT_LE (worst, 1.0e-7f);

        // A sleeping stage also lets pass unheard what enters below -160 dBFS (the first
        // samples of an attack): the playing seconds may differ by rounding, no more.
        for (const double from : { 0.0, 9.0 })
        {
            const auto reference = second (b.*channel, from, from + 1.0);
            ASSERT_GT (rms (reference), 1.0e-3);
            EXPECT_LT (rms (difference (second (a.*channel, from, from + 1.0), reference)) / rms (reference), 1.0e-6) << from;
        }
    }
}

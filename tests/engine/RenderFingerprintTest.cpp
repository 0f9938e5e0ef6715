#include "RenderFingerprints.h"

#include "bench/RenderScenes.h"
#include "support/Fingerprint.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The exact engine's render of each bench scene, pinned bit for bit: a restructured voice, a
// moved stage or a changed compiler setting that alters one sample of one channel fails here.
// The fingerprint is a hash of the float bits of every sample (tolerance zero); the RMS of each
// channel is pinned beside it for the human reading a failure (relative tolerance 1e-6), so a
// change by rounding (RMS still equal) reads apart from a change of the sound. The values hold for
// this build's compiler and maths library: another libm may round its exp, sin and tanh otherwise.
namespace
{
    using namespace vorn::tembra;
    using vorn::test::Fingerprint;

    constexpr double kRate = 48000.0;
    constexpr int kBlock = 128;
    constexpr int kSamples = 2 * 48000; // two seconds

    // "full" with the branches the bench scenes leave at their defaults spread over the lines:
    // the three COLGAR modes, every ESPERA wave and mode, synced and free rates, fades, both
    // drives, SUB, glide, curves, pans, a line without COLGAR and one without LLAMADA, DIRECTORIO
    // quantising the PITCH cords, ESCUCHA listening to a tone, and lines 3 and 6 on their own
    // outputs (6 mono).
    bench::Scene everyStageScene()
    {
        bench::Scene scene = bench::fullScene();
        scene.name = "every stage";
        auto& c = scene.controls;
        c[kDirOn] = 1.0f;
        c[kDirScale] = 1.0f;
        c[kDirRoot] = 2.0f;
        c[kEscOn] = 1.0f;
        c[kSwing] = 0.2f;
        for (int line = 0; line < kNumLines; ++line)
        {
            const auto at = [&] (int k) -> float&
            { return c[(size_t) (line * kParamsPerLine + k)]; };
            at (kColMode) = (float) (line % 3);
            at (kColDrive) = 0.08f * (float) line;
            at (kColResponse) = 0.1f * (float) line;
            at (kBocDrive) = 0.12f * (float) (7 - line);
            at (kEspWave) = (float) (line % 6);
            at (kEspMode) = (float) ((line + 1) % 3);
            at (kEspSync) = line % 2 == 0 ? 0.0f : (float) (1 + line);
            at (kEspRate) = 0.5f + 1.5f * (float) line;
            at (kEspFade) = line % 3 == 0 ? 30.0f : 0.0f;
            at (kEspSkew) = 0.1f + 0.1f * (float) line;
            at (kEspDepth) = 0.8f;
            at (kTimSub) = line % 2 == 0 ? 0.4f : 0.0f;
            at (kLlaCurve) = 0.125f * (float) line;
            at (kLinePan) = -0.9f + 0.25f * (float) line;
        }
        c[(size_t) (1 * kParamsPerLine + kLineGlide)] = 40.0f;
        c[(size_t) (7 * kParamsPerLine + kColOn)] = 0.0f;
        c[(size_t) (5 * kParamsPerLine + kLlaOn)] = 0.0f;
        return scene;
    }

    struct Render
    {
        std::uint64_t fingerprint = 0;
        std::vector<double> rms; // per channel: left, right, then any line outputs
    };

    // Renders the scene from a freshly prepared exact engine (every line rendered every sample)
    // with the bench's settings (48 kHz, 128-sample blocks, line generators seeded from 1),
    // denormals flushed as in the audio callback.
    Render render (const bench::Scene& scene, bool ownOutputs)
    {
        juce::ScopedNoDenormals noDenormals;
        auto engine = std::make_unique<Engine>();
        engine->setExactFormulas (true);
        engine->prepare (kRate, kBlock);
        engine->seedLineGenerators (1);
        bench::loadScene (*engine, scene);

        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::AudioBuffer<float> lineOut (3, kBlock); // line 3 left and right, line 6 mono
        vorn::multiout::Targets targets;
        targets.left[3] = lineOut.getWritePointer (0);
        targets.right[3] = lineOut.getWritePointer (1);
        targets.left[6] = lineOut.getWritePointer (2);
        const juce::MidiBuffer midi;
        const Transport transport; // the engine's own clock
        std::vector<float> sideChain ((size_t) kBlock);

        const int channels = ownOutputs ? 5 : 2;
        std::vector<double> squares ((size_t) channels, 0.0);
        Fingerprint f;
        for (int done = 0; done < kSamples; done += kBlock)
        {
            for (int i = 0; i < kBlock; ++i)
                sideChain[(size_t) i] = ownOutputs ? 0.3f * (float) std::sin (0.0577 * (double) (done + i)) : 0.0f;
            lineOut.clear();
            engine->process (scene.controls, buffer, midi, transport, ownOutputs ? &targets : nullptr, sideChain.data());
            for (int ch = 0; ch < channels; ++ch)
            {
                const float* x = ch < 2 ? buffer.getReadPointer (ch) : lineOut.getReadPointer (ch - 2);
                for (int i = 0; i < kBlock; ++i)
                {
                    f.addFloat (x[i]);
                    squares[(size_t) ch] += (double) x[i] * (double) x[i];
                }
            }
        }

        Render result;
        result.fingerprint = f.value();
        for (const double s : squares)
            result.rms.push_back (std::sqrt (s / kSamples));
        return result;
    }

    struct Case
    {
        bench::Scene scene;
        bool ownOutputs = false;
    };

    std::vector<Case> cases()
    {
        return { { bench::idleScene(), false }, { bench::oneScene(), false }, { bench::fullScene(), false }, { bench::heavyScene(), false }, { everyStageScene(), true } };
    }

    const PinnedRender* pinnedFor (const std::string& name)
    {
        for (const auto& p : kPinnedRenders)
            if (name == p.scene)
                return &p;
        return nullptr;
    }

    void printTable (const std::vector<std::pair<std::string, Render>>& renders)
    {
        std::printf ("// Pinned renders of the bench scenes by the exact engine: two seconds at 48 kHz in\n"
                     "// 128-sample blocks, the FNV-1a hash of every sample's float bits and each channel's RMS\n"
                     "// (RenderFingerprintTest.cpp says how they are made). Printed by the test under\n"
                     "// VORN_REGENERATE=1; never edit by hand.\n"
                     "#pragma once\n\n#include <cstdint>\n\n"
                     "namespace\n{\n"
                     "    struct PinnedRender\n    {\n        const char* scene;\n        std::uint64_t fingerprint;\n"
                     "        int channels;\n        double rms[5];\n    };\n\n"
                     "    constexpr PinnedRender kPinnedRenders[] = {\n");
        for (const auto& [name, r] : renders)
        {
            std::printf ("        { \"%s\", 0x%016" PRIx64 "ULL, %d, {", name.c_str(), r.fingerprint, (int) r.rms.size());
            for (size_t ch = 0; ch < r.rms.size(); ++ch)
                std::printf ("%s %.9g", ch == 0 ? "" : ",", r.rms[ch]);
            std::printf (" } },\n");
        }
        std::printf ("    };\n}\n// End of the pinned renders.\n");
        std::fflush (stdout);
    }
}

TEST (RenderFingerprints, everyBenchSceneRendersBitForBitAsPinned)
{
    std::vector<std::pair<std::string, Render>> renders;
    for (const auto& c : cases())
        renders.emplace_back (c.scene.name, render (c.scene, c.ownOutputs));
    if (vorn::test::regeneratingPinnedValues())
        printTable (renders);

    EXPECT_EQ (std::size (kPinnedRenders), renders.size()) << "regenerate the table with VORN_REGENERATE=1";
    for (const auto& [name, r] : renders)
    {
        const auto* pinned = pinnedFor (name);
        ASSERT_NE (pinned, nullptr) << "no pinned render for scene " << name << "; regenerate with VORN_REGENERATE=1";
        ASSERT_EQ (pinned->channels, (int) r.rms.size()) << name;
        for (size_t ch = 0; ch < r.rms.size(); ++ch)
            EXPECT_NEAR (r.rms[ch], pinned->rms[ch], 1.0e-6 * pinned->rms[ch]) << name << " channel " << ch;
        EXPECT_EQ (r.fingerprint, pinned->fingerprint) << name << ": the render changed (by rounding if every RMS above matches)";
    }
}

TEST (RenderFingerprints, theScenesSoundAndTheRenderRepeats)
{
    // The pins mean something only if the scenes play and a render depends on nothing but the
    // scene: the same scene renders to the same bits twice, and a second's difference in one
    // control is seen.
    const auto full = bench::fullScene();
    const auto first = render (full, false);
    EXPECT_EQ (render (full, false).fingerprint, first.fingerprint);
    EXPECT_GT (first.rms[0], 0.01);
    EXPECT_GT (first.rms[1], 0.01);

    auto changed = full;
    changed.controls[(size_t) (5 * kParamsPerLine + kBocRes)] += 0.01f;
    EXPECT_NE (render (changed, false).fingerprint, first.fingerprint);

    const auto stages = render (everyStageScene(), true);
    for (size_t ch = 0; ch < stages.rms.size(); ++ch)
        EXPECT_GT (stages.rms[ch], 0.001) << "channel " << ch << " of the scene with line outputs";
}

#pragma once

#include "engine/Engine.h"
#include "model/MusicTables.h"
#include "model/ParamTable.h"
#include "model/Pattern.h"

#include <array>

// The fixed scenes the render benchmark and the soak test drive the engine with:
//   "idle"  transport stopped, nothing sounding;
//   "one"   one line playing a 16-step pattern, the seven others silent, every control (the
//           effects too) at its default, no cords: one voice played as from a keyboard;
//   "full"  eight lines playing a dense 16-step pattern with locks on every step, the seven
//           TIMBRE models spread across the lines, ECHO and SPACE HALL on, 16 cords;
//   "heavy" "full" with SPACE SPRING, CRUCE hopping every step and 32 cords.
namespace vorn::tembra::bench
{
    struct Scene
    {
        const char* name = "";
        Engine::Controls controls {};
        Pattern pattern;
        Cords cords;
        bool playing = false;
    };

    inline Engine::Controls tableDefaults()
    {
        Engine::Controls controls {};
        for (int i = 0; i < kNumParams; ++i)
            controls[(size_t) i] = getParamSpec (i).defaultValue;
        return controls;
    }

    inline Scene idleScene()
    {
        Scene scene;
        scene.name = "idle";
        scene.controls = tableDefaults();
        return scene;
    }

    inline Scene oneScene()
    {
        Scene scene;
        scene.name = "one";
        scene.playing = true;
        scene.controls = tableDefaults();
        auto& seq = scene.pattern.lines[0];
        seq.length = 16;
        for (int s = 0; s < 16; ++s)
        {
            auto& step = seq.steps[(size_t) s];
            step.trig = true;
            step.note = 48 + (s * 5) % 24;
            step.velocity = 0.6f + 0.02f * (float) s;
        }
        return scene;
    }

    // Cords from the line sources and ESCUCHA into destinations spread over the lines; the i-th
    // cord of a scene is always the same cord.
    inline Cord sceneCord (int i)
    {
        constexpr std::array<int, 10> sources { kSrcLlamadaEnv, kSrcEsperaLfo, kSrcDeriva, kSrcTimbreOut,
                                                kSrcVelocity, kSrcNote, kSrcAzar, kSrcGate,
                                                kSrcEscuchaEnvelope, kSrcColgarOut };
        Cord cord;
        cord.fromLine = i % kNumLines;
        cord.fromSource = sources[(size_t) (i % (int) sources.size())];
        cord.toLine = (i * 3 + 1) % kNumLines;
        cord.toDest = (i * 7) % kNumDests;
        cord.amount = (i % 2 == 0 ? 0.35f : -0.25f) + 0.01f * (float) (i % 5);
        return cord;
    }

    inline Scene fullScene()
    {
        Scene scene;
        scene.name = "full";
        scene.playing = true;
        scene.controls = tableDefaults();
        auto& c = scene.controls;
        c[kEchoOn] = 1.0f;
        c[kSpaceOn] = 1.0f;
        c[kSpaceType] = 0.0f; // HALL
        c[kSpaceDecay] = 4.0f;

        for (int line = 0; line < kNumLines; ++line)
        {
            const int base = line * kParamsPerLine;
            c[(size_t) (base + kTimModel)] = (float) (line % 7);
            c[(size_t) (base + kLineSendA)] = 0.3f;
            c[(size_t) (base + kLineSendB)] = 0.35f;
            c[(size_t) (base + kTimMorph)] = 0.3f;
            c[(size_t) (base + kBocType)] = (float) (line % 6);
            c[(size_t) (base + kLlaMode)] = (float) (line % 3);

            auto& seq = scene.pattern.lines[(size_t) line];
            seq.length = 16;
            for (int s = 0; s < 16; ++s)
            {
                auto& step = seq.steps[(size_t) s];
                step.trig = true;
                step.note = 36 + (s * 5 + line * 7) % 36;
                step.velocity = 0.5f + 0.03f * (float) s;
                step.length = 0.5f + 0.25f * (float) (s % 4);
                step.retrigCount = s % 5 == 0 ? 3 : 0;
                step.locks[0] = { kBocCutoff, 300.0f + 250.0f * (float) s };
                step.locks[1] = { kTimColor, 0.05f * (float) s };
                step.locks[2] = { kColDecay, 80.0f + 40.0f * (float) ((s + line) % 8) };
                step.lockCount = 3;
            }
        }

        for (int i = 0; i < 16; ++i)
            scene.cords.cords[(size_t) i] = sceneCord (i);
        scene.cords.count = 16;
        return scene;
    }

    inline Scene heavyScene()
    {
        Scene scene = fullScene();
        scene.name = "heavy";
        auto& c = scene.controls;
        c[kSpaceType] = 3.0f; // SPRING
        c[kCruOn] = 1.0f;
        c[kCruEvery] = 0.0f; // every step
        c[kCruHop] = 0.5f;
        c[kCruPull] = 0.3f;
        for (int i = 0; i < kMaxCords; ++i)
            scene.cords.cords[(size_t) i] = sceneCord (i);
        scene.cords.count = kMaxCords;
        return scene;
    }

    // Every scene, in the order the benchmark measures them.
    inline std::array<Scene, 4> allScenes()
    {
        return { idleScene(), oneScene(), fullScene(), heavyScene() };
    }

    // Hands the scene's pattern and cords to the engine and sets its own clock playing or not.
    inline void loadScene (Engine& engine, const Scene& scene)
    {
        engine.publishPattern (scene.pattern, -1);
        engine.publishCords (scene.cords);
        engine.standalonePlay = scene.playing;
    }
}

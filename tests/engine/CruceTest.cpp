#include "EngineRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using vorn::tembra::Cord;
    using vorn::tembra::Cords;
    using vorn::tembra::Engine;
    using vorn::tembra::test::EngineRig;

    Cord makeCord (float amount, int dest, bool anchored = false)
    {
        Cord c;
        c.fromLine = 0;
        c.fromSource = 4;
        c.toLine = 0;
        c.toDest = dest;
        c.amount = amount;
        c.anchored = anchored;
        return c;
    }

    Cords makeCords (std::initializer_list<Cord> list)
    {
        Cords cords;
        for (const auto& c : list)
            cords.cords[(size_t) cords.count++] = c;
        return cords;
    }

    // Sample offsets of the hop events of the block just rendered.
    std::vector<int> hopOffsets (const Engine& engine)
    {
        std::vector<int> offsets;
        for (int i = 0; i < engine.eventCount; ++i)
            if (engine.events[i].kind == Engine::hopEvent)
                offsets.push_back (engine.events[i].sampleOffset);
        return offsets;
    }

    struct Hop
    {
        float target;
        int dest;
    };

    // Plays from beat 0 at 120 BPM with CRUCE hopping every step (0.25 beats, 6000 samples) and
    // returns the working copy of every cord after each of the first `hops` hops.
    std::vector<std::vector<Hop>> firstHops (const Cords& cords, float wander, float hop, float pull, int hops)
    {
        EngineRig rig (500);
        rig.controls[vorn::tembra::kCruOn] = 1.0f;
        rig.controls[vorn::tembra::kCruEvery] = 0.0f;
        rig.controls[vorn::tembra::kCruAmount] = wander;
        rig.controls[vorn::tembra::kCruHop] = hop;
        rig.controls[vorn::tembra::kCruPull] = pull;
        rig.engine->publishCords (cords);

        std::vector<std::vector<Hop>> seen;
        for (int block = 0; (int) seen.size() < hops && block < 10000; ++block)
        {
            rig.render (500, EngineRig::hostPlaying (120.0, block * 500 * 2.0 / 48000.0));
            if (! hopOffsets (*rig.engine).empty())
            {
                std::vector<Hop> state;
                for (int c = 0; c < cords.count; ++c)
                    state.push_back ({ rig.engine->cordTarget[c], rig.engine->liveDest[c] });
                seen.push_back (state);
            }
        }
        return seen;
    }

    // The first cord's working copy after each hop equals the pinned list.
    void expectFirstHops (const Cords& cords, float wander, float hop, float pull, const std::vector<Hop>& pinned)
    {
        const auto seen = firstHops (cords, wander, hop, pull, (int) pinned.size());
        ASSERT_EQ (seen.size(), pinned.size());
        for (size_t h = 0; h < pinned.size(); ++h)
        {
            EXPECT_EQ (seen[h][0].target, pinned[h].target) << "hop " << h;
            EXPECT_EQ (seen[h][0].dest, pinned[h].dest) << "hop " << h;
        }
    }
}

TEST (Cruce, hopsFallOnTheMultiplesOfTheIntervalFromBeatZero)
{
    // At 175.78125 BPM and 48 kHz a beat is 16384 samples exactly, so every offset is exact.
    constexpr double bpm = 175.78125;
    struct Case
    {
        int every;    // CRUCE EVERY index
        double start; // song position of the block, beats
        int length;   // samples
        std::vector<int> offsets;
    };
    const std::vector<Case> cases {
        { 3, 0.0, 512, { 0 } }, // 4 beats: the first block hops at sample 0
        { 3, 3.75, 8192, { 4096 } },
        { 3, 4.0 + 1.0e-10, 512, { 0 } }, // a hair past a hop still counts as on it
        { 3, 4.0625, 512, {} },
        { 3, 7.5, 8191, {} }, // the hop at 8 lies just past the block
        { 3, 7.5, 8193, { 8192 } },
        { 6, 0.5, 4096, {} }, // 32 beats
        { 6, 32.0, 4096, { 0 } },
        { 0, 0.125, 16384, { 2048, 6144, 10240, 14336 } }, // every 0.25 beats
        { 2, -0.5, 16384, { 8192 } },                      // beat 0 inside a block before the song
        { 9, 63.75, 8192, { 4096 } },                      // an index past the table means 8 BARS
    };
    for (const auto& c : cases)
    {
        EngineRig rig (16384);
        rig.controls[vorn::tembra::kCruOn] = 1.0f;
        rig.controls[vorn::tembra::kCruEvery] = (float) c.every;
        rig.render (c.length, EngineRig::hostPlaying (bpm, c.start));
        EXPECT_EQ (hopOffsets (*rig.engine), c.offsets) << "every " << c.every << " at " << c.start;
    }
}

TEST (Cruce, noHopsWhileOffOrStopped)
{
    EngineRig rig (512);
    rig.controls[vorn::tembra::kCruEvery] = 0.0f;
    rig.render (512, EngineRig::hostPlaying (120.0, 0.0));
    EXPECT_TRUE (hopOffsets (*rig.engine).empty());

    rig.controls[vorn::tembra::kCruOn] = 1.0f;
    rig.render (512, EngineRig::hostStopped());
    EXPECT_TRUE (hopOffsets (*rig.engine).empty());
    EXPECT_EQ (rig.engine->readView().hopFlash, 0.0f);

    rig.render (512, EngineRig::hostPlaying (120.0, 0.0));
    EXPECT_EQ (hopOffsets (*rig.engine), std::vector<int> { 0 });
    EXPECT_EQ (rig.engine->readView().hopFlash, 1.0f);
}

TEST (Cruce, aFreshEngineGivesThePinnedTargetsForOneCord)
{
    // Pinned from the draw order of a hop on a generator seeded 0x7E3B2A (worked out apart from
    // the engine): a live cord draws u1, then u2 unless pulled, then u3, then the new place.
    // Exact: every value is a float computed the same way.
    const std::vector<Hop> pinned {
        { 0.0f, 5 }, // pulled silent (u1 below 0.6 x PULL)
        { 0.18615154922008514f, 5 },
        { 0.7406377196311951f, 5 },
        { 0.6875960230827332f, 8 }, // moved from CUTOFF to DRIVE
        { 0.3461225926876068f, 5 },
        { 0.0f, 5 },
        { 0.6546082496643066f, 8 },
        { 0.34262436628341675f, 5 },
    };
    expectFirstHops (makeCords ({ makeCord (0.5f, 5) }), 0.5f, 0.5f, 0.5f, pinned);
}

TEST (Cruce, anEmptyTriggerCordIsPluggedInAtPinnedTargetsAmongTheTriggers)
{
    const std::vector<Hop> pinned {
        { -0.4f, 11 },
        { 0.4f, 13 },
        { 0.0f, 9 },
        { -0.4f, 13 },
        { 0.0f, 13 },
        { 0.4f, 13 },
    };
    expectFirstHops (makeCords ({ makeCord (0.0f, 9) }), 0.8f, 0.5f, 0.7f, pinned);
}

TEST (Cruce, anAnchoredCordStaysAndDrawsNothing)
{
    const auto alone = firstHops (makeCords ({ makeCord (0.5f, 5) }), 0.5f, 0.5f, 0.5f, 8);
    const auto withAnchor = firstHops (makeCords ({ makeCord (0.3f, 2, true), makeCord (0.5f, 5) }), 0.5f, 0.5f, 0.5f, 8);
    ASSERT_EQ (alone.size(), withAnchor.size());
    for (size_t h = 0; h < alone.size(); ++h)
    {
        EXPECT_EQ (withAnchor[h][0].target, 0.3f);
        EXPECT_EQ (withAnchor[h][0].dest, 2);
        EXPECT_EQ (withAnchor[h][1].target, alone[h][0].target) << "hop " << h;
        EXPECT_EQ (withAnchor[h][1].dest, alone[h][0].dest) << "hop " << h;
    }
}

TEST (Cruce, wanderZeroKeepsALiveCordsAmountExactly)
{
    const auto seen = firstHops (makeCords ({ makeCord (0.5f, 5) }), 0.0f, 0.0f, 0.0f, 6);
    ASSERT_EQ (seen.size(), 6u);
    for (const auto& state : seen)
    {
        EXPECT_EQ (state[0].target, 0.5f);
        EXPECT_EQ (state[0].dest, 5);
    }
}

TEST (Cruce, turningItOffRestoresTheStoredCordsAndTheAmountsGlideBack)
{
    EngineRig rig (512);
    rig.controls[vorn::tembra::kCruOn] = 1.0f;
    rig.controls[vorn::tembra::kCruEvery] = 0.0f;
    rig.controls[vorn::tembra::kCruPull] = 1.0f; // the first hop pulls the cord silent (its u1 < 0.6)
    rig.controls[vorn::tembra::kCruHop] = 0.0f;
    rig.engine->publishCords (makeCords ({ makeCord (0.5f, 5) }));
    rig.render (512, EngineRig::hostPlaying (120.0, 0.0));
    ASSERT_EQ (rig.engine->cordTarget[0], 0.0f);
    for (int b = 1; b < 20; ++b)
        rig.render (512, EngineRig::hostStopped());
    const float pulledAmount = rig.engine->liveAmount[0];
    ASSERT_LT (pulledAmount, 0.05f);

    rig.controls[vorn::tembra::kCruOn] = 0.0f;
    rig.render (16, EngineRig::hostStopped());
    EXPECT_EQ (rig.engine->cordTarget[0], 0.5f);
    EXPECT_EQ (rig.engine->liveDest[0], 5);
    EXPECT_LT (rig.engine->liveAmount[0], 0.4f); // gliding, not jumping
    for (int b = 0; b < 20; ++b)
        rig.render (512, EngineRig::hostStopped());
    EXPECT_NEAR (rig.engine->liveAmount[0], 0.5f, 0.001f);
}

TEST (Cruce, aCordMovedToAnotherDestinationStartsAgainFromZeroThere)
{
    // 16-sample blocks at 120 BPM put every hop (each 6000 samples) on the first sample of a
    // block, after that sub-block's glide: what a block with a hop leaves is the hop's own work.
    EngineRig rig (16);
    rig.controls[vorn::tembra::kCruOn] = 1.0f;
    rig.controls[vorn::tembra::kCruEvery] = 0.0f;
    rig.controls[vorn::tembra::kCruAmount] = 0.5f;
    rig.controls[vorn::tembra::kCruHop] = 0.5f;
    rig.controls[vorn::tembra::kCruPull] = 0.5f;
    rig.engine->publishCords (makeCords ({ makeCord (0.5f, 5), makeCord (-0.6f, 15) }));

    int moves = 0, stays = 0;
    int destBefore[2] = { 5, 15 };
    float amountBefore[2] = { 0.5f, -0.6f };
    for (int block = 0; block < 375 * 12; ++block)
    {
        amountBefore[0] = rig.engine->liveAmount[0];
        amountBefore[1] = rig.engine->liveAmount[1];
        rig.render (16, EngineRig::hostPlaying (120.0, block * 16 * 2.0 / 48000.0));
        if (hopOffsets (*rig.engine).empty())
            continue;
        ASSERT_EQ (hopOffsets (*rig.engine), std::vector<int> { 0 });
        for (int c = 0; c < 2; ++c)
        {
            const int dest = rig.engine->liveDest[c];
            if (dest != destBefore[c])
            {
                ++moves;
                EXPECT_EQ (rig.engine->liveAmount[c], 0.0f) << "block " << block << " cord " << c;
            }
            else if (amountBefore[c] != 0.0f)
            {
                ++stays; // only glided, never zeroed
                EXPECT_NE (rig.engine->liveAmount[c], 0.0f) << "block " << block << " cord " << c;
            }
            destBefore[c] = dest;
        }
    }
    EXPECT_GE (moves, 3);
    EXPECT_GE (stays, 3);
}

/*
 * Exercises how patterns, cords and HEAR notes pass from a publishing call into the engine's live
 * state. A publish or push leaves its item waiting behind a pending flag or a count, and a later
 * block moves it into livePattern, liveCords or the target line, so most tests publish, run a
 * block through SequencerRig and then look. Range checks on queued values read the engine's fields
 * directly, without a block. Two tests set a message thread against an audio thread and check,
 * once both are quiet, that the reported slot and the playing pattern agree.
 */
#include "SequencerRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

using namespace vorn::tembra;
using vorn::tembra::seqtest::SequencerRig;

namespace
{
    // A pattern that carries its bank slot in line 0's length, so the playing pattern tells
    // which slot it came from.
    Pattern patternForSlot (int slot)
    {
        Pattern pattern;
        // Stored one higher so that slot 0 still gives a length of 1; slotOfLivePattern takes the
        // 1 off again.
        pattern.lines[0].length = slot + 1;
        return pattern;
    }

    int slotOfLivePattern (const Engine& engine)
    {
        return engine.livePattern.lines[0].length - 1;
    }

    Cord cord (int fromLine, int fromSource, int toLine, int toDest, float amount)
    {
        Cord c;
        c.fromLine = fromLine;
        c.fromSource = fromSource;
        c.toLine = toLine;
        c.toDest = toDest;
        c.amount = amount;
        return c;
    }
}

//==================================================================================================
// Pattern slots

TEST (EngineHandOff, aPatternIsTakenOnlyForThePlayingSlotOrForSlotMinusOne)
{
    struct Case
    {
        int playingSlot;
        int publishedSlot;
        bool taken;
    };
    // Slot -1 is taken whichever slot plays. A pattern for another slot, such as 5 while 3 plays,
    // is discarded by the block.
    const Case cases[] = { { 3, 5, false }, { 3, 3, true }, { 3, -1, true }, { 0, -1, true }, { 0, 1, false } };

    for (const auto& c : cases)
    {
        SequencerRig rig;
        rig.engine->currentSlot = c.playingSlot;
        // The pattern is marked 9, a slot none of the cases plays or publishes for, so finding 9
        // live proves that this very pattern was taken.
        rig.engine->publishPattern (patternForSlot (9), c.publishedSlot);
        rig.run (64);

        EXPECT_EQ (slotOfLivePattern (*rig.engine) == 9, c.taken) << "published for " << c.publishedSlot;
        EXPECT_FALSE (rig.engine->patternPending) << "a dropped pattern must not stay pending";
        EXPECT_EQ (rig.engine->currentSlot.load(), c.playingSlot);
    }
}

TEST (EngineHandOff, aPatternPublishedTwiceBeforeABlockKeepsOnlyTheLater)
{
    SequencerRig rig;
    // Both go out before any block runs, so the second replaces the first in the single waiting
    // place: 6 plays and 4 is not heard.
    rig.engine->publishPattern (patternForSlot (4), -1);
    rig.engine->publishPattern (patternForSlot (6), -1);
    rig.run (64);
    EXPECT_EQ (slotOfLivePattern (*rig.engine), 6);
}

TEST (EngineHandOff, aBusyLockLeavesEverythingInItsSlotUntilALaterBlock)
{
    SequencerRig rig;
    rig.engine->publishPattern (patternForSlot (4), -1);
    Cords cords;
    cords.count = 1;
    rig.engine->publishCords (cords);
    rig.engine->pushUiNote (2, 64, 0.9f, true);

    // Held by the same thread that runs the block. The block must pass by without waiting for the
    // lock and take nothing, which the pending flags and the note count show afterwards.
    rig.engine->handOffLock.enter();
    rig.run (64);
    rig.engine->handOffLock.exit();

    EXPECT_TRUE (rig.engine->patternPending);
    EXPECT_TRUE (rig.engine->cordsPending);
    EXPECT_EQ (rig.engine->uiNoteCount, 1);
    EXPECT_EQ (rig.line (2).heldNote, -1);

    // With the lock free, one block takes all three kinds of item; nothing has to be published
    // again.
    rig.run (64);
    EXPECT_EQ (slotOfLivePattern (*rig.engine), 4);
    EXPECT_EQ (rig.engine->liveCords.count, 1);
    EXPECT_EQ (rig.line (2).heldNote, 64);
}

TEST (EngineHandOff, aForcedPublishJumpsToItsSlotAndForgetsAQueuedSwitch)
{
    SequencerRig rig;
    rig.play();
    rig.controls[kPatChange] = 3.0f; // AFTER 4 BARS: the next boundary is beat 16
    rig.run (64);
    // Queued just after the start, so the switch is armed but its boundary is still far off when
    // the forced publish arrives.
    rig.engine->queuePattern (patternForSlot (2), rig.controls[kPatChange], 2);
    rig.run (64);
    ASSERT_TRUE (rig.engine->switchArmed.load());
    ASSERT_EQ (rig.engine->requestedSlot.load(), 2);

    rig.engine->publishForcedPattern (patternForSlot (7), 7);
    // Read before another block runs: the slot, the request and the armed flag are changed by the
    // publishing call itself, while the pattern still waits for a block.
    EXPECT_EQ (rig.engine->currentSlot.load(), 7) << "the message thread reads the forced slot at once";
    EXPECT_EQ (rig.engine->requestedSlot.load(), -1);
    EXPECT_FALSE (rig.engine->switchArmed.load());

    rig.runBlocks (400, 1024); // well past four bars
    // Had the queued switch survived, slot 2 would have taken over at beat 16.
    EXPECT_EQ (slotOfLivePattern (*rig.engine), 7);
    EXPECT_EQ (rig.engine->currentSlot.load(), 7);
}

TEST (EngineHandOff, queuePatternTruncatesAndClampsThePatternChangeValue)
{
    struct Case
    {
        float value;
        int mode;
    };
    // The fraction is cut off, not rounded (2.9 gives 2), then the result is held to 0..4, so 7
    // gives 4 and -1 gives 0. Not a number counts as 0.
    const Case cases[] = { { 0.0f, 0 }, { 2.9f, 2 }, { 4.0f, 4 }, { 7.0f, 4 }, { -1.0f, 0 }, { std::nanf (""), 0 } };
    for (const auto& c : cases)
    {
        Engine engine;
        engine.queuePattern (Pattern(), c.value, 5);
        EXPECT_EQ (engine.patternChangeMode, c.mode) << c.value;
        EXPECT_EQ (engine.requestedSlot.load(), 5);
        EXPECT_TRUE (engine.queuedPending);
    }
}

// The message thread forces patterns onto slots while the audio thread makes queued switches
// mid-block. Whatever the interleaving, once the traffic stops the slot the engine reports and
// the pattern it plays must agree after the next blocks.
TEST (EngineHandOff, forcedPublishesRacingQueuedSwitchesLeaveSlotAndPatternInStep)
{
    SequencerRig rig (1024);
    rig.controls[kPatChange] = 1.0f; // AFTER 1 BAR, with one beat per bar: a switch every block
    constexpr int rounds = 300;

    for (int round = 0; round < rounds; ++round)
    {
        std::atomic<bool> done { false };
        std::thread messageThread ([&]
                                   {
            for (int i = 0; i < 100; ++i)
            {
                // Steps of 7 modulo 20 visit all 20 slots before repeating, and neighbouring
                // requests name different slots: round 0 goes 0, 7, 14, 1. Even steps queue and
                // odd ones force, so the last request (i = 99) is a forced one, slot 13 in round
                // 0.
                const int slot = (i * 7 + round) % 20;
                if (i % 2 == 0)
                    rig.engine->queuePattern (patternForSlot (slot), 1.0f, slot);
                else
                    rig.engine->publishForcedPattern (patternForSlot (slot), slot);
                std::this_thread::yield();
            }
            // Set after the last publish, so the audio side keeps making blocks for as long as
            // requests can arrive.
            done = true; });

        double ppq = 0.3;
        const auto block = [&]
        {
            // 2880 BPM: one beat per 1000 samples, so each 1024-sample block crosses a boundary.
            rig.hostAt (ppq, 2880.0, true, 1);
            rig.run (1024);
            // The position moves on by 1.024 beats a block, a little more than one, so no block
            // falls between two boundaries.
            ppq += 1024.0 * 2880.0 / 60.0 / SequencerRig::rate;
        };
        while (! done.load())
            block();
        // Joined first, so the two blocks that follow meet no new traffic and can take whatever is
        // still waiting before the slot and the pattern are compared.
        messageThread.join();
        block();
        block();

        ASSERT_EQ (rig.engine->requestedSlot.load(), -1) << "round " << round;
        ASSERT_EQ (slotOfLivePattern (*rig.engine), rig.engine->currentSlot.load()) << "round " << round;
    }
}

// The narrow case of the race above, aimed at: the forced publish lands while the audio thread
// is making an AT ONCE switch it has already armed, at a random moment from just before the
// switch to well after it. The forced slot and its pattern must win after the next block.
TEST (EngineHandOff, aForcedPublishDuringAnArmedSwitchWinsAfterTheNextBlock)
{
    SequencerRig rig (16);
    rig.play();
    std::mt19937 random (2027);
    std::uniform_int_distribution<int> delayNs (0, 40000);

    for (int round = 0; round < 600; ++round)
    {
        // Queued slots run 1..9 and forced ones 10..18, so the two ranges do not overlap and the
        // final slot tells which request won.
        const int queued = 1 + round % 9;
        const int forced = 10 + round % 9;

        std::atomic<bool> stop { false };
        // The roles are the other way round from the test above: blocks run on the spawned thread,
        // and this thread publishes.
        std::thread audioThread ([&]
                                 {
            while (! stop.load())
                rig.run (16); });

        rig.engine->queuePattern (patternForSlot (queued), 4.0f, queued); // AT ONCE
        // Waits until the switch is armed or already made. The request going back to -1 ends the
        // wait too, since the armed state may come and go between two looks.
        while (! rig.engine->switchArmed.load() && rig.engine->requestedSlot.load() != -1)
            std::this_thread::yield();
        const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds (delayNs (random));
        // Spins instead of sleeping: the delay is at most 40 microseconds, and a sleep could
        // overshoot that by far.
        while (std::chrono::steady_clock::now() < until) {}
        rig.engine->publishForcedPattern (patternForSlot (forced), forced);

        stop = true;
        // The rig is driven by one thread at a time, so the audio thread must have ended before
        // the final block runs here.
        audioThread.join();
        rig.run (16);

        ASSERT_EQ (rig.engine->currentSlot.load(), forced) << "round " << round;
        ASSERT_EQ (slotOfLivePattern (*rig.engine), forced) << "round " << round;
        ASSERT_EQ (rig.engine->requestedSlot.load(), -1) << "round " << round;
        ASSERT_FALSE (rig.engine->switchArmed.load()) << "round " << round;
    }
}

//==================================================================================================
// Cords

TEST (EngineHandOff, publishedCordsAreListedByTheirTargetLineWithAmountsAndDestinationsAtOnce)
{
    SequencerRig rig;
    Cords cords;
    cords.cords[0] = cord (0, 4, 2, 5, 0.5f);
    cords.cords[1] = cord (3, 10, 0, 1, -0.25f);
    cords.cords[2] = cord (1, 6, 2, 14, 0.75f);
    cords.count = 3;
    rig.engine->publishCords (cords);
    rig.engine->liveAmount[1] = 0.9f; // a glide in progress is overwritten
    rig.run (64);

    const auto& e = *rig.engine;
    EXPECT_EQ (e.cordsToCount[2], 2);
    EXPECT_EQ (e.cordsTo[2][0], 0);
    EXPECT_EQ (e.cordsTo[2][1], 2);
    EXPECT_EQ (e.cordsToCount[0], 1);
    EXPECT_EQ (e.cordsTo[0][0], 1);
    EXPECT_EQ (e.cordsToCount[1], 0);

    const float amounts[] = { 0.5f, -0.25f, 0.75f };
    const int dests[] = { 5, 1, 14 };
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ (e.liveAmount[c], amounts[c]);
        // Target and live amount are equal, so nothing is left to glide after the publish.
        EXPECT_EQ (e.cordTarget[c], amounts[c]);
        EXPECT_EQ (e.liveDest[c], dests[c]);
    }
}

TEST (EngineHandOff, cableLockFlagsSurviveAPublishOnlyWhenTheCordCountStays)
{
    SequencerRig rig;
    Cords cords;
    cords.count = 3;
    rig.engine->publishCords (cords);
    rig.run (64);

    // Every flag is set, also those past the count, to show that the publish clears the ones
    // without a cord even when the count stays at 3.
    std::fill (std::begin (rig.engine->cableLockOn), std::end (rig.engine->cableLockOn), true);
    rig.engine->publishCords (cords);
    rig.run (64);
    for (int c = 0; c < Engine::maxCords; ++c)
        EXPECT_EQ (rig.engine->cableLockOn[c], c < 3) << "cord " << c;

    std::fill (std::begin (rig.engine->cableLockOn), std::end (rig.engine->cableLockOn), true);
    // One cord fewer: now the flags of the two remaining cords are cleared as well.
    cords.count = 2;
    rig.engine->publishCords (cords);
    rig.run (64);
    for (int c = 0; c < Engine::maxCords; ++c)
        EXPECT_FALSE (rig.engine->cableLockOn[c]) << "cord " << c;
}

TEST (EngineHandOff, cordsOutsideTheirTablesAreSkippedButKeepTheirPlace)
{
    const Cord bad[] = { cord (8, 4, 0, 5, 0.5f), cord (-1, 4, 0, 5, 0.5f), cord (0, 14, 0, 5, 0.5f),
                         cord (0, -3, 0, 5, 0.5f), cord (0, 4, 8, 5, 0.5f), cord (0, 4, -2, 5, 0.5f),
                         cord (0, 4, 0, 20, 0.5f), cord (0, 4, 0, -1, 0.5f) };

    for (const auto& b : bad)
    {
        SequencerRig rig;
        Cords cords;
        cords.cords[0] = cord (0, 4, 1, 5, 0.4f);
        // Placed between two good cords, to show that skipping it does not shift the one behind.
        cords.cords[1] = b;
        cords.cords[2] = cord (2, 3, 1, 6, 0.6f);
        cords.count = 3;
        rig.engine->publishCords (cords);
        rig.run (64);

        const auto& e = *rig.engine;
        int listed = 0;
        for (int l = 0; l < Engine::numLines; ++l)
            for (int i = 0; i < e.cordsToCount[l]; ++i)
            {
                EXPECT_NE (e.cordsTo[l][i], 1) << "the unusable cord is listed on line " << l;
                ++listed;
            }
        EXPECT_EQ (listed, 2);
        EXPECT_EQ (e.cordsToCount[1], 2);
        EXPECT_EQ (e.cordsTo[1][1], 2) << "the cord behind keeps its index";
        EXPECT_EQ (e.liveAmount[1], 0.0f);
        EXPECT_TRUE (e.liveCords.cords[1].anchored);
        // Even an unusable cord is given a destination inside the table, so indexing by it stays
        // in bounds.
        EXPECT_GE (e.liveDest[1], 0);
        EXPECT_LT (e.liveDest[1], kNumDests);
        EXPECT_EQ (e.liveAmount[2], 0.6f);
    }
}

TEST (EngineHandOff, cordCountAndAmountsAreBroughtIntoRange)
{
    struct Case
    {
        int count;
        int liveCount;
    };
    // The count is held to 0..32. In the empty case there are no live amounts to look at.
    for (const auto& c : { Case { 40, 32 }, Case { -5, 0 }, Case { 32, 32 } })
    {
        SequencerRig rig;
        Cords cords;
        cords.count = c.count;
        cords.cords[0].amount = std::nanf ("");
        cords.cords[1].amount = 3.0f;
        rig.engine->publishCords (cords);
        rig.run (64);
        EXPECT_EQ (rig.engine->liveCords.count, c.liveCount);
        if (c.liveCount > 1)
        {
            // Not a number becomes 0, and 3 is held at 1.
            EXPECT_EQ (rig.engine->liveAmount[0], 0.0f);
            EXPECT_EQ (rig.engine->liveAmount[1], 1.0f);
        }
    }
}

//==================================================================================================
// HEAR notes

TEST (EngineHandOff, hearNotesPlayOnTheClampedLineAndTheSixtyFifthWaitingNoteIsDropped)
{
    SequencerRig rig;
    for (int i = 0; i < Engine::maxUiNotes; ++i)
        EXPECT_TRUE (rig.engine->pushUiNote (i % 2 == 0 ? 12 : -4, 60, 0.7f, true));
    EXPECT_FALSE (rig.engine->pushUiNote (3, 60, 0.7f, true));
    EXPECT_EQ (rig.engine->uiNoteCount, Engine::maxUiNotes);

    rig.run (64);
    EXPECT_EQ (rig.engine->uiNoteCount, 0);
    EXPECT_EQ (rig.line (7).heldNote, 60);
    EXPECT_EQ (rig.line (0).heldNote, 60);
    EXPECT_EQ (rig.line (3).heldNote, -1);

    // A note off travels through the same queue and releases the line when the next block takes
    // it.
    rig.engine->pushUiNote (7, 60, 0.7f, false);
    rig.run (64);
    EXPECT_EQ (rig.line (7).heldNote, -1);
    EXPECT_FALSE (rig.line (7).gate);
}

TEST (EngineHandOff, hearNotesAreBroughtIntoRangeWhenQueued)
{
    struct Case
    {
        int line, note;
        float velocity;
        bool on;
        int wantLine, wantNote;
        float wantVelocity;
    };
    // Lines are held to 0..7, notes to 0..127 and velocities to at most 1. Not a number gives
    // velocity 0, and so does a note off, whatever velocity came with it (0.9 here).
    const Case cases[] = {
        { 3, 300, 2.0f, true, 3, 127, 1.0f },
        { 9, -5, 0.5f, true, 7, 0, 0.5f },
        { 2, 60, std::nanf (""), true, 2, 60, 0.0f },
        { 2, 60, 0.9f, false, 2, 60, 0.0f },
    };
    for (const auto& c : cases)
    {
        // No block is run, so the first queue entry shows what pushUiNote itself stored.
        Engine engine;
        ASSERT_TRUE (engine.pushUiNote (c.line, c.note, c.velocity, c.on));
        EXPECT_EQ (engine.uiNotes[0].line, c.wantLine);
        EXPECT_EQ (engine.uiNotes[0].note, c.wantNote);
        EXPECT_EQ (engine.uiNotes[0].velocity, c.wantVelocity);
        EXPECT_EQ (engine.uiNotes[0].on, c.on);
    }
}

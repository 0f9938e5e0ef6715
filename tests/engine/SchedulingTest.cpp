/*
 * Renders single blocks at chosen song positions and checks on which sample each step and pattern
 * switch falls. A test publishes a pattern, places the host clock, runs a block, then reads the
 * events which that block left in the engine. The rig does not move the host position, so each
 * further block needs its own hostAt before run. The first tests cover timing, loop counting and
 * the event limit; the later ones cover when a queued pattern takes over and what it resets.
 */
#include "SequencerRig.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace vorn::tembra;
using vorn::tembra::seqtest::SequencerRig;
using vorn::tembra::seqtest::trigStep;

namespace
{
    using Timed = std::vector<std::pair<int, int>>; // (step, sample offset)

    // Keeps the engine's own event order, so comparing the result with a list checks the order of
    // the steps as well as their samples. Switch events and other lines are left out.
    Timed stepTimes (const std::vector<Engine::Event>& events, int line)
    {
        Timed timed;
        for (const auto& e : events)
            if (e.kind == Engine::stepEvent && e.line == line)
                timed.emplace_back (e.step, e.sampleOffset);
        return timed;
    }
}

//==================================================================================================
// Swing and micro timing

TEST (EngineScheduling, swingAndMicroTimingPlaceStepsAtTheirSamples)
{
    struct Case
    {
        // A microStep of -1 means that no step is moved. The swing delay is SWING times one 1x
        // step: 0.6 gives 0.15 beats, or 3600 samples. Micro is also a fraction of a step, but
        // signed: -0.5 is 3000 samples early.
        const char* name;
        int length;
        float swing;
        int microStep;
        float micro;
        // Offsets in expected count from here. At 3.5 the block opens on absolute step 14; step 16
        // belongs on beat 4, micro -0.5 pulls it to 3.875, and 0.375 beats into the block is
        // sample 9000.
        double blockStart; // beats
        // The end of the block is exclusive: the straight case has step 4 at sample 24000, which
        // belongs to the next block and is not listed.
        Timed expected;    // one beat, 24000 samples
    };

    // 120 BPM at 48 kHz: a 1x step is 0.25 beats = 6000 samples; SWING 0.5 delays every odd
    // absolute step by 0.125 beats = 3000 samples.
    const Case cases[] = {
        { "straight", 16, 0.0f, -1, 0.0f, 0.0, { { 0, 0 }, { 1, 6000 }, { 2, 12000 }, { 3, 18000 } } },
        { "swing 0.5", 16, 0.5f, -1, 0.0f, 0.0, { { 0, 0 }, { 1, 9000 }, { 2, 12000 }, { 3, 21000 } } },
        { "swing follows the absolute step: step 0 of a 3-step loop swings every second loop", 3, 0.5f, -1, 0.0f, 0.0, { { 0, 0 }, { 1, 9000 }, { 2, 12000 }, { 0, 21000 } } },
        { "micro +0.25 moves a step a quarter step late", 16, 0.0f, 2, 0.25f, 0.0, { { 0, 0 }, { 1, 6000 }, { 2, 13500 }, { 3, 18000 } } },
        { "micro -0.5 at the song's first step never plays in the first pass", 16, 0.0f, 0, -0.5f, 0.0, { { 1, 6000 }, { 2, 12000 }, { 3, 18000 } } },
        { "micro -0.5 plays step 0 half a step early in the second pass", 16, 0.0f, 0, -0.5f, 3.5, { { 14, 0 }, { 15, 6000 }, { 0, 9000 }, { 1, 18000 } } },
        { "swing 0.6 delays odd steps by 0.15 beats in a block starting on step 1", 16, 0.6f, -1, 0.0f, 0.25, { { 1, 3600 }, { 2, 6000 }, { 3, 15600 }, { 4, 18000 } } },
    };

    for (const auto& c : cases)
    {
        SequencerRig rig (SequencerRig::samplesPerBeat);
        Pattern pattern;
        pattern.lines[0].length = c.length;
        for (int s = 0; s < 16; ++s)
            pattern.lines[0].steps[s] = trigStep();
        // Without this test the -1 of the unmoved cases would index before the first step.
        if (c.microStep >= 0)
            pattern.lines[0].steps[c.microStep].micro = c.micro;
        rig.setPattern (pattern);
        rig.controls[kSwing] = c.swing;
        rig.hostAt (c.blockStart);
        rig.run (SequencerRig::samplesPerBeat);

        EXPECT_EQ (stepTimes (rig.blockEvents(), 0), c.expected) << c.name;
    }
}

TEST (EngineScheduling, stepIterationsCountCompletedLoopsFromBeatZero)
{
    SequencerRig rig (SequencerRig::samplesPerBeat);
    Pattern pattern;
    pattern.lines[2].length = 3;
    pattern.lines[2].speed = 6; // 2x: 0.125 beats per step
    // The only trig in the pattern, so the test can read all events of the block without filtering
    // by line.
    pattern.lines[2].steps[1] = trigStep();
    rig.setPattern (pattern);
    rig.hostAt (10.0);
    rig.run (SequencerRig::samplesPerBeat);

    // Beat 10 is absolute step 80; step 1 of a 3-step loop falls on j = 82, 85 and 88 (loops 27..29).
    std::vector<std::pair<int, std::int64_t>> seen;
    // With 3000 samples per step, j = 82 falls at 2 * 3000 = 6000 and j = 85 at 15000. j = 88
    // would fall at 24000, the first sample of the next block, so two events remain. The iteration
    // is j / 3 rounded down: 82 / 3 gives 27.
    for (const auto& e : rig.blockEvents())
        seen.emplace_back (e.sampleOffset, e.iteration);
    const std::vector<std::pair<int, std::int64_t>> expected { { 6000, 27 }, { 15000, 28 } };
    EXPECT_EQ (seen, expected);
    // The step shown is the one at the start of the block, 80 % 3 = 2; the last one reached, 87,
    // would give 0.
    EXPECT_EQ (rig.line (2).currentStep, 80 % 3);
}

TEST (EngineScheduling, theSequencerSwitchSilencesEveryLineButKeepsTheirSteps)
{
    SequencerRig rig;
    Pattern pattern;
    pattern.lines[0].steps[0] = trigStep();
    rig.setPattern (pattern);
    // The clock still runs through play(), and the trig on step 0 would be due on sample 0. With
    // the switch off no event is made and currentStep reads -1.
    rig.controls[kSeqOn] = 0.0f;
    rig.play();
    rig.run (6000);
    EXPECT_EQ (rig.engine->eventCount, 0);
    EXPECT_EQ (rig.line (0).currentStep, -1);
}

TEST (EngineScheduling, aBlockHoldsAtMost512EventsAndDropsTheRest)
{
    SequencerRig rig (SequencerRig::samplesPerBeat * 8);
    Pattern pattern;
    for (auto& line : pattern.lines)
    {
        line.speed = 6;
        for (int s = 0; s < 16; ++s)
            line.steps[s] = trigStep();
    }
    rig.setPattern (pattern);
    rig.hostAt (0.0);
    rig.run (SequencerRig::samplesPerBeat * 8); // 64 steps on each of 8 lines, 512 in all
    EXPECT_EQ (rig.engine->eventCount, Engine::maxEvents);

    // The next block again brings 512 steps, which fill the list. The note finds no room, so
    // heldNote stays at -1.
    rig.engine->pushUiNote (0, 60, 1.0f, true);
    rig.hostAt (8.0);
    rig.run (SequencerRig::samplesPerBeat * 8);
    EXPECT_EQ (rig.engine->eventCount, Engine::maxEvents);
    EXPECT_EQ (rig.line (0).heldNote, -1) << "the HEAR note beyond the limit is dropped";
}

//==================================================================================================
// PATTERN CHANGE

TEST (EngineScheduling, aQueuedSwitchHappensOnTheBoundaryOfItsMode)
{
    struct Case
    {
        const char* name;
        float mode;
        int numerator;
        // The block at this position is rendered before the switch is queued, so the earliest
        // possible switch is 0.125 beats later.
        double queuedAt; // song position when the switch is queued, beats
        // Bar boundaries are multiples of the bar group counted from beat 0, not from the moment
        // of queueing. Four bars of 3/4 are 12 beats, so a switch queued at 13.125 waits for 24.
        double boundary; // beat at which the new pattern takes over
    };

    // The playing pattern's longest loop: line 5 with 24 steps at 1/2x (0.5 beats) = 12 beats.
    const Case cases[] = {
        { "AT THE END", 0.0f, 4, 1.125, 12.0 },
        { "AFTER 1 BAR in 4/4", 1.0f, 4, 1.125, 4.0 },
        { "AFTER 1 BAR in 3/4", 1.0f, 3, 1.125, 3.0 },
        { "AFTER 1 BAR in 3/4, second bar", 1.0f, 3, 3.125, 6.0 },
        { "AFTER 2 BARS in 3/4", 2.0f, 3, 1.125, 6.0 },
        { "AFTER 4 BARS in 4/4", 3.0f, 4, 1.125, 16.0 },
        { "AFTER 4 BARS in 3/4", 3.0f, 3, 13.125, 24.0 },
        { "a boundary on the block start lies in that block", 1.0f, 4, 3.75, 4.0 },
        { "AT ONCE: sample 0 of the next running block", 4.0f, 4, 1.125, 1.25 },
        { "a numerator of 0 counts as 1", 1.0f, 0, 1.125, 2.0 },
    };

    constexpr int block = 3000; // 0.125 beats
    // Must equal block / samplesPerBeat. An eighth is exact in binary, so repeated adding brings
    // no rounding error into the compared positions.
    constexpr double blockBeats = 0.125;

    for (const auto& c : cases)
    {
        SequencerRig rig (block);
        Pattern live;
        live.lines[5].length = 24;
        live.lines[5].speed = 2;
        rig.setPattern (live);
        // A start value other than 9 shows that the switch itself sets the slot.
        rig.engine->currentSlot = 1;

        double ppq = c.queuedAt;
        rig.hostAt (ppq, 120.0, true, c.numerator);
        // This block takes in the live pattern, so its 12-beat loop is in force before the switch
        // is queued.
        rig.run (block);
        ppq += blockBeats;

        Pattern next;
        next.lines[0].length = 5;
        rig.engine->queuePattern (next, c.mode, 9);

        double switchedAt = -1.0;
        // 400 blocks are 50 beats, well past the furthest boundary of 24. If no switch comes,
        // switchedAt stays at -1 and the comparison fails instead of the loop running on.
        for (int i = 0; i < 400 && switchedAt < 0.0; ++i)
        {
            rig.hostAt (ppq, 120.0, true, c.numerator);
            rig.run (block);
            for (const auto& e : rig.blockEvents())
                if (e.kind == Engine::switchEvent)
                    switchedAt = ppq + e.sampleOffset / static_cast<double> (SequencerRig::samplesPerBeat);
            ppq += blockBeats;
        }

        EXPECT_DOUBLE_EQ (switchedAt, c.boundary) << c.name;
        EXPECT_EQ (rig.engine->currentSlot.load(), 9) << c.name;
        EXPECT_EQ (rig.engine->requestedSlot.load(), -1) << c.name;
        EXPECT_EQ (rig.engine->livePattern.lines[0].length, 5) << c.name;
    }
}

TEST (EngineScheduling, whileStoppedAQueuedSwitchHappensInTheFirstBlock)
{
    SequencerRig rig;
    // Values a fresh line would not have, so that each reset by the switch shows. The clock is
    // never started here, so mode 0 cannot wait for the end of a loop.
    rig.line (1).firstIteration = 3;
    rig.line (1).locked[20] = true;
    rig.line (1).slideBlocks = 5;
    rig.line (1).preResult = true;
    Pattern next;
    next.lines[0].length = 5;
    rig.engine->queuePattern (next, 0.0f, 4);
    rig.run (64);

    EXPECT_EQ (rig.engine->currentSlot.load(), 4);
    EXPECT_EQ (rig.engine->requestedSlot.load(), -1);
    EXPECT_FALSE (rig.engine->switchArmed.load());
    EXPECT_EQ (rig.engine->livePattern.lines[0].length, 5);
    EXPECT_EQ (rig.line (1).firstIteration, -1);
    EXPECT_FALSE (rig.line (1).locked[20]);
    EXPECT_EQ (rig.line (1).slideBlocks, 0);
    EXPECT_TRUE (rig.line (1).preResult) << "a switch leaves PRE results alone";
}

TEST (EngineScheduling, aStepOnTheSwitchSampleIsPlayedFromTheNewPattern)
{
    SequencerRig rig;
    Pattern live;
    for (int s = 0; s < 16; ++s)
        live.lines[0].steps[s] = trigStep (50);
    rig.setPattern (live);
    rig.hostAt (3.5);
    rig.run (6000);

    Pattern next;
    next.lines[0].steps[0] = trigStep (70);
    next.lines[1].steps[0] = trigStep (72);
    rig.engine->queuePattern (next, 1.0f, 2); // AFTER 1 BAR: beat 4, sample 3000 of this block
    // The block covers beats 3.875 to 4.125, which puts the boundary in its middle. Step 15 at
    // 3.75 and step 17 at 4.25 lie outside, so only the events on beat 4 can appear.
    rig.hostAt (3.875);
    rig.run (6000);

    // The old pattern's step on beat 4 is not scanned; the new pattern's is, and the switch is
    // dispatched before it in the same sample.
    const auto events = rig.blockEvents();
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].kind, Engine::switchEvent);
    EXPECT_EQ (events[0].sampleOffset, 3000);
    for (int i = 1; i < 3; ++i)
    {
        EXPECT_EQ (events[(size_t) i].kind, Engine::stepEvent);
        EXPECT_EQ (events[(size_t) i].sampleOffset, 3000);
        EXPECT_EQ (events[(size_t) i].line, i - 1);
        // Beat 4 is absolute step 16, one completed loop of 16. The new pattern takes up the count
        // from beat zero and does not restart it at the switch.
        EXPECT_EQ (events[(size_t) i].iteration, 1);
    }
    // The old pattern has note 50 on this step, so 70 proves which pattern was read.
    EXPECT_EQ (rig.line (0).pitch, 70.0f);
    EXPECT_EQ (rig.line (1).pitch, 72.0f);
    EXPECT_EQ (rig.engine->currentSlot.load(), 2);
}

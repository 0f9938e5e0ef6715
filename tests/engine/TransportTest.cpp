/*
 * Drives the engine block by block through SequencerRig and checks its clock, its reaction to the
 * host's transport, and the View it publishes for display. A typical test sets controls, pattern
 * or transport, plants values in the engine's public state, runs a block, then reads that state or
 * a copy from readView. Planted values matter: they show whether a block cleared, kept or
 * published them. Patterns and cords are handed over by publishing and are picked up by a later
 * block that really runs.
 */
#include "SequencerRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace vorn::tembra;
using vorn::tembra::seqtest::SequencerRig;
using vorn::tembra::seqtest::trigStep;

namespace
{
    // Compares bytes, so a change in a field that no test names is noticed too. Unlike ==, it
    // treats equal NaN bits as equal and 0.0 as different from -0.0. View must stay trivially
    // copyable for this to be meaningful.
    bool sameView (const View& a, const View& b)
    {
        return std::memcmp (&a, &b, sizeof (View)) == 0;
    }

    // Exact zero is required, with no threshold. A buffer without samples counts as silent.
    bool isSilent (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (buffer.getSample (c, i) != 0.0f)
                    return false;
        return true;
    }

    // Callers put a non-zero value in the buffer first, so that silence afterwards proves the
    // engine cleared it.
    void fill (juce::AudioBuffer<float>& buffer, float value)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, value);
    }
}

//==================================================================================================
// Preparation and blocks the engine does not render

TEST (EngineTransport, prepareFallsBackTo48kHzForEveryRateThatIsNotPositive)
{
    // Infinity is positive but must fall back as well, so a check for "greater than zero" alone is
    // not enough. NaN fails that comparison by itself.
    const double rates[] = { 0.0, -44100.0, std::nan (""), std::numeric_limits<double>::infinity() };
    for (const double r : rates)
    {
        Engine engine;
        engine.prepare (r, 256);
        EXPECT_EQ (engine.sampleRate, 48000.0) << r;
    }

    Engine engine;
    engine.prepare (96000.0, 4);
    EXPECT_EQ (engine.sampleRate, 96000.0);
    EXPECT_EQ (engine.blockSize, 16) << "the block size is at least one sub-block";
    EXPECT_EQ (engine.sendEcho.getNumSamples(), 16);
    EXPECT_EQ (engine.sendSpace.getNumChannels(), 2);
}

TEST (EngineTransport, beforeTheFirstPrepareEveryBlockIsSilentAndTheViewStaysZero)
{
    auto engine = std::make_unique<Engine>();
    engine->standalonePlay = true;
    engine->publishPattern (Pattern(), -1);
    juce::AudioBuffer<float> buffer (2, 16);
    fill (buffer, 0.5f);
    engine->process (seqtest::defaultControls(), buffer, {}, {}, nullptr, nullptr);

    EXPECT_TRUE (isSilent (buffer));
    EXPECT_TRUE (sameView (engine->readView(), View {}));
    // The pattern must still be waiting: a block that returns early may not consume what was
    // published, or the first real block would lack it.
    EXPECT_TRUE (engine->patternPending);
}

// The two lengths lie just outside what a rig prepared for 512 samples accepts. The output is
// cleared, but the rest of the block's work must not happen: queued notes and the pattern wait,
// and the clock stands still.
TEST (EngineTransport, aBlockOfZeroSamplesOrLongerThanPreparedRunsNoStage)
{
    for (const int length : { 0, 513 })
    {
        SequencerRig rig (512);
        rig.play();
        rig.run (512);
        // Publishing a View resets this peak to 0, so finding it still at 1 shows that no View was
        // published.
        rig.engine->lineStates[0].strikeFlash = 1.0f;
        rig.engine->publishPattern (Pattern(), -1);
        rig.engine->pushUiNote (0, 60, 1.0f, true);
        const auto viewBefore = rig.engine->readView();
        const double ppqBefore = rig.engine->standalonePpq;
        const int eventsBefore = rig.engine->eventCount;

        rig.buffer.setSize (2, length, false, false, true);
        fill (rig.buffer, 0.25f);
        rig.engine->process (rig.controls, rig.buffer, rig.midi, rig.transport, nullptr, nullptr);

        EXPECT_TRUE (isSilent (rig.buffer)) << length;
        EXPECT_TRUE (sameView (rig.engine->readView(), viewBefore)) << "View and load meter untouched, " << length;
        EXPECT_TRUE (rig.engine->patternPending) << length;
        EXPECT_EQ (rig.engine->uiNoteCount, 1) << length;
        EXPECT_EQ (rig.engine->standalonePpq, ppqBefore) << length;
        EXPECT_EQ (rig.engine->eventCount, eventsBefore) << length;
        EXPECT_EQ (rig.engine->lineStates[0].strikeFlash, 1.0f) << length;
    }
}

//==================================================================================================
// The engine's own clock

TEST (EngineTransport, theOwnClockAdvancesByTheTempoAndRestartsAtBeatZeroAfterAStop)
{
    // At 120 BPM two beats pass per second, so a block of 480 samples at 48 kHz moves the clock by
    // 480 * 2 / 48000 = 0.02 beats, and 50 blocks make one whole beat.
    SequencerRig rig (480);
    rig.play();
    for (int block = 1; block <= 50; ++block)
    {
        rig.run (480);
        EXPECT_NEAR (rig.engine->standalonePpq, block * 480 * 2.0 / 48000.0, 1e-9);
    }
    EXPECT_TRUE (rig.engine->playing.load());

    // Gives the stop something to clear: a line's position in its pattern and the parameter locks,
    // on a line and on a cable.
    rig.line (3).firstIteration = 5;
    rig.line (3).currentStep = 7;
    rig.line (3).locked[17] = true;
    rig.engine->cableLockOn[4] = true;
    rig.play (false);
    rig.run (480);
    EXPECT_EQ (rig.engine->standalonePpq, 0.0);
    EXPECT_FALSE (rig.engine->playing.load());
    EXPECT_EQ (rig.line (3).firstIteration, -1);
    EXPECT_EQ (rig.line (3).currentStep, -1);
    EXPECT_FALSE (rig.line (3).locked[17]);
    EXPECT_FALSE (rig.engine->cableLockOn[4]);

    // Started again: the first block starts at beat 0 and plays step 0 at sample 0.
    Pattern pattern;
    pattern.lines[0].steps[0] = trigStep();
    rig.setPattern (pattern);
    // Left over as if from an earlier run, to show that the start wipes it before step 0 is
    // judged.
    rig.line (0).preResult = true;
    rig.play();
    rig.run (480);
    const auto events = rig.blockEvents();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].sampleOffset, 0);
    EXPECT_EQ (events[0].iteration, 0);
    EXPECT_FALSE (rig.line (0).preResult) << "a start clears every line's PRE result";
    EXPECT_EQ (rig.line (0).firstIteration, 0);
}

TEST (EngineTransport, aStopClosesStepGatesButKeepsNoteHeldGates)
{
    SequencerRig rig;
    rig.play();
    rig.run (64);
    rig.line (0).gate = true;
    rig.line (0).gateSamples = 500;
    rig.line (0).retrigLeft = 3;
    rig.line (1).gate = true;
    rig.line (1).heldNote = 62;
    rig.play (false);
    rig.run (64);
    EXPECT_FALSE (rig.line (0).gate);
    EXPECT_EQ (rig.line (0).gateSamples, -1);
    EXPECT_EQ (rig.line (0).retrigLeft, 0);
    EXPECT_TRUE (rig.line (1).gate);
}

//==================================================================================================
// The host's transport

TEST (EngineTransport, aHostPlayingAtTempoZeroIsNotRunningAndPlaysNoSteps)
{
    SequencerRig rig;
    Pattern pattern;
    for (int s = 0; s < 16; ++s)
        pattern.lines[0].steps[s] = trigStep();
    rig.setPattern (pattern);
    rig.hostAt (0.0, 0.0, true);
    rig.runBlocks (4, 6000);

    EXPECT_FALSE (rig.engine->playing.load());
    EXPECT_EQ (rig.engine->eventCount, 0);
    const auto view = rig.engine->readView();
    EXPECT_TRUE (view.viewPlaying);
    for (int l = 0; l < Engine::numLines; ++l)
        EXPECT_EQ (view.step[l], -1);
}

// At 120 BPM a sixteenth lasts 6000 samples, so a block of that length starting at beat 0 holds
// step 0 and ends just before step 1. One event at offset 0 therefore pins the position to beat 0.
TEST (EngineTransport, aHostPositionThatIsNotANumberCountsAsBeatZero)
{
    SequencerRig rig;
    Pattern pattern;
    pattern.lines[0].steps[0] = trigStep();
    rig.setPattern (pattern);
    rig.hostAt (std::nan (""), 120.0, true);
    rig.run (6000);
    const auto events = rig.blockEvents();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].sampleOffset, 0);
}

// The tempo is taken even from a stopped host. A zero keeps the former 90, so code that divides by
// lastBpm does not meet a zero from the host.
TEST (EngineTransport, lastBpmFollowsOnlyPositiveTempos)
{
    SequencerRig rig;
    rig.hostAt (0.0, 90.0, false);
    rig.run (64);
    EXPECT_EQ (rig.engine->lastBpm, 90.0);
    rig.hostAt (0.0, 0.0, true);
    rig.run (64);
    EXPECT_EQ (rig.engine->lastBpm, 90.0);
}

//==================================================================================================
// The View

TEST (EngineView, stepsShowOnlyWhileRunningWithTheSequencerOn)
{
    SequencerRig rig;
    rig.run (6000);
    for (const auto step : rig.engine->readView().step)
        EXPECT_EQ (step, -1);

    rig.play();
    // Each block is exactly one step long, so the three blocks start on steps 0, 1 and 2.
    rig.runBlocks (3, 6000);
    auto view = rig.engine->readView();
    EXPECT_EQ (view.step[0], 2) << "the block started on step 2";
    EXPECT_TRUE (view.viewPlaying);

    // Switching the sequencer off hides the steps even though the transport is still playing.
    rig.controls[kSeqOn] = 0.0f;
    rig.run (6000);
    view = rig.engine->readView();
    for (const auto step : view.step)
        EXPECT_EQ (step, -1);
}

TEST (EngineView, peaksAccumulateWhileTheViewLockIsBusy)
{
    SequencerRig rig;
    rig.run (64);
    // The test holds the lock on the thread that runs the blocks, so the engine must try the lock
    // and skip publishing when it fails; waiting would hang here. The lock must not be reentrant
    // either, or the blocks would publish all the same.
    rig.engine->viewLock.enter();
    const float flashes[] = { 0.3f, 0.9f, 0.5f };
    for (const float flash : flashes)
    {
        rig.line (2).strikeFlash = std::max (rig.line (2).strikeFlash, flash);
        rig.line (2).levelPeak = std::max (rig.line (2).levelPeak, flash * 0.5f);
        rig.run (64);
    }
    rig.engine->viewLock.exit();
    rig.run (64);

    const auto view = rig.engine->readView();
    // The largest of 0.3, 0.9 and 0.5 survives the blocks that could not publish. Once it is
    // handed over, the line's own peak goes back to zero and collects anew.
    EXPECT_FLOAT_EQ (view.strike[2], 0.9f);
    EXPECT_FLOAT_EQ (view.level[2], 0.45f);
    EXPECT_EQ (rig.line (2).strikeFlash, 0.0f);
    EXPECT_EQ (rig.line (2).levelPeak, 0.0f);

    // With no new strike the shown value fades instead of dropping: the next block shows 0.9 * 0.8
    // = 0.72.
    rig.run (64);
    EXPECT_FLOAT_EQ (rig.engine->readView().strike[2], 0.9f * 0.8f);
}

TEST (EngineView, cordReadingsStopAtTheLiveCount)
{
    SequencerRig rig;
    Cords cords;
    cords.cords[0].amount = -0.3f;
    cords.cords[1].toDest = 12;
    // Slots 0 and 1 are live. Slot 2 must read destination -1, meaning no cord, and amount 0.
    cords.count = 2;
    rig.engine->publishCords (cords);
    rig.controls[kCruOn] = 1.0f;
    rig.engine->fillOn = true;
    rig.run (64);
    // Planted after the first block, because each published View takes these peaks and sets them
    // back to zero.
    rig.line (4).sourcePeak[2] = 0.7f;
    rig.engine->hopPulse = 0.6f;
    rig.run (64);

    const auto view = rig.engine->readView();
    EXPECT_FLOAT_EQ (view.cordAmount[0], -0.3f);
    EXPECT_EQ (view.cordDest[1], 12);
    EXPECT_EQ (view.cordDest[2], -1);
    EXPECT_EQ (view.cordAmount[2], 0.0f);
    EXPECT_TRUE (view.cruceOn);
    EXPECT_TRUE (view.viewFill);
    EXPECT_FLOAT_EQ (view.sourceLevel[4][2], 0.7f);
    EXPECT_EQ (rig.line (4).sourcePeak[2], 0.0f);
    EXPECT_FLOAT_EQ (view.hopFlash, 0.6f);
    EXPECT_EQ (rig.engine->hopPulse, 0.0f);
    EXPECT_GT (view.cpuLoad, 0.0f);
}

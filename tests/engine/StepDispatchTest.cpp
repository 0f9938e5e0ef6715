/*
 * Checks what a pattern step does to a line when the sequencer reaches it: whether it fires, and
 * what it leaves behind in locks, gate, pitch and retrig state. A test builds a Pattern, hands it
 * to a SequencerRig, starts the transport with play or hostAt, and renders a chosen number of
 * samples before reading the line or the published view. Line and engine fields written beforehand
 * stand for what earlier playing left behind. Many tests render a single sample, so that the state
 * is read right after the step's dispatch, before the voice has moved far from it.
 */
#include "SequencerRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace vorn::tembra;
using vorn::tembra::seqtest::SequencerRig;
using vorn::tembra::seqtest::trigStep;

namespace
{
    // A countdown the line voice may already have advanced over the one rendered sample that
    // followed the event.
    void expectCountdown (int actual, int full, const char* name)
    {
        EXPECT_TRUE (actual == full || actual == full - 1) << name << ": " << actual << " for " << full;
    }

    // Condition indices of the fixed list.
    constexpr int kHalf = 1;        // 1:2
    // Fires on the third of every four passes. Passes are counted from 0, so these are loops 2, 6
    // and 10.
    constexpr int kThreeOfFour = 8; // 3:4
    // Each condition is followed by its opposite. The numbers are positions in the engine's list
    // and have to move with it.
    constexpr int kFill = 18, kNotFill = 19, kPre = 20, kNotPre = 21, kNei = 22, kNotNei = 23;
    constexpr int kFirst = 24, kNotFirst = 25;

    // A line that plays one step per loop, so every block of one step is one pass of the line.
    void oneStepLoop (Pattern& pattern, int line, int condition, float probability = 1.0f)
    {
        // With one step the line wraps after every step, so pass n of the line is step n of the
        // song and twelve steps show twelve passes.
        pattern.lines[line].length = 1;
        auto& step = pattern.lines[line].steps[0];
        // The whole step is replaced first; setting the condition or probability before this would
        // lose them.
        step = trigStep();
        step.condition = condition;
        step.probability = probability;
    }

    // Line 6 plays one step with retrigs at the song's first sample.
    Pattern retrigPattern (float velocity, int count, int rate, float slope)
    {
        Pattern pattern;
        auto& step = pattern.lines[6].steps[0];
        step = trigStep();
        step.velocity = velocity;
        step.retrigCount = count;
        step.retrigRate = rate;
        step.retrigSlope = slope;
        return pattern;
    }

    // The CHANCE generator's first results for probability 0.5, pinned: a change of the seed,
    // the generator or the number of draws per step shows here.
    constexpr const char* kPinnedHalfChance = "0110101011010000";
}

//==================================================================================================
// Conditions

TEST (EngineDispatch, trigConditionsFireOnTheirPassesOfTheLine)
{
    struct Case
    {
        const char* name;
        // Gets the rig as well as the pattern because FILL is switched on in the engine, not
        // stored in a step.
        std::function<void (Pattern&, SequencerRig&)> setUp;
        int line;
        // One character per rendered step, 1 where the line fired. For a line of two steps, twelve
        // characters are therefore six passes.
        const char* expected; // 12 passes
    };

    const Case cases[] = {
        { "always", [] (Pattern& p, SequencerRig&)
          { oneStepLoop (p, 0, 0); },
          0, "111111111111" },
        { "1:2", [] (Pattern& p, SequencerRig&)
          { oneStepLoop (p, 0, kHalf); },
          0, "101010101010" },
        { "3:4 fires in loops 2, 6, 10", [] (Pattern& p, SequencerRig&)
          { oneStepLoop (p, 0, kThreeOfFour); },
          0,
          "001000100010" },
        { "8:8", [] (Pattern& p, SequencerRig&)
          { oneStepLoop (p, 0, 17); },
          0, "000000010000" },
        { "FILL while off", [] (Pattern& p, SequencerRig&)
          { oneStepLoop (p, 0, kFill); },
          0, "000000000000" },
        { "FILL while on", [] (Pattern& p, SequencerRig& r)
          { oneStepLoop (p, 0, kFill); r.engine->fillOn = true; },
          0,
          "111111111111" },
        { "NOT FILL while on", [] (Pattern& p, SequencerRig& r)
          { oneStepLoop (p, 0, kNotFill); r.engine->fillOn = true; },
          0, "000000000000" },
        { "1ST fires only in the first pass", [] (Pattern& p, SequencerRig&)
          { oneStepLoop (p, 3, kFirst); },
          3,
          "100000000000" },
        { "NOT 1ST", [] (Pattern& p, SequencerRig&)
          { oneStepLoop (p, 3, kNotFirst); },
          3, "011111111111" },
        { "NEI follows the line before", [] (Pattern& p, SequencerRig&)
          {
              oneStepLoop (p, 1, kThreeOfFour);
              oneStepLoop (p, 2, kNei);
          },
          2, "001000100010" },
        { "NOT NEI is the opposite", [] (Pattern& p, SequencerRig&)
          {
              oneStepLoop (p, 1, kThreeOfFour);
              oneStepLoop (p, 2, kNotNei);
          },
          2, "110111011101" },
        { "NEI on the first line never fires", [] (Pattern& p, SequencerRig&)
          { oneStepLoop (p, 0, kNei); },
          0, "000000000000" },
        { "NOT NEI on the first line always passes", [] (Pattern& p, SequencerRig&)
          { oneStepLoop (p, 0, kNotNei); },
          0, "111111111111" },
        { "PRE follows the line's own last tested step", [] (Pattern& p, SequencerRig&)
          {
              // Step 0 fires in every other pass and step 1 repeats its result, so the passes read
              // 11, 00, 11, 00 and so on.
              p.lines[4].length = 2;
              p.lines[4].steps[0] = trigStep();
              p.lines[4].steps[0].condition = kHalf; // fires in loops 0, 2, 4 ...
              p.lines[4].steps[1] = trigStep();
              p.lines[4].steps[1].condition = kPre;
          },
          4, "110011001100" },
        { "NOT PRE", [] (Pattern& p, SequencerRig&)
          {
              // Step 1 now does the opposite of step 0, so exactly one of the two fires in each
              // pass: 10, then 01, then 10 again.
              p.lines[4].length = 2;
              p.lines[4].steps[0] = trigStep();
              p.lines[4].steps[0].condition = kHalf;
              p.lines[4].steps[1] = trigStep();
              p.lines[4].steps[1].condition = kNotPre;
          },
          4, "100110011001" },
    };

    for (const auto& c : cases)
    {
        // A new rig for each case keeps FILL, the pass counts and the earlier results from leaking
        // into the next one.
        SequencerRig rig;
        Pattern pattern;
        // The set-up edits the local pattern, so it has to run before setPattern hands that
        // pattern over.
        c.setUp (pattern, rig);
        rig.setPattern (pattern);
        rig.play();
        EXPECT_EQ (rig.firePatterns (12)[(size_t) c.line], c.expected) << c.name;
    }
}

TEST (EngineDispatch, firstPassCountsFromTheFirstStepThatReachesDispatchAfterAStart)
{
    SequencerRig rig;
    Pattern pattern;
    oneStepLoop (pattern, 0, kFirst);
    rig.setPattern (pattern);
    rig.hostAt (5.0); // the line's first step is in loop 20
    rig.armFireMarks();
    rig.run (SequencerRig::samplesPerStep);
    // The first pass is remembered as the loop number at which the line began, here 20, not as
    // loop 0 of the song. Testing for loop 0 would keep 1ST silent whenever playback starts later.
    EXPECT_EQ (rig.line (0).firstIteration, 20);
    EXPECT_TRUE (rig.fired (0));

    // Arming again separates the two steps: the check below must see only what happens in the
    // second run. A quarter of a beat later the line is in loop 21, which is no longer the one
    // stored as its first.
    rig.armFireMarks();
    rig.hostAt (5.25);
    rig.run (SequencerRig::samplesPerStep);
    EXPECT_FALSE (rig.fired (0));
}

//==================================================================================================
// CHANCE

TEST (EngineDispatch, aFreshEngineDrawsThePinnedChanceSequence)
{
    // Nothing may use the engine's chance generator before the first step plays, or the sequence
    // would start at a later number.
    SequencerRig rig;
    Pattern pattern;
    oneStepLoop (pattern, 0, 0, 0.5f);
    rig.setPattern (pattern);
    rig.play();
    const auto fires = rig.firePatterns (16)[0];
    EXPECT_EQ (fires, kPinnedHalfChance);

    // The same sequence from the generator the engine is specified with.
    juce::Random temb (0x54454D42);
    std::string expected;
    // A step fires when its probability is greater than the draw. Draws run from 0 up to but not
    // including 1, so a probability of 0 could never fire and 1 would always fire. One number is
    // taken per step, in order.
    for (int i = 0; i < 16; ++i)
        expected += 0.5f > temb.nextFloat() ? '1' : '0';
    EXPECT_EQ (fires, expected);
}

TEST (EngineDispatch, stepsThatFailTheirConditionOrAreCertainDrawNoChanceNumber)
{
    SequencerRig rig;
    Pattern pattern;
    oneStepLoop (pattern, 0, 0, 0.5f);
    oneStepLoop (pattern, 1, kFill, 0.5f); // FILL is off: fails before the chance test
    oneStepLoop (pattern, 2, 0, 1.0f);     // certain
    rig.setPattern (pattern);
    rig.play();
    const auto fires = rig.firePatterns (16);
    EXPECT_EQ (fires[0], kPinnedHalfChance);
    EXPECT_EQ (fires[1], "0000000000000000");
    EXPECT_EQ (fires[2], "1111111111111111");
}

TEST (EngineDispatch, aCertainAlwaysStepLeavesTheLinesPreResultAlone)
{
    SequencerRig rig;
    Pattern pattern;
    oneStepLoop (pattern, 0, 0, 1.0f);
    rig.setPattern (pattern);
    rig.play();
    rig.run (SequencerRig::samplesPerStep);
    // The step fired, yet the stored result stays false: with no condition and full probability
    // there was nothing to test, so PRE has no new result to follow.
    EXPECT_FALSE (rig.line (0).preResult);

    // Anything below 1 makes the step a tested one, although it still fires nearly always. This is
    // the only change, so the stored result must come from the chance test.
    pattern.lines[0].steps[0].probability = 0.999f;
    rig.setPattern (pattern);
    rig.runBlocks (4, SequencerRig::samplesPerStep);
    EXPECT_TRUE (rig.line (0).preResult) << "a tested step stores its result";
}

//==================================================================================================
// Retrigs

TEST (EngineDispatch, retrigsRepeatAtTheirRateWithVelocitiesTowardsTheSlope)
{
    struct Case
    {
        const char* name;
        double rate;
        double bpm;
        int count, retrigRate;
        float velocity, slope;
        int interval, left;
        float velocityStep;
    };

    // The interval is the note length in samples: 1/16 at 120 BPM is 0.125 s, or 6000. The
    // velocity moves evenly from the step's own to velocity x (1 + slope), kept within 0.02 to 1,
    // over count - 1 repeats: 0.8 x 1.25 = 1.0 gives 0.2 / 3 each. In the case of 1000 Hz and 999
    // BPM a 1/64 would last under 4 samples, so the lower limit of 8 takes over. An interval of -1
    // marks the cases where no repeats are set up.
    const Case cases[] = {
        { "4 hits of 1/16 at 120 BPM", 48000.0, 120.0, 4, 1, 0.8f, 0.25f, 6000, 3, (1.0f - 0.8f) / 3.0f },
        { "the slope's end is clamped to 0.02", 48000.0, 120.0, 2, 0, 0.5f, -1.0f, 12000, 1, 0.02f - 0.5f },
        { "tempo below 20 BPM counts as 20", 48000.0, 10.0, 3, 1, 0.6f, 0.0f, 36000, 2, 0.0f },
        { "1/64 at 240 BPM", 48000.0, 240.0, 16, 5, 1.0f, -0.5f, 750, 15, (0.5f - 1.0f) / 15.0f },
        { "at least 8 samples apart", 1000.0, 999.0, 2, 5, 0.4f, 0.0f, 8, 1, 0.0f },
        { "one hit plays once", 48000.0, 120.0, 1, 1, 0.8f, 0.5f, -1, 0, 0.0f },
        { "no count plays once", 48000.0, 120.0, 0, 1, 0.8f, 0.5f, -1, 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SequencerRig rig (64, c.rate);
        rig.setPattern (retrigPattern (c.velocity, c.count, c.retrigRate, c.slope));
        // Stands for repeats still pending from an earlier step. The cases with a count of 1 or 0
        // must bring this down to 0, or the old repeats would go on under the new note.
        rig.line (6).retrigLeft = 9;
        rig.hostAt (0.0, c.bpm);
        rig.run (1);

        const auto& line = rig.line (6);
        // The step's own hit is already played, so a count of 4 leaves 3 repeats.
        EXPECT_EQ (line.retrigLeft, c.left) << c.name;
        if (c.interval > 0)
        {
            EXPECT_EQ (line.retrigInterval, c.interval) << c.name;
            EXPECT_NEAR (line.retrigVelocityStep, c.velocityStep, 1e-6f) << c.name;
            EXPECT_EQ (line.retrigVelocity, c.velocity) << c.name;
        }
    }
}

TEST (EngineDispatch, retrigRepeatsStrikeOneIntervalApartFromTheSampleBeforeTheFirstInterval)
{
    struct Case
    {
        const char* name;
        int count, retrigRate;
        float velocity, slope;
        int interval;
    };
    const Case cases[] = {
        { "4 hits of 1/16: repeats at 5999, 11999, 17999", 4, 1, 0.6f, 0.25f, 6000 },
        { "3 hits of 1/8 falling to the floor", 3, 0, 0.5f, -1.0f, 12000 },
    };

    for (const auto& c : cases)
    {
        SequencerRig rig;
        rig.setPattern (retrigPattern (c.velocity, c.count, c.retrigRate, c.slope));
        rig.play(); // the step plays at sample 0

        int rendered = 0;
        // Takes a total counted from the start of playback, not a number of samples to add, so the
        // totals must not go backwards. Long stretches are cut into blocks of at most one step.
        const auto renderTo = [&] (int total)
        {
            while (rendered < total)
            {
                const int n = std::min (SequencerRig::samplesPerStep, total - rendered);
                rig.run (n);
                rendered += n;
            }
        };

        renderTo (1); // the step's own hit, in a block of its own
        // The lamp reads full only when the hit falls in the block just rendered, hence the block
        // of a single sample.
        EXPECT_EQ (rig.engine->readView().strike[6], 1.0f) << c.name;

        // The velocity the last repeat must reach: 0.6 x 1.25 = 0.75 in the first case, while 0.5
        // x 0 is raised to the floor of 0.02 in the second.
        const float last = std::clamp (c.velocity * (1.0f + c.slope), 0.02f, 1.0f);
        for (int repeat = 1; repeat < c.count; ++repeat)
        {
            const int due = repeat * c.interval - 1; // sample index of the repeat
            // Renders up to but not including the due sample. The repeat must still be pending
            // here, which rules out a hit one sample early; the single sample rendered next rules
            // out one that is late.
            renderTo (due);
            EXPECT_EQ (rig.line (6).retrigLeft, c.count - repeat) << c.name << ", before repeat " << repeat;
            EXPECT_LT (rig.engine->readView().strike[6], 1.0f) << c.name << ", before repeat " << repeat;

            renderTo (due + 1);
            EXPECT_EQ (rig.line (6).retrigLeft, c.count - 1 - repeat) << c.name << ", repeat " << repeat;
            EXPECT_EQ (rig.engine->readView().strike[6], 1.0f) << c.name << ", repeat " << repeat;
            // A straight line from the step's velocity to the last one. In the first case the
            // three repeats have 0.65, 0.70 and 0.75.
            const float expected = c.velocity + (last - c.velocity) * (float) repeat / (float) (c.count - 1);
            EXPECT_NEAR (rig.line (6).retrigVelocity, expected, 1.0e-5f) << c.name << ", repeat " << repeat;
        }
        EXPECT_NEAR (rig.line (6).retrigVelocity, last, 1.0e-5f) << c.name;

        // One more interval would bring a hit at sample 23999 in the first case and 35999 in the
        // second. Rendering 100 samples beyond that point gives the lamp time to fall, and the
        // remaining count has already been seen at 0.
        renderTo (c.count * c.interval + 100);
        EXPECT_LT (rig.engine->readView().strike[6], 1.0f) << c.name << ": no hit after the last repeat";
    }
}

//==================================================================================================
// Locks, cable locks, slides and gates

TEST (EngineDispatch, parameterLocksHoldUntilTheLinesNextFiredStep)
{
    SequencerRig rig;
    Pattern pattern;
    auto& locking = pattern.lines[0].steps[0];
    // A lock trig sets parameters without playing a note, so the lamp value checked below comes
    // from the lock alone.
    locking.lockTrig = true;
    locking.locks[0] = { 17, 2500.0f };
    locking.locks[1] = { 50, 1.0f };   // not a line control: skipped
    locking.locks[2] = { 26, 900.0f }; // beyond lockCount: not used
    // Only the first two entries count; the third is filled in to show that the count, not the
    // content of the array, decides what is read.
    locking.lockCount = 2;
    pattern.lines[0].steps[1] = trigStep();
    pattern.lines[0].steps[1].condition = kFill; // fails: keeps the locks
    pattern.lines[0].steps[2] = trigStep();
    rig.setPattern (pattern);
    rig.play();

    // Rendering one step at a time lets each check see the state after exactly one more step: the
    // locking one, the one that fails FILL, and the one that fires.
    rig.run (SequencerRig::samplesPerStep);
    EXPECT_TRUE (rig.line (0).locked[17]);
    EXPECT_EQ (rig.line (0).lockValue[17], 2500.0f);
    EXPECT_FALSE (rig.line (0).locked[26]);
    EXPECT_FLOAT_EQ (rig.engine->readView().strike[0], 0.6f) << "a lock trig lights the strike lamp";
    EXPECT_EQ (rig.line (0).strikeFlash, 0.0f) << "published and cleared";

    rig.run (SequencerRig::samplesPerStep);
    EXPECT_TRUE (rig.line (0).locked[17]) << "a step that does not fire keeps the locks";

    rig.run (SequencerRig::samplesPerStep);
    EXPECT_FALSE (rig.line (0).locked[17]) << "the next fired step clears them";
    EXPECT_GE (rig.engine->readView().strike[0], 0.6f);
}

TEST (EngineDispatch, cableLocksApplyOnlyToCordsEndingOnTheStepsLine)
{
    SequencerRig rig;
    Cords cords;
    cords.cords[0].toLine = 3;
    cords.cords[1].toLine = 5;
    cords.cords[2].toLine = 3;
    cords.count = 3;
    rig.engine->publishCords (cords);
    // Renders a short block before the pattern is set, so that the engine has taken up the
    // published cords before a step asks which line they end on.
    rig.run (64);

    Pattern pattern;
    auto& step = pattern.lines[3].steps[0];
    step = trigStep();
    step.cableLocks[0] = { 0, -0.4f };
    step.cableLocks[1] = { 1, 0.9f }; // ends on line 5
    step.cableLocks[2] = { 7, 0.2f }; // beyond the live count
    step.cableLockCount = 3;
    pattern.lines[3].steps[1] = trigStep();
    rig.setPattern (pattern);
    rig.engine->cableLockOn[2] = true;
    rig.engine->cableLockOn[1] = true;
    rig.play();
    rig.run (SequencerRig::samplesPerStep);

    EXPECT_TRUE (rig.engine->cableLockOn[0]);
    EXPECT_EQ (rig.engine->cableLockAmount[0], -0.4f);
    EXPECT_FALSE (rig.engine->cableLockOn[2]) << "the line's other cords lose their cable lock";
    EXPECT_TRUE (rig.engine->cableLockOn[1]) << "another line's cord is left alone";
    EXPECT_FALSE (rig.engine->cableLockOn[7]);

    // Step 1 fires with no cable locks of its own, which releases the lock that step 0 set on cord
    // 0.
    rig.run (SequencerRig::samplesPerStep);
    EXPECT_FALSE (rig.engine->cableLockOn[0]) << "the next fired step without cable locks clears them";
}

TEST (EngineDispatch, aSlidingLockTrigRampsTheLockedControlsOverOneStepWithoutANote)
{
    SequencerRig rig;
    Pattern pattern;
    auto& step = pattern.lines[1].steps[0];
    step.lockTrig = true;
    step.slide = true;
    step.locks[0] = { 17, 3000.0f };
    step.lockCount = 1;
    rig.setPattern (pattern);

    // CUTOFF stands at its knob; RESONANCE is held by an older lock and slides back to its knob.
    rig.controls[50 + 17] = 1000.0f;
    rig.line (1).current[17] = 1000.0f;
    rig.controls[50 + 18] = 0.6f;
    rig.line (1).locked[18] = true;
    rig.line (1).lockValue[18] = 0.9f;
    rig.line (1).current[18] = 0.9f;
    rig.armFireMarks();
    rig.play();
    rig.run (1);

    const auto& line = rig.line (1);
    // Slides advance once per 16 samples, so a step of 6000 samples takes 375 moves.
    EXPECT_EQ (line.slideBlocks, SequencerRig::samplesPerStep / 16);
    EXPECT_FLOAT_EQ (line.slideStep[17], 2000.0f / 375.0f);
    // The new step does not lock this control, so its target is the knob at 0.6. It starts from
    // the held 0.9 and goes down by 0.3 over the step instead of jumping when the lock is
    // released.
    EXPECT_FLOAT_EQ (line.slideStep[18], -0.3f / 375.0f);
    EXPECT_FALSE (line.locked[18]);
    EXPECT_FALSE (line.gate);
    // The negative velocity shows that the lock trig started no note; a played step would have put
    // its own velocity here.
    EXPECT_LT (line.velocity, 0.0f) << "no note";
}

TEST (EngineDispatch, aTrigSetsGatePitchAndEnvelopeScaleFromTheStep)
{
    struct Case
    {
        const char* name;
        float length;
        bool slide;
        bool gateOpen;
        int gateSamples;
        float envScale;
    };
    // The gate lasts the step's length times 6000 samples. The envelope scale is the square root
    // of the length: 0.25 gives 0.5 and 9 gives 3, while 64 would give 8 and is held at 4.
    const Case cases[] = {
        { "a whole step", 1.0f, false, false, 6000, 1.0f },
        { "a quarter step", 0.25f, false, false, 1500, 0.5f },
        { "a long note", 9.0f, false, false, 54000, 3.0f },
        { "the scale is capped at 4", 64.0f, false, false, 384000, 4.0f },
        { "the shortest note", 0.0625f, false, false, 375, 0.25f },
        { "a slide onto an open gate", 1.0f, true, true, 6000, 1.0f },
    };

    for (const auto& c : cases)
    {
        SequencerRig rig;
        Pattern pattern;
        auto& step = pattern.lines[0].steps[0];
        step = trigStep (60);
        step.length = c.length;
        step.slide = c.slide;
        step.velocity = 0.7f;
        rig.setPattern (pattern);
        // The old pitch lies 12 semitones below the new note, which gives the slide a known
        // distance. The held note 40 stands for one played by hand, and the step must take the
        // line over from it.
        rig.line (0).pitch = 48.0f;
        rig.line (0).gate = c.gateOpen;
        rig.line (0).heldNote = 40;
        rig.play();
        rig.run (1);

        const auto& line = rig.line (0);
        EXPECT_TRUE (line.gate) << c.name;
        EXPECT_EQ (line.heldNote, -1) << c.name;
        expectCountdown (line.gateSamples, c.gateSamples, c.name);
        EXPECT_FLOAT_EQ (line.envScale, c.envScale) << c.name;
        EXPECT_EQ (line.velocity, 0.7f) << c.name;
        EXPECT_GE (line.strikeRandom, -1.0f) << c.name;
        EXPECT_LT (line.strikeRandom, 1.0f) << c.name;
        // A slide onto an open gate sets a target and moves there over one step, 12 / 6000 per
        // sample. Without a slide the pitch jumps at once and no countdown is left running.
        if (c.slide)
        {
            EXPECT_EQ (line.pitchTarget, 60.0f) << c.name;
            expectCountdown (line.pitchSamples, 6000, c.name);
            EXPECT_FLOAT_EQ (line.pitchStep, 12.0f / 6000.0f) << c.name;
        }
        else
        {
            EXPECT_EQ (line.pitch, 60.0f) << c.name;
            EXPECT_EQ (line.pitchSamples, 0) << c.name;
        }
    }
}

TEST (EngineDispatch, glideMovesThePitchOverItsTimeInsteadOfJumping)
{
    SequencerRig rig;
    Pattern pattern;
    pattern.lines[0].steps[0] = trigStep (60);
    rig.setPattern (pattern);
    rig.line (0).pitch = 48.0f;
    rig.line (0).current[kLineGlide] = 100.0f; // the voice's smoothed GLIDE, ms
    // The knob is set to the same value as the smoothed one, so smoothing has nothing to move and
    // the time stays at 100 ms, which is 4800 samples at 48 kHz.
    rig.controls[kLineGlide] = 100.0f;
    rig.play();
    rig.run (1);

    EXPECT_EQ (rig.line (0).pitchTarget, 60.0f);
    expectCountdown (rig.line (0).pitchSamples, 4800, "glide");
    EXPECT_FLOAT_EQ (rig.line (0).pitchStep, 12.0f / 4800.0f);
}

TEST (EngineDispatch, seededLineGeneratorsRepeatTheirStrikeRandomness)
{
    // Keeps the first run's values outside the loop, since the rig and its engine are built anew
    // for each run.
    float first[Engine::numLines] {};
    for (int run = 0; run < 2; ++run)
    {
        SequencerRig rig;
        rig.engine->seedLineGenerators (77);
        Pattern pattern;
        // Gives every line a note on the first sample, so each has drawn its strike value after
        // one rendered sample.
        for (auto& line : pattern.lines)
            line.steps[0] = trigStep();
        rig.setPattern (pattern);
        rig.play();
        rig.run (1);
        for (int l = 0; l < Engine::numLines; ++l)
        {
            if (run == 0)
                first[l] = rig.line (l).strikeRandom;
            else
                EXPECT_EQ (rig.line (l).strikeRandom, first[l]) << "line " << l;
        }
    }
    // Without this, lines that all shared one sequence would also repeat from run to run and pass
    // the comparison above.
    EXPECT_NE (first[0], first[1]) << "each line has its own seed";
}

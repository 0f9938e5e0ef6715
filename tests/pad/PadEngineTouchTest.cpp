/*
 * Exercises how a touch opens, plays its targets and ends, on a clock the tests advance by hand. A
 * test sends axis values with rig.move, which leaves them flagged in the engine, and rig.tick then
 * runs the timer callback that opens the touch, writes the targets and closes the touch once it is
 * idle. In corners mode the expected values are worked out from what the targets held when the
 * touch opened. Counters are declared after the rig, because they unregister from its parameters
 * when they are destroyed.
 */
#include "PadRig.h"

#include "model/ParamTable.h"
#include "pad/PadCorners.h"
#include "pad/PadProperties.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using namespace vorn::pad;
    using vorn::pad::test::GestureCounter;
    using vorn::pad::test::PadRig;

    // Templates hold parameter ids as text, so the tests go from a table row to its id here
    // instead of spelling ids out.
    juce::String idOf (int tableIndex)
    {
        return vorn::tembra::getParamSpec (tableIndex).id;
    }

    // Counts the value writes that reach each parameter.
    struct WriteCounter : juce::AudioProcessorParameter::Listener
    {
        // Listens for the object's whole life and keeps a reference, so the parameter must outlive
        // the counter.
        explicit WriteCounter (juce::AudioProcessorParameter& p) : param (p) { param.addListener (this); }
        ~WriteCounter() override { param.removeListener (this); }
        // Counts notifications without looking at the value, so a repeated write of the same value
        // would show up too.
        void parameterValueChanged (int, float) override { ++writes; }
        void parameterGestureChanged (int, bool) override {}
        juce::AudioProcessorParameter& param;
        int writes = 0;
    };

    // Returned by value, so a GestureCounter watches the targets as they stand at the call.
    std::vector<juce::RangedAudioParameter*> allTargets (const PadRig& rig)
    {
        return rig.engine->setup.targets;
    }

    // These are table rows, as idOf and rig.param take them, not positions in the engine's target
    // list.
    constexpr int kLevel = 1, kPan = 2, kSendA = 3, kSendB = 4;

    TEST (PadEngineTouch, axesModeWritesOnlyTheAxesThatMovedEachWithItsOwnValue)
    {
        // Normalised values run from 0 to 1, so -1 cannot be mistaken for a position.
        constexpr float kStay = -1.0f; // the axis does not move
        struct Case
        {
            const char* what;
            std::array<float, 4> moves;
            float level, pan;
            // Stands for both signs of a played move: an open touch and a raised revision.
            bool played;
        };
        // X and Z both play the level, Y the pan, W nothing. Level starts at 0.75, pan at 0.5.
        const Case cases[] {
            { "X alone sets its target", { 0.3f, kStay, kStay, kStay }, 0.3f, 0.5f, true },
            { "Y alone sets its target", { kStay, 0.9f, kStay, kStay }, 0.75f, 0.9f, true },
            { "X and Z share a target and Z, the later, sets it", { 0.3f, kStay, 0.8f, kStay }, 0.8f, 0.5f, true },
            { "Z alone sets the shared target", { kStay, kStay, 0.1f, kStay }, 0.1f, 0.5f, true },
            { "W without a target writes nothing", { kStay, kStay, kStay, 0.6f }, 0.75f, 0.5f, true },
            { "a move under 0.000001 is no move", { 0.5000004f, kStay, kStay, kStay }, 0.75f, 0.5f, false },
        };

        for (const auto& c : cases)
        {
            PadRig rig;
            auto& e = *rig.engine;
            // The fields are the name, corners mode, the four axis targets, the four corner
            // targets and the flags for corners that pull down.
            e.applyTemplate ({ "SHARED", false, { idOf (kLevel), idOf (kPan), idOf (kLevel), "" }, {}, {} }, false);
            // Attached after the template is applied, so they count only what the moves and the
            // tick cause.
            WriteCounter levelWrites (rig.param (kLevel)), panWrites (rig.param (kPan));

            // All moves go in before the single tick, so X and Z meet in the same pass and their
            // order there decides the level.
            for (int axis = 0; axis < 4; ++axis)
                if (c.moves[(size_t) axis] != kStay)
                    rig.move (axis, c.moves[(size_t) axis]);
            // Read after the moves, so any rise comes from the tick.
            const auto revision = e.revision.load();
            rig.tick();

            EXPECT_NEAR (rig.param (kLevel).getValue(), c.level, 1e-6f) << c.what;
            EXPECT_NEAR (rig.param (kPan).getValue(), c.pan, 1e-6f) << c.what;
            EXPECT_EQ (e.touchOpen, c.played) << c.what;
            EXPECT_EQ (e.revision.load() > revision, c.played) << c.what;
            // X and Z may each write the shared level, 0.3 and then 0.8 in the third case, so two
            // writes are accepted. The pan has one axis and gets exactly one write, or none if Y
            // stayed.
            EXPECT_LE (levelWrites.writes, 2) << c.what;
            EXPECT_EQ (panWrites.writes, c.moves[1] != kStay && c.played ? 1 : 0) << c.what;
        }
    }

    // Each target should end at start + (1 - start) * weight. In the middle each weight is 0.25,
    // so a level of 0.75 goes to 0.75 + 0.25 * 0.25 = 0.8125.
    TEST (PadEngineTouch, cornersModeBlendsTheFourTargetsForTheDot)
    {
        struct Case
        {
            const char* what;
            float x, y;
        };
        const Case cases[] {
            { "in the middle each target moves a quarter of the way up", 0.5f, 0.5f },
            { "in corner W its target reaches 1, the others keep their start", 0.0f, 1.0f },
            { "in corner Z its target reaches 1", 1.0f, 0.0f },
            { "up and left", 0.25f, 0.75f },
        };
        // The order must match the corner targets in the template and the result of cornerWeights,
        // since one index k serves all three.
        const int owners[] { kLevel, kPan, kSendA, kSendB }; // W, X, Y, Z, all pulling up

        for (const auto& c : cases)
        {
            PadRig rig;
            auto& e = *rig.engine;
            e.applyTemplate ({ "UP", true, {}, { idOf (kLevel), idOf (kPan), idOf (kSendA), idOf (kSendB) }, {} }, false);
            // Taken before any move, because the blend counts from the values at the opening of
            // the touch.
            float start[4];
            for (int k = 0; k < 4; ++k)
                start[k] = rig.param (owners[k]).getValue();

            // A first move opens the touch elsewhere; the start values stay those of the touch.
            rig.move (0, 0.3f);
            rig.move (1, 0.2f);
            rig.tick();
            rig.move (0, c.x);
            rig.move (1, c.y);
            rig.tick();

            // Weights of the final dot alone. An engine that blended from the current values would
            // carry over what the first dot at (0.3, 0.2) added and miss these numbers.
            const auto w = cornerWeights (c.x, c.y);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR (rig.param (owners[k]).getValue(), start[k] + (1.0f - start[k]) * w[(size_t) k], 1e-6f)
                    << c.what << ", corner " << k;
        }
    }

    TEST (PadEngineTouch, downCornersPullTowardsZeroAndSuccessiveTouchesBuildOnEachOther)
    {
        PadRig rig;
        auto& e = *rig.engine;
        // Picked by its place in the factory list, so reordering that list breaks this test.
        e.applyTemplate (padTemplates()[7], false); // FOUR LINES DOWN
        // One row for each corner in the order W, X, Y, Z. The 0.75 they start from is asserted
        // because the numbers below are derived from it.
        const int lines[] { 1, 51, 101, 151 };
        for (int k = 0; k < 4; ++k)
            ASSERT_NEAR (rig.param (lines[k]).getValue(), 0.75f, 1e-6f);

        // The dot at (0, 1) is corner W: its weight is 1, so its target falls all the way, while
        // the other three weights are 0.
        rig.move (0, 0.0f);
        rig.move (1, 1.0f);
        rig.tick();
        EXPECT_NEAR (rig.param (1).getValue(), 0.0f, 1e-6f);
        for (int k = 1; k < 4; ++k)
            EXPECT_NEAR (rig.param (lines[k]).getValue(), 0.75f, 1e-6f) << k;

        // Back to the middle within the same touch: a quarter of the way down from the start.
        rig.move (0, 0.5f);
        rig.move (1, 0.5f);
        rig.tick();
        // 0.75 - 0.75 * 0.25 = 0.5625. Row 1 comes back up to it from 0, because the pull counts
        // from the start of the touch and not from the last value.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR (rig.param (lines[k]).getValue(), 0.5625f, 1e-6f) << k;

        // A new touch starts from the values the last one left.
        rig.tick (401);
        // The touch must have closed here, or the next moves would still count from 0.75.
        ASSERT_FALSE (e.touchOpen);
        rig.move (0, 0.0f);
        rig.move (1, 0.0f); // corner Y: line 3
        rig.tick();
        // Corner Y has weight 1 and takes its row from 0.5625 to 0. Row 1 has weight 0 and keeps
        // the 0.5625 it started this touch with; 0.75 would mean the old start values were still
        // in use.
        EXPECT_NEAR (rig.param (101).getValue(), 0.0f, 1e-6f);
        EXPECT_NEAR (rig.param (1).getValue(), 0.5625f, 1e-6f);
    }

    TEST (PadEngineTouch, twoCornersOnOneTargetBothActAndItIsWrittenOnce)
    {
        PadRig rig;
        auto& e = *rig.engine;
        // W pulls the level up, X pulls it down, Y pulls the pan up.
        e.applyTemplate ({ "TWO", true, {}, { idOf (kLevel), idOf (kLevel), idOf (kPan), "" }, { false, true, false, false } },
                         false);
        const float level = rig.param (kLevel).getValue();
        const float pan = rig.param (kPan).getValue();
        // Attached before the moves to show that the two pulls are joined before the parameter is
        // written.
        WriteCounter levelWrites (rig.param (kLevel));

        rig.move (0, 0.25f);
        rig.move (1, 0.75f);
        rig.tick();

        // Both pulls count from the same start and are added up. With a level of 0.75 in the
        // middle of the pad that would be 0.75 + 0.25 * 0.25 - 0.75 * 0.25 = 0.625.
        const auto w = cornerWeights (0.25f, 0.75f);
        EXPECT_NEAR (rig.param (kLevel).getValue(), level + (1.0f - level) * w[0] - level * w[1], 1e-6f);
        EXPECT_NEAR (rig.param (kPan).getValue(), pan + (1.0f - pan) * w[2], 1e-6f);
        EXPECT_EQ (levelWrites.writes, 1);
        // The level is listed once for its two corners, the pan once, and the empty corner Z adds
        // no entry.
        ASSERT_EQ (e.touched.size(), 2u);
    }

    TEST (PadEngineTouch, movingOnlyZOrWInCornersModeOpensATouchAndWritesNothing)
    {
        // The dot is made of X and Y, so in corners mode Z and W have nothing to blend.
        for (int axis : { 2, 3 })
        {
            PadRig rig;
            auto& e = *rig.engine;
            e.applyTemplate (padTemplates()[8], false); // OPEN AND CLOSE
            GestureCounter gestures (allTargets (rig));
            std::vector<float> before;
            // Covers the whole target list, not just the template's four, so a stray write
            // anywhere is noticed.
            for (auto* p : e.setup.targets)
                before.push_back (p->getValue());

            rig.move (axis, 0.7f);
            rig.tick();
            EXPECT_TRUE (e.touchOpen) << axis;
            // The gestures of the four corner targets begin with the touch, before it is known
            // whether a value will follow.
            EXPECT_EQ (gestures.totalBegun(), 4) << axis;
            for (size_t p = 0; p < before.size(); ++p)
                ASSERT_EQ (e.setup.targets[p]->getValue(), before[p]) << axis;
        }
    }

    TEST (PadEngineTouch, aTargetInTwoSlotsIsTouchedOnce)
    {
        PadRig rig;
        auto& e = *rig.engine;
        // The level sits in slots 0, 1 and 3 and the pan in slot 2, so four slots give two
        // distinct targets.
        e.applyTemplate ({ "TWICE", false, { idOf (kLevel), idOf (kLevel), idOf (kPan), idOf (kLevel) }, {}, {} }, false);
        GestureCounter gestures (allTargets (rig));

        rig.move (3, 0.4f);
        rig.tick();
        ASSERT_EQ (e.touched.size(), 2u);
        // Entries follow the order in which targets first appear in the slots; first is the
        // position in the target list.
        EXPECT_EQ (e.touched[0].first, e.axisTarget (0));
        EXPECT_EQ (e.touched[1].first, e.axisTarget (2));
        EXPECT_EQ (gestures.totalBegun(), 2);
        // second is the value from before the touch: still 0.75, although W has just set the level
        // to 0.4.
        EXPECT_NEAR (e.touched[0].second, 0.75f, 1e-6f);

        // A second beginTouch while one is open changes nothing.
        e.beginTouch();
        EXPECT_EQ (gestures.totalBegun(), 2);
    }

    TEST (PadEngineTouch, aTouchEndsOnlyWhenTheCounterIs401MsPastTheLastMoveAcrossTheWrap)
    {
        // 0xffffff00 is 256 ms short of the wrap, so the counter reads 44 after the first 300 ms.
        // 0xfffffe70 is 400 ms short and wraps during the last wait, and 0xffffffff wraps on the
        // next millisecond. An elapsed time taken as an unsigned difference comes out right in
        // each case.
        for (juce::uint32 start : { 1000u, 0xffffff00u, 0xfffffe70u, 0xffffffffu })
        {
            PadRig rig;
            auto& e = *rig.engine;
            GestureCounter gestures (allTargets (rig));
            rig.nowMs = start;

            rig.move (0, 0.2f);
            // Advancing by 0 plays the move at exactly the start time, which the check of
            // touchTime relies on.
            rig.tick (0);
            ASSERT_TRUE (e.touchOpen) << start;
            EXPECT_EQ (e.touchTime, start);
            EXPECT_EQ (gestures.totalBegun(), 4);

            rig.tick (300);
            rig.move (1, 0.3f); // a later move restarts the wait
            rig.tick (0);
            EXPECT_EQ (e.touchTime, start + 300u);
            // Exactly 400 ms after the second move, and 700 ms after the first, so this also shows
            // that the second one restarted the wait.
            rig.tick (400);
            EXPECT_TRUE (e.touchOpen) << start << ": 400 ms is not yet idle";
            EXPECT_EQ (gestures.totalEnded(), 0);

            const auto revision = e.revision.load();
            rig.tick (1);
            EXPECT_FALSE (e.touchOpen) << start << ": 401 ms is idle";
            EXPECT_TRUE (e.touched.empty());
            EXPECT_GT (e.revision.load(), revision);
            EXPECT_EQ (gestures.totalBegun(), 4);
            EXPECT_EQ (gestures.totalEnded(), 4);
            // Equal totals could hide one parameter begun twice and another ended twice, so each
            // target is compared by itself.
            for (auto* p : e.setup.targets)
                EXPECT_EQ (gestures.begun (p->getParameterIndex()), gestures.ended (p->getParameterIndex()));
        }
    }

    TEST (PadEngineTouch, aHandHeldDotKeepsItsTouchOpen)
    {
        PadRig rig;
        auto& e = *rig.engine;
        // Opens the touch directly, without a move, so the dot is the resting middle of the pad.
        e.handHeld = true;
        e.beginTouch();
        EXPECT_EQ (e.touchDot, juce::Point<float> (0.5f, 0.5f));
        EXPECT_EQ (e.touched.size(), 4u);
        // Ten ticks make 2000 ms, far beyond the 400 ms that would end a touch not held.
        for (int t = 0; t < 10; ++t)
            rig.tick (200);
        EXPECT_TRUE (e.touchOpen);

        e.handHeld = false;
        // The idle time has long run out, so the first tick after letting go closes the touch.
        rig.tick();
        EXPECT_FALSE (e.touchOpen);
    }

    TEST (PadEngineTouch, withThePadOffMovesAreTakenInButNothingIsPlayed)
    {
        PadRig rig;
        auto& e = *rig.engine;
        GestureCounter gestures (allTargets (rig));

        // A touch opened while on still ends after the idle time once the pad is off.
        rig.move (0, 0.2f);
        rig.tick();
        ASSERT_TRUE (e.touchOpen);
        e.set (props::on(), false);
        e.setDrive (true);
        // Row 17 is what pad X plays in the template a fresh rig starts with.
        const float cutoff = rig.param (17).getValue();

        rig.move (0, 0.9f);
        const auto revision = e.revision.load();
        rig.tick (100);
        // Taking in the move raises the revision even though no target is written.
        EXPECT_GT (e.revision.load(), revision);
        EXPECT_FLOAT_EQ (e.lastValue[0], 0.9f);
        EXPECT_EQ (rig.param (17).getValue(), cutoff);
        EXPECT_FLOAT_EQ (rig.pad (0).getValue(), 0.9f) << "the drive does not run";

        // 100 + 301 = 401 ms since the move made while the pad was on. Had the move made while it
        // was off restarted the wait, only 301 ms would have passed and the touch would still be
        // open.
        rig.tick (301);
        EXPECT_FALSE (e.touchOpen);
        EXPECT_EQ (gestures.totalEnded(), gestures.totalBegun());

        rig.move (1, 0.1f);
        rig.tick();
        EXPECT_FALSE (e.touchOpen) << "no touch opens while off";
    }

    TEST (PadEngineTouch, aStateSwapStartsAfreshAndEndsTheDroppedTouchsGestures)
    {
        PadRig rig;
        auto& e = *rig.engine;
        GestureCounter gestures (allTargets (rig));
        auto& parameters = rig.processor->parameters;

        rig.move (0, 0.2f);
        rig.tick();
        ASSERT_TRUE (e.touchOpen);
        ASSERT_EQ (gestures.totalBegun(), 4);

        // Changed in a copy, so the live parameters see the new values only through replaceState.
        auto restored = parameters.copyState();
        restored.getChildWithProperty ("id", "padX").setProperty ("value", 0.1f, nullptr);
        restored.getChildWithProperty ("id", "padY").setProperty ("value", 0.8f, nullptr);
        const auto revision = e.revision.load();
        parameters.replaceState (restored);
        ASSERT_FLOAT_EQ (rig.pad (0).getValue(), 0.1f);
        // The swap just leaves a mark and raises the revision; ending the touch and taking over
        // the values waits for the tick.
        EXPECT_TRUE (e.resetPending.load());
        EXPECT_GT (e.revision.load(), revision);

        // Read after the swap and before the tick, so a difference later could only come from the
        // tick playing the restored position.
        const float cutoff = rig.param (17).getValue();
        const float resonance = rig.param (18).getValue();
        rig.tick();
        EXPECT_FALSE (e.resetPending.load());
        EXPECT_FALSE (e.touchOpen);
        EXPECT_TRUE (e.touched.empty());
        EXPECT_EQ (gestures.totalEnded(), 4) << "every begun gesture is ended";
        // The restored positions become the reference for later moves, otherwise the jump from 0.2
        // to 0.1 would count as a move.
        EXPECT_FLOAT_EQ (e.lastValue[0], 0.1f);
        EXPECT_FLOAT_EQ (e.lastValue[1], 0.8f);
        EXPECT_EQ (e.driveCentre, juce::Point<float> (0.1f, 0.8f));
        EXPECT_EQ (rig.param (17).getValue(), cutoff) << "the restored pad values are not played";
        EXPECT_EQ (rig.param (18).getValue(), resonance);

        // The next move plays again from the restored state.
        rig.move (0, 0.6f);
        rig.tick();
        EXPECT_TRUE (e.touchOpen);
        EXPECT_NEAR (rig.param (17).getValue(), 0.6f, 1e-6f);
    }

    TEST (PadEngineTouch, endingATemplateOrTheDriveEndsTheTouch)
    {
        PadRig rig;
        auto& e = *rig.engine;
        GestureCounter gestures (allTargets (rig));

        const auto revision = e.revision.load();
        // Ending without an open touch must leave the revision alone.
        e.endTouch();
        EXPECT_EQ (e.revision.load(), revision) << "no touch, nothing to end";

        rig.move (0, 0.2f);
        rig.tick();
        ASSERT_TRUE (e.touchOpen);
        // Applying a template ends the touch within the call. No tick runs before the checks.
        e.applyTemplate (padTemplates()[1], true);
        EXPECT_FALSE (e.touchOpen);
        EXPECT_EQ (gestures.totalEnded(), 4);

        e.setDrive (true);
        rig.move (0, 0.4f);
        rig.tick();
        ASSERT_TRUE (e.touchOpen);
        // Switching the drive off closes the touch at once too, and the gestures of the new
        // template's targets are ended with it.
        e.setDrive (false);
        EXPECT_FALSE (e.touchOpen);
        EXPECT_FALSE (e.isDriveOn());
        EXPECT_EQ (gestures.totalEnded(), gestures.totalBegun());
    }
}

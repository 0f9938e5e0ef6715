/*
 * Tests the live amount, which moves a processor between the state before a random roll and the
 * state after it. The fixture builds such a roll with both end states and a switching threshold
 * for stepped controls, steps and cords, installs it in the processor, and the tests then call
 * blendLive with different amounts. They check the two ends, the thresholds, what happens to edits
 * made between blends, and undo. Two tests without the fixture check the arithmetic of blending a
 * single control. Since the installed roll is a copy, tests that adjust it do so through
 * p().liveRoll.
 */
#include "EditsFixture.h"
#include "ProcessorProbe.h"

#include "processor/CordWiring.h"
#include "processor/KnobTravel.h"

#include <cmath>
#include <limits>
#include <vector>

namespace vorn::test::edits
{
    namespace
    {
        using vorn::tembra::getParamSpec;
        using vorn::tembra::ParamSpec;

        const juce::StringArray kEverything { "STEPS", "LOCKS", "CORDS", "EVERY LINE" };

        class LiveAmount : public EditsFixture
        {
        public:
            // A roll as the RANDOM dock makes one: every control but the switches drawn anew,
            // thresholds inside (0.02, 0.98), the Held rolled in every part on every line.
            void roll (int seed, float cordThreshold = 0.4f)
            {
                // One generator feeds the values, the switch thresholds and the step thresholds in
                // turn, so a draw added early changes all that follow for the same seed.
                juce::Random r (spreadSeed (seed));
                VornTembraProcessor::LiveRoll live;
                // Both ends start from the current values, so the switches skipped below are equal
                // at either end and no amount moves them.
                live.fromValues = live.toValues = live.lastValues = p().currentValues();
                for (int j = 0; j < 440; ++j)
                {
                    const auto& row = getParamSpec (j);
                    if (row.kind == ParamSpec::kindSwitch)
                        continue;
                    // nextInt excludes its bound, hence the + 1: a row from 0 to 3 draws from
                    // nextInt (4) and can reach 3. Other rows are drawn evenly in knob travel and
                    // then turned into plain values.
                    live.toValues[(size_t) j] = row.kind == ParamSpec::kindChoice
                                                    ? row.min + (float) r.nextInt ((int) row.max - (int) row.min + 1)
                                                    : vorn::tembra::plainAtKnob (row, r.nextFloat());
                }
                // With thresholds kept off 0 and 1, an amount of 0 lies below them all and an
                // amount of 1 above them all, so the two ends give the pure states.
                for (auto& t : live.switchAt)
                    t = 0.02f + 0.96f * r.nextFloat();
                for (auto& line : live.stepAt)
                    for (auto& t : line)
                        t = 0.02f + 0.96f * r.nextFloat();
                live.cordAt = cordThreshold;

                // Some trigs and a cord to roll from.
                for (int line = 0; line < 8; ++line)
                    step (line, 2 * line).trig = true;
                plug (0, 4, 0, 5, 0.5f);

                // Copied only after the trigs and the cord are in, so both ends start with them.
                // toHeld begins as the same Held and is then rolled in place.
                live.fromHeld = live.lastHeld = held();
                live.toHeld = held();
                // rollHeld draws from the processor's own generator, which needs a seed too for
                // the roll to repeat. The offset of 1000 gives it a different seed from the one
                // above.
                p().rollRandom.setSeed (spreadSeed (seed + 1000));
                p().rollHeld (live.toHeld, live.toValues, kEverything, 0.9f);
                live.heldLive = true;
                p().liveRoll = live;
            }

            // The parameters hold plain values through a normalised float: equal within the
            // float steps of that round trip.
            void expectValues (const VornTembraProcessor::Controls& wanted)
            {
                const auto now = p().currentValues();
                for (int j = 0; j < 440; ++j)
                {
                    const auto& row = getParamSpec (j);
                    // The tolerance grows with the row's range: a control running from 0 to 1000
                    // may be off by 0.002.
                    EXPECT_NEAR (now[(size_t) j], wanted[(size_t) j], 2.0e-6f * (row.max - row.min)) << j;
                }
            }

            // Sets a control through its parameter, as a host or a knob would, without touching
            // the live roll. That makes it a change from outside, which the next blend has to
            // notice.
            void setPlain (int j, float value)
            {
                auto* param = p().params[(size_t) j];
                param->setValueNotifyingHost (param->convertTo0to1 (value));
            }
        };
    }

    TEST (KnobTravel, aBlendGivesItsTwoEndsExactly)
    {
        juce::Random r (spreadSeed (5));
        for (int j = 0; j < 440; ++j)
        {
            const auto& row = getParamSpec (j);
            for (int n = 0; n < 20; ++n)
            {
                const float a = row.min + (row.max - row.min) * r.nextFloat();
                const float b = row.min + (row.max - row.min) * r.nextFloat();
                // Exact equality is meant. A trip into knob travel and back can be off by a
                // rounding step, so the ends have to return a and b themselves. An amount below 0
                // counts as 0.
                EXPECT_EQ (vorn::tembra::blendPlain (row, a, b, 0.0f, 0.5f), a);
                EXPECT_EQ (vorn::tembra::blendPlain (row, a, b, 1.0f, 0.5f), b);
                EXPECT_EQ (vorn::tembra::blendPlain (row, a, b, -2.0f, 0.5f), a);
            }
        }
    }

    TEST (KnobTravel, aRealBlendMovesEvenlyInKnobTravelAndASteppedOneSwitches)
    {
        // A bent row: halfway in knob travel lies at its centre, not at the middle of its range.
        const ParamSpec* bent = nullptr;
        for (int j = 0; j < 440 && bent == nullptr; ++j)
            if (getParamSpec (j).kind == ParamSpec::kindReal && getParamSpec (j).isSkewed())
                bent = &getParamSpec (j);
        ASSERT_NE (bent, nullptr);
        // The threshold passed is 0, yet the result lies halfway: a real row ignores it and does
        // not switch.
        EXPECT_NEAR (vorn::tembra::blendPlain (*bent, bent->min, bent->max, 0.5f, 0.0f), bent->centre,
                     1.0e-4f * (bent->max - bent->min));
        EXPECT_NEAR (vorn::tembra::knobPosition (*bent, bent->centre), 0.5f, 1.0e-6f);
        EXPECT_NEAR (vorn::tembra::plainAtKnob (*bent, vorn::tembra::knobPosition (*bent, 0.3f * bent->max)), 0.3f * bent->max,
                     1.0e-4f * bent->max);

        const auto& choice = getParamSpec (vorn::tembra::kPatChange);
        EXPECT_EQ (vorn::tembra::blendPlain (choice, 1.0f, 3.0f, 0.49f, 0.5f), 1.0f);
        // The change comes above the threshold, not at it: 0.5 against 0.5 still gives the first
        // value. It then goes from 1 to 3 without passing 2.
        EXPECT_EQ (vorn::tembra::blendPlain (choice, 1.0f, 3.0f, 0.5f, 0.5f), 1.0f);
        EXPECT_EQ (vorn::tembra::blendPlain (choice, 1.0f, 3.0f, 0.51f, 0.5f), 3.0f);
    }

    TEST_F (LiveAmount, theTwoEndsOfTheAmountReachTheTwoStates)
    {
        for (int seed = 0; seed < 8; ++seed)
        {
            SCOPED_TRACE (seed);
            SetUp();
            roll (seed);
            const auto from = p().liveRoll->fromValues;
            const auto to = p().liveRoll->toValues;
            const auto fromHeld = p().liveRoll->fromHeld;
            const auto toHeld = p().liveRoll->toHeld;
            // If the roll had left the pattern as it was, the comparisons below would prove
            // nothing.
            ASSERT_FALSE (toHeld.pattern == fromHeld.pattern);

            // Goes up, down and up again, with 1 visited twice, so a blend that built on the
            // previous result instead of on the two states would miss an end.
            for (const float a : { 0.5f, 1.0f, 0.2f, 0.0f, 1.0f })
            {
                p().blendLive (a);
                if (a == 0.0f)
                {
                    expectValues (from);
                    EXPECT_TRUE (held().pattern == fromHeld.pattern);
                    EXPECT_TRUE (VornTembraProcessor::sameCords (held().cords, fromHeld.cords));
                }
                if (a == 1.0f)
                {
                    expectValues (to);
                    EXPECT_TRUE (held().pattern == toHeld.pattern);
                    EXPECT_TRUE (VornTembraProcessor::sameCords (held().cords, toHeld.cords));
                }
            }
            EXPECT_TRUE (p().liveRoll->heldLive);
            // The last amount was 1, so the engine has to have been handed the fully rolled
            // pattern.
            EXPECT_TRUE (VornTembraProcessorProbe::engine (p()).pendingPattern == held().pattern);
        }
    }

    TEST_F (LiveAmount, steppedControlsAndStepsSwitchAtTheirThresholds)
    {
        roll (3);
        // A reference to the installed roll, so the thresholds set here are the ones blendLive
        // uses.
        auto& live = *p().liveRoll;
        const int j = vorn::tembra::kPatChange;
        live.fromValues[(size_t) j] = 0.0f;
        live.toValues[(size_t) j] = 3.0f;
        live.switchAt[(size_t) j] = 0.6f;
        // roll put a trig on this step, and the step goes over whole, with all it holds, at 0.6.
        live.stepAt[1][2] = 0.6f;

        p().blendLive (0.59f);
        EXPECT_EQ (p().currentValues()[(size_t) j], 0.0f);
        EXPECT_TRUE (step (1, 2) == live.fromHeld.pattern.lines[1].steps[2]);
        p().blendLive (0.61f);
        EXPECT_EQ (p().currentValues()[(size_t) j], 3.0f);
        EXPECT_TRUE (step (1, 2) == live.toHeld.pattern.lines[1].steps[2]);
    }

    TEST_F (LiveAmount, aKnobMovedBetweenBlendsKeepsItsValue)
    {
        roll (4);
        const int j = 17; // line 1 CUTOFF
        p().blendLive (0.3f);
        const float mine = 1234.0f;
        setPlain (j, mine);
        // Read back instead of using 1234 itself, since the normalised float may hold a slightly
        // different number. The comparisons below can then be exact.
        const float kept = p().currentValues()[(size_t) j];

        for (const float a : { 0.8f, 0.0f, 1.0f, 0.5f })
        {
            p().blendLive (a);
            EXPECT_EQ (p().currentValues()[(size_t) j], kept) << a;
        }
        // The others still follow the amount.
        EXPECT_NE (p().currentValues()[(size_t) 18], p().liveRoll->fromValues[(size_t) 18]);
    }

    TEST_F (LiveAmount, anEditBetweenBlendsEndsThePatternPart)
    {
        roll (5);
        p().blendLive (0.7f);
        // The edit falls between two blends, so the Held no longer matches what the last blend
        // left.
        p().toggleTrig (7, 63);
        const auto edited = held();

        p().blendLive (0.0f);
        // The next blend notices the edit and gives up the pattern part, cords included, so the
        // user's change is not overwritten. The controls still follow the amount.
        EXPECT_FALSE (p().liveRoll->heldLive);
        EXPECT_TRUE (held().pattern == edited.pattern);
        EXPECT_TRUE (VornTembraProcessor::sameCords (held().cords, edited.cords));
        expectValues (p().liveRoll->fromValues);

        // Once ended, the pattern part stays ended, even at the far end of the amount.
        p().blendLive (1.0f);
        EXPECT_TRUE (held().pattern == edited.pattern);
    }

    TEST_F (LiveAmount, belowTheCordThresholdNoCableLockNamesAMissingCord)
    {
        int checked = 0;
        for (int seed = 0; seed < 20; ++seed)
        {
            SCOPED_TRACE (seed);
            SetUp();
            roll (seed, 0.9f);
            auto& live = *p().liveRoll;
            // Only a roll that adds cords can bring in locks on cords the old set does not have,
            // so other seeds are passed over.
            if (live.toHeld.cords.count <= live.fromHeld.cords.count)
                continue;
            // Every step goes over, the cords do not.
            for (auto& line : live.stepAt)
                line.fill (0.02f);
            // 0.5 is above the steps' 0.02 and below the cords' 0.9, which puts rolled steps
            // together with the old cords.
            p().blendLive (0.5f);

            EXPECT_TRUE (VornTembraProcessor::sameCords (held().cords, live.fromHeld.cords));
            int locks = 0;
            for (const auto& line : held().pattern.lines)
                for (const auto& s : line.steps)
                    for (int i = 0; i < s.cableLockCount; ++i, ++locks)
                        EXPECT_LT (s.cableLocks[(size_t) i].cord, held().cords.count);
            ++checked;
        }
        // Fails if all 20 seeds were passed over, as the test would then have checked nothing.
        EXPECT_GT (checked, 0);
    }

    TEST_F (LiveAmount, storedPatternsFollowTheCordsARollPulledAndGetTheirLocksBack)
    {
        // Three cords; the roll pulls the middle one and plugs a new one after the others.
        plug (0, 4, 0, 5, 0.1f);
        plug (1, 3, 0, 1, 0.2f);
        plug (2, 12, 0, 2, 0.3f);
        VornTembraProcessor::LiveRoll live;
        live.fromValues = live.toValues = live.lastValues = p().currentValues();
        live.switchAt.fill (0.5f);
        for (auto& line : live.stepAt)
            line.fill (0.5f);
        live.cordAt = 0.4f;
        live.fromHeld = live.lastHeld = live.toHeld = held();
        // Pulling cord 1 moves cord 2 down to index 1, and the new cord takes index 2. Both ends
        // then have three cords, so the count alone cannot tell that they differ.
        vorn::tembra::pullCord (live.toHeld.cords, live.toHeld.pattern, 1);
        live.toHeld.cords.cords[2] = { 5, 10, 0, 7, 0.6f, false };
        live.toHeld.cords.count = 3;
        p().liveRoll = live;

        // Bank slots 5 and 9 and the clipboard lock the old cords.
        auto& s5 = p().patternBank[5].lines[0].steps[3];
        s5.lockTrig = true;
        addCableLock (s5, 0, 0.5f);
        addCableLock (s5, 1, 0.6f);
        addCableLock (s5, 2, 0.7f);
        addCableLock (p().patternBank[9].lines[0].steps[0], 2, -0.4f);
        p().patternClipboard = p().patternBank[5];
        // Copies of the patterns before any blend, which expectOriginals compares against.
        const auto bank5 = p().patternBank[5];
        const auto bank9 = p().patternBank[9];

        auto locksOf = [] (const Step& s)
        {
            std::vector<std::pair<int, float>> locks;
            for (int i = 0; i < s.cableLockCount; ++i)
                locks.emplace_back (s.cableLocks[(size_t) i].cord, s.cableLocks[(size_t) i].amount);
            return locks;
        };
        using Locks = std::vector<std::pair<int, float>>;
        auto expectRenumbered = [&]
        {
            // The lock of 0.5 stays on cord 0, the one of 0.6 goes with the pulled cord, and the
            // one of 0.7 follows its cord from 2 to 1. The same move takes slot 9's lock of -0.4
            // to cord 1.
            EXPECT_EQ (locksOf (p().patternBank[5].lines[0].steps[3]), (Locks { { 0, 0.5f }, { 1, 0.7f } }));
            EXPECT_EQ (locksOf (p().patternClipboard->lines[0].steps[3]), (Locks { { 0, 0.5f }, { 1, 0.7f } }));
            EXPECT_EQ (locksOf (p().patternBank[9].lines[0].steps[0]), (Locks { { 1, -0.4f } }));
        };
        // The lock on the pulled cord has to come back as well. It cannot be worked out from the
        // renumbered patterns, so the old locks have to be kept somewhere while the new cords are
        // in.
        auto expectOriginals = [&]
        {
            EXPECT_TRUE (sameBits (p().patternBank[5].lines[0], bank5.lines[0]));
            EXPECT_TRUE (sameBits (p().patternClipboard->lines[0], bank5.lines[0]));
            EXPECT_TRUE (sameBits (p().patternBank[9].lines[0], bank9.lines[0]));
        };

        // The roll, as the RANDOM dock makes it: one transaction with the blend and the HeldSwap.
        p().undoManager.beginNewTransaction (vorn::tembra::ui::HistoryNames::name ("RANDOM  CORDS  (WILD)"));
        // The Held from before the blend goes to addHeldStep after it, so that the undo step spans
        // the change. Taken after blendLive, it would hold the rolled state already.
        const auto beforeRoll = held();
        p().blendLive (1.0f);
        ASSERT_TRUE (VornTembraProcessor::sameCords (held().cords, live.toHeld.cords));
        p().addHeldStep (beforeRoll);
        {
            SCOPED_TRACE ("rolled");
            expectRenumbered();
        }

        // An amount drag below the cords' threshold: the old cords and every lock they had.
        p().undoManager.beginNewTransaction();
        const auto dragStart = held();
        // At 0.6 the amount is still above the cords' 0.4 and the new cords stay; at 0.2 the old
        // ones return. Both blends fall within a single undo step.
        p().blendLive (0.6f);
        p().blendLive (0.2f);
        ASSERT_TRUE (VornTembraProcessor::sameCords (held().cords, live.fromHeld.cords));
        p().addHeldStep (dragStart);
        {
            SCOPED_TRACE ("dragged back");
            expectOriginals();
        }

        ASSERT_TRUE (p().undoManager.undo());
        {
            SCOPED_TRACE ("drag undone");
            expectRenumbered();
        }
        ASSERT_TRUE (p().undoManager.undo());
        {
            SCOPED_TRACE ("roll undone");
            EXPECT_TRUE (VornTembraProcessor::sameCords (held().cords, live.fromHeld.cords));
            expectOriginals();
        }

        // Slot 5 becomes the live pattern before the roll is redone: it follows the cords too.
        p().choosePattern (5);
        ASSERT_TRUE (p().undoManager.redo());
        {
            SCOPED_TRACE ("roll redone after a pattern switch");
            // Redo brings back the Held as the roll left it, slot 0 included, so the switch to
            // slot 5 is reversed.
            EXPECT_EQ (held().currentPattern, 0);
            expectRenumbered();
        }
        ASSERT_TRUE (p().undoManager.redo());
        {
            SCOPED_TRACE ("drag redone");
            expectOriginals();
        }
    }

    TEST_F (LiveAmount, withoutALiveRollNothingMovesAndABlendStartsMidiPickupOver)
    {
        const auto before = p().currentValues();
        const auto generation = p().midiMap->generation.load();
        p().blendLive (1.0f);
        EXPECT_EQ (p().currentValues(), before);
        EXPECT_EQ (p().midiMap->generation.load(), generation);

        roll (6);
        // NaN fails each comparison with a threshold and has no place between the ends, so the
        // blend has to leave the values alone.
        p().blendLive (std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ (p().currentValues(), before);
        p().blendLive (0.5f);
        // Exactly one more than at the start: neither the call without a roll nor the one with NaN
        // may count, only a blend that takes place.
        EXPECT_EQ (p().midiMap->generation.load(), generation + 1);
    }

    TEST_F (LiveAmount, blendsJoinTheTransactionTheirCallerOpened)
    {
        roll (7);
        p().undoManager.beginNewTransaction (vorn::tembra::ui::HistoryNames::name ("RANDOM  AMOUNT"));
        p().blendLive (0.5f);
        p().blendLive (0.8f);
        p().blendLive (0.3f);
        // Had blendLive opened transactions of its own, a single drag would leave several undo
        // steps and the caller's label would not be the last.
        EXPECT_EQ (undoSteps(), 1);
        EXPECT_EQ (lastLabel(), "RANDOM  AMOUNT");
    }
}

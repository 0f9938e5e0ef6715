/*
 * Drives the edits of the held pattern: operations on one line, choosing another pattern, paste
 * and clear. A line stores 64 steps but loops over its first length steps, and much of the
 * checking is that an edit stays inside that loop. The row operations, paste and clear share a
 * rule about undo: an edit that changes something is one step, an edit that changes nothing
 * records none. Tests with a table of cases call SetUp again for each case, so references into the
 * held state or the engine have to be taken after that call.
 */
#include "EditsFixture.h"
#include "ProcessorProbe.h"

#include <set>
#include <vector>

namespace vorn::test::edits
{
    namespace
    {
        using RowOp = VornTembraProcessor::RowOp;

        class PatternEdits : public EditsFixture
        {
        public:
            // Line 0 with the given length and steps told apart by their notes 60, 61, ...; the
            // steps from the length on carry notes 100 + s and must never move.
            void numberLine (int length)
            {
                auto& line = held().pattern.lines[0];
                line.length = length;
                // With a length of 5 the notes run 60 to 64 and then 105 to 163, so a step that
                // moved across the end of the loop is recognised by its note.
                for (int s = 0; s < 64; ++s)
                    line.steps[(size_t) s].note = s < length ? 60 + s : 100 + s;
            }

            std::vector<int> loopNotes()
            {
                std::vector<int> notes;
                for (int s = 0; s < held().pattern.lines[0].length; ++s)
                    notes.push_back (step (0, s).note);
                return notes;
            }

            // Relies on the notes from numberLine. The starting step is passed in because an edit
            // can lengthen the loop, and the steps it took in no longer carry their old notes.
            bool stepsPastLoopUntouched (int from)
            {
                for (int s = from; s < 64; ++s)
                    if (step (0, s).note != 100 + s)
                        return false;
                return true;
            }

            // Looks at the whole 64 steps and not just the loop, so trigs beyond the length are in
            // the result too.
            std::set<int> trigs (int line)
            {
                std::set<int> on;
                for (int s = 0; s < 64; ++s)
                    if (step (line, s).trig)
                        on.insert (s);
                return on;
            }

            void setPatternChange (float value)
            {
                // The host call takes a normalised value, so the plain setting is converted first.
                auto* change = p().params[(size_t) vorn::tembra::kPatChange];
                change->setValueNotifyingHost (change->convertTo0to1 (value));
            }
        };
    }

    TEST_F (PatternEdits, patternNamesRunFromA01ToH16)
    {
        // Sixteen slots share a letter: slot 36 is 2 * 16 + 4, which gives the third letter and
        // number 5, C05. The last valid slot is 127; numbers outside the bank give an empty name.
        const std::vector<std::pair<int, const char*>> cases {
            { 0, "A01" },
            { 9, "A10" },
            { 15, "A16" },
            { 16, "B01" },
            { 36, "C05" },
            { 127, "H16" },
            { 128, "" },
            { -1, "" },
        };
        for (const auto& [slot, name] : cases)
            EXPECT_EQ (VornTembraProcessor::patternName (slot), juce::String (name)) << slot;
    }

    TEST_F (PatternEdits, shiftsAndReverseTurnOnlyTheLoop)
    {
        struct Case
        {
            RowOp op;
            int length;
            std::vector<int> loop;
        };
        // The loop of 64 has no list here, because its result is worked out in the test body.
        const std::vector<Case> cases {
            { RowOp::shiftedLeft, 5, { 61, 62, 63, 64, 60 } },
            { RowOp::shiftedRight, 5, { 64, 60, 61, 62, 63 } },
            { RowOp::reversed, 5, { 64, 63, 62, 61, 60 } },
            { RowOp::reversed, 4, { 63, 62, 61, 60 } },
            { RowOp::shiftedLeft, 1, { 60 } },
            { RowOp::reversed, 64, {} },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE ((int) c.op * 100 + c.length);
            SetUp();
            numberLine (c.length);
            // The last argument is the hit count for euclid; the other operations are called with
            // 0.
            p().rowOp (0, c.op, 0);
            if (c.length == 64)
            {
                for (int s = 0; s < 64; ++s)
                    EXPECT_EQ (step (0, s).note, 60 + 63 - s);
                // Step 0 must now hold 123 and step 63 must hold 60. The checks below are skipped,
                // since there is no list to compare with and there are no steps past the loop.
                continue;
            }
            EXPECT_EQ (loopNotes(), c.loop);
            EXPECT_TRUE (stepsPastLoopUntouched (c.length));
            // A one-step loop turns into itself: nothing to record.
            EXPECT_EQ (undoSteps(), c.length == 1 ? 0 : 1);
        }
    }

    TEST_F (PatternEdits, doubledWritesTheLoopTwiceUpTo32Steps)
    {
        struct Case
        {
            int length;
            int lengthAfter;
        };
        // 32 is the longest loop whose double still fits into 64 steps. 33 would need 66, so that
        // line keeps its length and its steps and nothing is recorded.
        for (const auto& c : std::vector<Case> { { 3, 6 }, { 32, 64 }, { 33, 33 }, { 64, 64 } })
        {
            SCOPED_TRACE (c.length);
            SetUp();
            numberLine (c.length);
            p().rowOp (0, RowOp::doubled, 0);
            EXPECT_EQ (held().pattern.lines[0].length, c.lengthAfter);
            EXPECT_EQ (undoSteps(), c.lengthAfter == c.length ? 0 : 1);
            if (c.lengthAfter != c.length)
            {
                // The copy must match in every bit of the step, not just in its note.
                for (int s = 0; s < c.length; ++s)
                    EXPECT_TRUE (sameBits (step (0, s + c.length), step (0, s))) << s;
                // After doubling 3 to 6, steps 6 to 63 still carry 106 to 163.
                EXPECT_TRUE (stepsPastLoopUntouched (c.lengthAfter));
            }
            else
            {
                EXPECT_TRUE (stepsPastLoopUntouched (c.length));
            }
        }
    }

    TEST_F (PatternEdits, euclidSpreadsKHitsAndANegativeCountGivesNone)
    {
        struct Case
        {
            int length;
            int k;
            std::set<int> hits;
        };
        // The expected hits follow the rule that step s plays when (s * k) % length is below k.
        // For 8 steps and k 3, step 3 gives 9 % 8 = 1 and step 6 gives 18 % 8 = 2, so both play,
        // while step 4 gives 4 and stays silent. A count below zero acts as zero and one above the
        // length fills the loop.
        const std::vector<Case> cases {
            { 8, 3, { 0, 3, 6 } },
            { 8, 5, { 0, 2, 4, 5, 7 } },
            { 8, 0, {} },
            { 8, -1, {} },
            { 8, -100, {} },
            { 8, 12, { 0, 1, 2, 3, 4, 5, 6, 7 } },
            { 8, 8, { 0, 1, 2, 3, 4, 5, 6, 7 } },
            { 5, 1, { 0 } },
            { 1, 1, { 0 } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.length) + " steps, k " + juce::String (c.k));
            SetUp();
            // Taken after SetUp, so that it refers to this case's line.
            auto& line = held().pattern.lines[2];
            line.length = c.length;
            // Every loop step a lock trig with its own note; the first trig's note leads.
            for (int s = 0; s < 64; ++s)
            {
                step (2, s).lockTrig = true;
                step (2, s).note = 40 + s;
                step (2, s).lockCount = 1;
                // A parameter lock on each step shows later that the edit leaves locks alone.
                step (2, s).locks[0] = { 10, 0.3f };
            }
            // The one trig inside the loop sits on its last step, so its note can lead only if the
            // search goes through the whole loop. With 8 steps that note is 47.
            step (2, c.length - 1).trig = true;
            step (2, c.length - 1).lockTrig = false;
            const int leading = 40 + c.length - 1;
            step (2, 40).trig = true; // past the loop: neither counted nor changed

            p().rowOp (2, RowOp::euclid, c.k);

            std::set<int> expected = c.hits;
            // Step 40 lies past every loop length used here, so its trig must still be there.
            expected.insert (40);
            EXPECT_EQ (trigs (2), expected);
            for (int s = 0; s < c.length; ++s)
            {
                SCOPED_TRACE (s);
                // Lock trigs go from the whole loop, including the steps that end up silent.
                EXPECT_FALSE (step (2, s).lockTrig);
                EXPECT_EQ (step (2, s).lockCount, 1);
                if (step (2, s).trig)
                {
                    // Hits take over the leading note, and the first step is accented with the
                    // higher velocity.
                    EXPECT_EQ (step (2, s).note, leading);
                    EXPECT_FLOAT_EQ (step (2, s).velocity, s == 0 ? 0.95f : 0.75f);
                }
                else
                {
                    // Silent steps keep the note they had, so it is there again if they are
                    // switched on later.
                    EXPECT_EQ (step (2, s).note, 40 + s);
                }
            }
            for (int s = c.length; s < 64; ++s)
                EXPECT_TRUE (step (2, s).lockTrig) << s;
        }
    }

    TEST_F (PatternEdits, euclidOnALoopWithoutTrigsPlaysNote48)
    {
        held().pattern.lines[0].length = 4;
        // Note 70 sits on a step that does not play, so it must not be taken as the leading note.
        step (0, 1).note = 70;
        p().rowOp (0, RowOp::euclid, 2);
        EXPECT_EQ (trigs (0), (std::set<int> { 0, 2 }));
        EXPECT_EQ (step (0, 0).note, 48);
        EXPECT_EQ (step (0, 2).note, 48);
    }

    TEST_F (PatternEdits, speedsStepThroughTheSpeedTableAndStopAtItsEnds)
    {
        struct Case
        {
            int speed;
            RowOp op;
            int speedAfter;
        };
        // These are positions in the speed table, not factors. The moves are not exact halves or
        // doubles: 2x goes down to 3/2x. 3/4x, position 3, is passed over in both directions, so 4
        // goes to 2 and 2 goes to 4, but a line already on 3 still moves to the neighbour on
        // either side. At the ends nothing changes and no step is recorded.
        const std::vector<Case> cases {
            { 6, RowOp::halfSpeed, 5 },   // 2x -> 3/2x
            { 4, RowOp::halfSpeed, 2 },   // 1x -> 1/2x
            { 3, RowOp::halfSpeed, 2 },   // 3/4x -> 1/2x
            { 0, RowOp::halfSpeed, 0 },   // 1/8x stays
            { 2, RowOp::doubleSpeed, 4 }, // 1/2x -> 1x
            { 3, RowOp::doubleSpeed, 4 }, // 3/4x -> 1x
            { 5, RowOp::doubleSpeed, 6 }, // 3/2x -> 2x
            { 6, RowOp::doubleSpeed, 6 }, // 2x stays
            { 1, RowOp::doubleSpeed, 2 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.speed * 10 + (int) c.op);
            SetUp();
            held().pattern.lines[4].speed = c.speed;
            p().rowOp (4, c.op, 0);
            EXPECT_EQ (held().pattern.lines[4].speed, c.speedAfter);
            EXPECT_EQ (undoSteps(), c.speed == c.speedAfter ? 0 : 1);
        }
    }

    TEST_F (PatternEdits, rowRandomRollsOnlyTheNamedLineAndKeepsTheDeskLine)
    {
        // The selected line differs from the one rolled, so a roll that worked by selecting its
        // line and did not put the selection back would show.
        held().selectedLine = 1;
        held().pattern.lines[5].length = 8;
        for (int line = 0; line < 8; ++line)
            step (line, 3).trig = true;
        // Gives the held state a cord, so a roll that touched the cords would be noticed.
        plug (0, 4, 5, 5);
        const auto before = held();

        // A fixed seed makes the roll repeatable; with a random one it could by chance return the
        // line unchanged.
        p().rollRandom.setSeed (77);
        p().rowOp (5, RowOp::random, 0);

        EXPECT_EQ (held().selectedLine, 1);
        EXPECT_TRUE (VornTembraProcessor::sameCords (held().cords, before.cords));
        for (int line = 0; line < 8; ++line)
            EXPECT_TRUE (line == 5 || sameBits (held().pattern.lines[(size_t) line], before.pattern.lines[(size_t) line])) << line;
        EXPECT_FALSE (held().pattern.lines[5] == before.pattern.lines[5]);
        for (int s = 0; s < 8; ++s)
            EXPECT_EQ (step (5, s).lockCount, 0);
    }

    TEST_F (PatternEdits, choosingAPatternSwitchesGoesOnOrQueues)
    {
        // The last two fields are the held slot and the engine's requested slot after the call,
        // given that slot 5 was already waiting. When stopped, another slot is switched to at once
        // and the request is dropped, while the current slot just reports its name and leaves the
        // request at 5. When playing, the current slot cancels the request, and another slot
        // replaces it while the held pattern stays.
        struct Case
        {
            const char* name;
            bool playing;
            int slot;
            juce::String status;
            int heldSlot;
            int requested;
        };
        // Slot 2 reads A03, slot 17 B02.
        const std::vector<Case> cases {
            { "stopped, another slot", false, 17, "PATTERN  |  B02", 17, -1 },
            { "stopped, the same slot", false, 2, "PATTERN  |  A03", 2, 5 },
            { "playing, the same slot", true, 2, "PATTERN  |  A03 GOES ON", 2, -1 },
            { "playing, another slot", true, 17, "PATTERN  |  B02 NEXT  (AFTER 2 BARS)", 2, 17 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            SetUp();
            // The setting of 2 returns in the status text as 2 bars and in the engine's change
            // mode.
            setPatternChange (2.0f);
            auto& engine = VornTembraProcessorProbe::engine (p());

            // The Held edits slot 2 and the engine plays it; a switch to slot 5 waits.
            held().currentPattern = 2;
            // Makes the held pattern differ from an empty one, so that storing it into the bank
            // can be verified.
            step (0, 0).trig = true;
            Pattern other;
            other.lines[3].length = 7;
            p().patternBank[17] = other;
            engine.currentSlot = 2;
            engine.requestedSlot = 5;
            engine.queuedPending = true;
            engine.playing = c.playing;
            // Copied before the call, because a switch replaces the held pattern.
            const auto live = held().pattern;

            p().choosePattern (c.slot);

            // Joining the messages also catches a second one, which would add a slash and more
            // text.
            EXPECT_EQ (statuses.joinIntoString ("/"), c.status);
            EXPECT_EQ (held().currentPattern, c.heldSlot);
            EXPECT_EQ (engine.requestedSlot.load(), c.requested);
            // Choosing a pattern is not an edit, so undo must not offer it.
            EXPECT_EQ (undoSteps(), 0);

            // A switch while stopped swaps both ways: the edited pattern goes into bank slot 2
            // before slot 17 is loaded. Without that store the edits made in slot 2 would be lost.
            if (c.heldSlot == 17)
            {
                EXPECT_TRUE (held().pattern == other);
                EXPECT_TRUE (p().patternBank[2] == live);
                EXPECT_EQ (engine.currentSlot.load(), 17);
                EXPECT_TRUE (engine.pendingPattern == other);
                EXPECT_EQ (engine.pendingPatternSlot, -1);
            }
            else
            {
                EXPECT_TRUE (held().pattern == live);
            }

            // While playing, the engine gets its own copy of the pattern together with the slot
            // and the mode, and changes over later.
            if (c.requested == 17)
            {
                EXPECT_TRUE (engine.queuedPending);
                EXPECT_EQ (engine.queuedSlot, 17);
                EXPECT_EQ (engine.patternChangeMode, 2);
                EXPECT_TRUE (engine.queuedPattern == other);
            }
            // Choosing the pattern that already plays calls off the waiting switch and hands the
            // engine the held pattern again.
            if (c.playing && c.slot == 2)
            {
                EXPECT_FALSE (engine.queuedPending);
                EXPECT_FALSE (engine.switchArmed.load());
                EXPECT_TRUE (engine.pendingPattern == live);
            }
        }
    }

    TEST_F (PatternEdits, choosingAPatternOutsideTheBankOrWithoutAnEditorShowsNothing)
    {
        // 128 is the first slot past the end of the bank.
        p().choosePattern (128);
        p().choosePattern (-1);
        EXPECT_TRUE (statuses.isEmpty());
        EXPECT_EQ (held().currentPattern, 0);

        // With no status sink the switch still happens.
        p().onStatus = nullptr;
        p().choosePattern (9);
        EXPECT_EQ (held().currentPattern, 9);
    }

    TEST_F (PatternEdits, pastingDropsCableLocksOnCordsThisStateLacks)
    {
        // Plugs cords 0, 1 and 2, so locks on cords 3 and 4 have nothing to act on here.
        for (int c = 0; c < 3; ++c)
            plug (c, 4, 0, 5);

        Pattern copied;
        copied.lines[0].length = 9;
        copied.lines[2].speed = 1;
        auto& s = copied.lines[0].steps[4];
        s.lockTrig = true;
        addCableLock (s, 3, 0.1f);
        // The order is mixed on purpose for the check: of the cords 3, 0, 4, 2 the result must be
        // 0, 2, closed up at the front in the order they were added, with the freed places set
        // back to -1.
        addCableLock (s, 0, 0.2f);
        addCableLock (s, 4, 0.3f);
        addCableLock (s, 2, 0.4f);
        p().patternClipboard = copied;

        p().pastePattern();

        const auto& pasted = step (0, 4);
        ASSERT_EQ (pasted.cableLockCount, 2);
        EXPECT_EQ (pasted.cableLocks[0].cord, 0);
        EXPECT_FLOAT_EQ (pasted.cableLocks[0].amount, 0.2f);
        EXPECT_EQ (pasted.cableLocks[1].cord, 2);
        EXPECT_EQ (pasted.cableLocks[2].cord, -1);
        EXPECT_EQ (pasted.cableLocks[3].cord, -1);
        // The rest of the pattern is pasted as it was copied, on other lines as well.
        EXPECT_EQ (held().pattern.lines[0].length, 9);
        EXPECT_EQ (held().pattern.lines[2].speed, 1);
        // The clipboard itself keeps what was copied.
        EXPECT_EQ (p().patternClipboard->lines[0].steps[4].cableLockCount, 4);
    }

    TEST_F (PatternEdits, pasteWithAnEmptyClipboardAndClearOfAClearPatternRecordNothing)
    {
        p().pastePattern();
        // The held pattern is still in its default state, so there is nothing to clear.
        p().clearPattern();
        EXPECT_EQ (undoSteps(), 0);

        step (1, 1).trig = true;
        p().clearPattern();
        EXPECT_TRUE (held().pattern == Pattern());
        EXPECT_EQ (undoSteps(), 1);
    }
}

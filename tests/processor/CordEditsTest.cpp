/*
 * Edits cords and the cable locks that refer to them, and checks the stored state, the undo
 * history and what the engine is handed. A cable lock names its cord by index, so pulling a cord
 * shifts the later ones and every holder of locks has to be renumbered with it: the live pattern,
 * the bank, the clipboard and a pattern queued for a switch. Cords change through addCord,
 * removeCord and the setters; locks change in strokes, opened by beginStroke, moved by strokeCable
 * and recorded as one undo step by endStroke.
 */
#include "EditsFixture.h"
#include "ProcessorProbe.h"

#include "processor/CordWiring.h"

#include <limits>
#include <vector>

namespace vorn::test::edits
{
    namespace
    {
        class CordEdits : public EditsFixture
        {
        public:
            // The cable locks of a step as (cord, amount) pairs.
            static std::vector<std::pair<int, float>> locksOf (const Step& s)
            {
                // Reads just the entries below cableLockCount, in stored order, so a comparison
                // also catches locks that changed places.
                std::vector<std::pair<int, float>> locks;
                for (int i = 0; i < s.cableLockCount; ++i)
                    locks.emplace_back (s.cableLocks[(size_t) i].cord, s.cableLocks[(size_t) i].amount);
                return locks;
            }

            using Locks = std::vector<std::pair<int, float>>;
        };
    }

    // Checks the map from old cord indices to new ones on its own, without a processor. Entry i is
    // the new index of the cord that was at i, or -1 if it has none.
    TEST (CordPlaces, cordsKeepTheirPlacesAcrossRemovalsAndAppendedCords)
    {
        // The first four numbers are the cord's ends, source line and source, then target line and
        // target; the amount and the anchor follow.
        const Cord a { 0, 4, 0, 5, 0.1f, false }, b { 1, 3, 0, 1, 0.2f, false }, c { 2, 12, 0, 2, 0.3f, false },
            d { 5, 10, 0, 7, 0.6f, false };
        auto cordsOf = [] (std::initializer_list<Cord> list)
        {
            vorn::tembra::Cords cords;
            for (const auto& cord : list)
                cords.cords[(size_t) cords.count++] = cord;
            return cords;
        };
        auto moved = c;
        moved.amount = -0.9f; // amounts do not decide a cord's place

        struct Case
        {
            const char* what;
            vorn::tembra::Cords from, to;
            std::vector<int> places;
        };
        // Cords keep a place as long as they stay in the same order. In the fourth case b is
        // present again at the end, yet it counts as pulled, since the appended cord is a new one
        // to the locks.
        const std::vector<Case> cases {
            { "unchanged", cordsOf ({ a, b, c }), cordsOf ({ a, b, c }), { 0, 1, 2 } },
            { "the middle one pulled", cordsOf ({ a, b, c }), cordsOf ({ a, c }), { 0, -1, 1 } },
            { "pulled, one appended", cordsOf ({ a, b, c }), cordsOf ({ a, moved, d }), { 0, -1, 1 } },
            { "pulled and put back last", cordsOf ({ a, b, c }), cordsOf ({ a, c, b }), { 0, -1, 1 } },
            { "all pulled", cordsOf ({ a, b, c }), cordsOf ({ d }), { -1, -1, -1 } },
            { "from none", cordsOf ({}), cordsOf ({ a }), {} },
        };
        for (const auto& k : cases)
        {
            SCOPED_TRACE (k.what);
            // The map has 32 entries whatever the number of cords, and those past the old count
            // must be -1, so a lock with a stray index finds no cord.
            const auto map = vorn::tembra::cordMapBetween (k.from, k.to);
            for (size_t i = 0; i < 32; ++i)
                EXPECT_EQ (map[i], i < k.places.size() ? k.places[i] : -1) << i;
        }

        // Four cords without the one at index 1: the first stays, the third and fourth move down
        // by one, and index 4 was not in use.
        const auto without = vorn::tembra::cordMapWithout (4, 1);
        EXPECT_EQ (std::vector<int> (without.begin(), without.begin() + 5), (std::vector<int> { 0, -1, 1, 2, -1 }));
        // Places are the same when the ends match in the same order and number. The differing
        // amount of the moved cord does not count.
        EXPECT_TRUE (vorn::tembra::samePlaces (cordsOf ({ a, c }), cordsOf ({ a, moved })));
        EXPECT_FALSE (vorn::tembra::samePlaces (cordsOf ({ a, c }), cordsOf ({ c, a })));
        EXPECT_FALSE (vorn::tembra::samePlaces (cordsOf ({ a, c }), cordsOf ({ a })));

        // Locks follow the map; a lock on a cord that is gone, or on no cord at all, leaves its step.
        Pattern pattern;
        // The locks are added out of cord order to show that renumbering keeps the order of the
        // entries. With cord 1 gone from three, lock 2 becomes 1, lock 0 stays, and locks 1 and 40
        // are dropped.
        auto& s = pattern.lines[2].steps[7];
        EditsFixture::addCableLock (s, 2, 0.3f);
        EditsFixture::addCableLock (s, 1, 0.2f);
        EditsFixture::addCableLock (s, 40, 0.9f);
        EditsFixture::addCableLock (s, 0, 0.1f);
        vorn::tembra::renumberCableLocks (pattern, vorn::tembra::cordMapWithout (3, 1));
        EXPECT_EQ (CordEdits::locksOf (s), (CordEdits::Locks { { 1, 0.3f }, { 0, 0.1f } }));
        // The two entries that fell free are reset to cord -1 and amount 0 instead of keeping
        // their old content behind the count.
        for (size_t freed : { 2u, 3u })
            EXPECT_TRUE (s.cableLocks[freed].cord == -1 && s.cableLocks[freed].amount == 0.0f) << freed;
    }

    TEST_F (CordEdits, aCordWithTheEndsOfAPluggedOneReturnsThatOneUnchanged)
    {
        plug (0, 4, 1, 5, 0.3f);
        plug (2, 10, 1, 7, -0.2f);

        // The four ends alone decide whether a cord is already plugged. The amount and anchor
        // asked for are ignored, the existing index is returned and no undo step is made.
        EXPECT_EQ (p().addCord ({ 2, 10, 1, 7, 0.9f, true }), 1);
        EXPECT_FLOAT_EQ (held().cords.cords[1].amount, -0.2f);
        EXPECT_FALSE (held().cords.cords[1].anchored);
        EXPECT_EQ (held().cords.count, 2);
        EXPECT_EQ (undoSteps(), 0);

        // One different end, target 8 instead of 7, is enough for a new cord, which takes the next
        // free index.
        EXPECT_EQ (p().addCord ({ 2, 10, 1, 8, 0.9f, true }), 2);
        EXPECT_TRUE (held().cords.cords[2] == (Cord { 2, 10, 1, 8, 0.9f, true }));
        EXPECT_EQ (undoSteps(), 1);
    }

    TEST_F (CordEdits, the33rdCordIsRefused)
    {
        // c % 8 and c / 8 give 32 different sources, so no call meets a duplicate. The source pair
        // 3, 2 belongs to c = 2 * 8 + 3 = 19, the index looked up at the end of the test.
        for (int c = 0; c < 32; ++c)
            EXPECT_EQ (p().addCord ({ c % 8, c / 8, 0, 5, 0.5f, false }), c);
        EXPECT_EQ (undoSteps(), 32);

        // These ends are not plugged yet, so the refusal comes from the full list. It returns -1
        // and leaves the history alone.
        EXPECT_EQ (p().addCord ({ 0, 7, 0, 5, 0.5f, false }), -1);
        EXPECT_EQ (held().cords.count, 32);
        EXPECT_EQ (undoSteps(), 32);
        // A duplicate is still found when the cords are full.
        EXPECT_EQ (p().addCord ({ 3, 2, 0, 5, 0.1f, false }), 19);
    }

    TEST_F (CordEdits, aCordWithAnEndThatDoesNotExistIsRefused)
    {
        // Each case has one bad end, just below or just above its range: lines stop before 8,
        // sources before 14 and targets before 20. An accepted one would later be used as an
        // index.
        const std::vector<Cord> cases {
            { -1, 4, 0, 5, 0.5f, false },
            { 8, 4, 0, 5, 0.5f, false },
            { 0, -1, 0, 5, 0.5f, false },
            { 0, 14, 0, 5, 0.5f, false },
            { 0, 4, -1, 5, 0.5f, false },
            { 0, 4, 8, 5, 0.5f, false },
            { 0, 4, 0, -1, 0.5f, false },
            { 0, 4, 0, 20, 0.5f, false },
        };
        for (const auto& cord : cases)
            EXPECT_EQ (p().addCord (cord), -1);
        EXPECT_EQ (held().cords.count, 0);
        EXPECT_EQ (undoSteps(), 0);
    }

    TEST_F (CordEdits, anAddedCordGetsAFiniteAmountWithinRange)
    {
        struct Case
        {
            float asked;
            float stored;
        };
        // An amount that is not finite is replaced by 0.5, while a finite one is limited to -1 to
        // 1.
        const std::vector<Case> cases {
            { std::numeric_limits<float>::quiet_NaN(), 0.5f },
            { std::numeric_limits<float>::infinity(), 0.5f },
            { 3.0f, 1.0f },
            { -1.5f, -1.0f },
            { -0.25f, -0.25f },
        };
        for (size_t i = 0; i < cases.size(); ++i)
        {
            // The source line changes with i. With equal ends the second call would return the
            // first cord and its amount would not be stored.
            const int index = p().addCord ({ (int) i, 4, 0, 5, cases[i].asked, false });
            ASSERT_EQ (index, (int) i);
            EXPECT_EQ (held().cords.cords[i].amount, cases[i].stored) << i;
        }
    }

    TEST_F (CordEdits, cordAmountAndAnchorActOnlyOnUsedCords)
    {
        plug (0, 4, 0, 5, 0.5f);

        p().setCordAmount (1, 0.2f);
        p().setCordAmount (-1, 0.2f);
        // Unlike addCord, which stores 0.5 for such an amount, changing a plugged cord to NaN
        // leaves it as it was.
        p().setCordAmount (0, std::numeric_limits<float>::quiet_NaN());
        p().setCordAnchor (1, true);
        p().setCordAnchor (-1, true);
        p().removeCord (1);
        p().removeCord (-1);
        EXPECT_EQ (undoSteps(), 0);
        EXPECT_FLOAT_EQ (held().cords.cords[0].amount, 0.5f);

        // Limited to 1 like an added cord's amount. This change and the first anchoring are the
        // two undo steps counted below.
        p().setCordAmount (0, 1.7f);
        EXPECT_EQ (held().cords.cords[0].amount, 1.0f);
        p().setCordAnchor (0, true);
        EXPECT_TRUE (held().cords.cords[0].anchored);
        // Anchoring an anchored cord changes nothing.
        p().setCordAnchor (0, true);
        EXPECT_EQ (undoSteps(), 2);
    }

    TEST_F (CordEdits, pullingACordRenumbersCableLocksEverywhereAndUndoPutsThemBack)
    {
        plug (0, 4, 0, 5, 0.1f);
        plug (1, 3, 0, 1, 0.2f);
        plug (2, 12, 0, 2, 0.3f);

        // The live pattern, two bank patterns and the clipboard all lock cords 0, 1 and 2.
        auto lockAll = [] (Pattern& pattern)
        {
            // The same three locks on the same step in each pattern, so one expected list serves
            // for all of them.
            auto& s = pattern.lines[0].steps[3];
            s.lockTrig = true;
            addCableLock (s, 0, 0.5f);
            addCableLock (s, 1, 0.6f);
            addCableLock (s, 2, 0.7f);
        };
        lockAll (held().pattern);
        lockAll (p().patternBank[5]);
        // Locks cord 0 alone, which stands before the pulled cord and keeps its index, so this
        // bank pattern must come through the pull unchanged.
        p().patternBank[9].lines[0].steps[0].cableLockCount = 1;
        p().patternBank[9].lines[0].steps[0].cableLocks[0] = { 0, -0.4f };
        Pattern copied;
        lockAll (copied);
        p().patternClipboard = copied;

        // Full copies taken before the pull; the undo below is compared with them.
        const auto before = held();
        const auto bank5 = p().patternBank[5];
        const auto bank9 = p().patternBank[9];

        p().removeCord (1);

        // Cord 0 keeps its lock, the lock on the pulled cord 1 is gone with its amount 0.6, and
        // the lock on cord 2 now names 1.
        const Locks renumbered { { 0, 0.5f }, { 1, 0.7f } };
        EXPECT_EQ (held().cords.count, 2);
        EXPECT_TRUE (held().cords.cords[1] == before.cords.cords[2]);
        // The place freed at the end goes back to a default cord, so no copy of the last one
        // remains behind the count.
        EXPECT_TRUE (held().cords.cords[2] == Cord());
        EXPECT_EQ (locksOf (step (0, 3)), renumbered);
        EXPECT_EQ (locksOf (p().patternBank[5].lines[0].steps[3]), renumbered);
        EXPECT_EQ (locksOf (p().patternClipboard->lines[0].steps[3]), renumbered);
        EXPECT_TRUE (p().patternBank[9] == bank9);
        EXPECT_EQ (undoSteps(), 1);
        // Lines are counted from 1 in the label: the pulled cord runs from line index 1 to line
        // index 0.
        EXPECT_EQ (lastLabel(), "CORD PULLED  2 LLAMADA ENV > 1 COLOR");

        // The lock on the pulled cord cannot be worked out from the new numbers, so undo also has
        // to bring back what was dropped, in the bank and the clipboard as well as in the live
        // pattern.
        ASSERT_TRUE (p().undoManager.undo());
        EXPECT_TRUE (held().pattern == before.pattern);
        EXPECT_TRUE (VornTembraProcessor::sameCords (held().cords, before.cords));
        EXPECT_TRUE (p().patternBank[5] == bank5);
        EXPECT_TRUE (*p().patternClipboard == copied);
        EXPECT_TRUE (p().patternBank[9] == bank9);

        ASSERT_TRUE (p().undoManager.redo());
        EXPECT_EQ (locksOf (step (0, 3)), renumbered);
        EXPECT_EQ (locksOf (p().patternBank[5].lines[0].steps[3]), renumbered);
        EXPECT_EQ (locksOf (p().patternClipboard->lines[0].steps[3]), renumbered);
        EXPECT_EQ (held().cords.count, 2);
    }

    TEST_F (CordEdits, undoingAPullAfterSwitchingPatternsKeepsEachSlotOnItsCords)
    {
        plug (0, 4, 0, 5);
        plug (1, 4, 0, 6);
        plug (2, 4, 0, 7);
        auto& s5 = p().patternBank[5].lines[0].steps[8];
        s5.lockTrig = true;
        addCableLock (s5, 2, 0.25f);
        const auto bank5 = p().patternBank[5];

        p().removeCord (0);
        // Nothing is playing, so the switch happens at once and the live pattern is now slot 5,
        // with its lock on cord 2 already renumbered to 1.
        p().choosePattern (5);
        EXPECT_EQ (locksOf (step (0, 8)), (Locks { { 1, 0.25f } }));

        // The clipboard is replaced after the pull: its locks already use the new numbers.
        Pattern copiedLater;
        // Index 1 after the pull is the cord that was at 2 before it. Undo therefore has to turn
        // this lock into 2; putting the old clipboard back would lose the newer copy.
        addCableLock (copiedLater.lines[0].steps[0], 1, 0.9f);
        p().patternClipboard = copiedLater;

        ASSERT_TRUE (p().undoManager.undo());
        // Undo returns to the pattern that was live at the pull, and slot 5 gets its own content
        // back rather than that of slot 0.
        EXPECT_EQ (held().currentPattern, 0);
        EXPECT_EQ (held().cords.count, 3);
        EXPECT_TRUE (p().patternBank[5] == bank5);
        EXPECT_EQ (locksOf (p().patternClipboard->lines[0].steps[0]), (Locks { { 2, 0.9f } }));

        ASSERT_TRUE (p().undoManager.redo());
        EXPECT_EQ (locksOf (p().patternBank[5].lines[0].steps[8]), (Locks { { 1, 0.25f } }));
        EXPECT_EQ (locksOf (p().patternClipboard->lines[0].steps[0]), (Locks { { 1, 0.9f } }));
    }

    TEST_F (CordEdits, aWaitingPatternSwitchTakesTheRenumberedPattern)
    {
        plug (0, 4, 0, 5);
        plug (1, 4, 0, 6);
        auto& s = p().patternBank[3].lines[0].steps[0];
        s.trig = true;
        addCableLock (s, 1, 0.5f);

        // While the engine plays, choosePattern queues the pattern instead of switching, so the
        // engine holds a copy separate from the bank.
        VornTembraProcessorProbe::engine (p()).playing = true;
        p().choosePattern (3);
        ASSERT_EQ (VornTembraProcessorProbe::engine (p()).requestedSlot.load(), 3);

        p().removeCord (0);
        // The queued copy has to be replaced along with the bank. Left as it was, it would come in
        // with a lock on cord 1, which no longer exists.
        EXPECT_TRUE (VornTembraProcessorProbe::engine (p()).queuedPattern == p().patternBank[3]);
        EXPECT_EQ (locksOf (VornTembraProcessorProbe::engine (p()).queuedPattern.lines[0].steps[0]), (Locks { { 0, 0.5f } }));

        ASSERT_TRUE (p().undoManager.undo());
        EXPECT_EQ (locksOf (VornTembraProcessorProbe::engine (p()).queuedPattern.lines[0].steps[0]), (Locks { { 1, 0.5f } }));
    }

    TEST_F (CordEdits, aStrokeOfCableLocksIsOneUndoStep)
    {
        plug (0, 4, 2, 5);
        plug (1, 4, 2, 6);
        const auto before = held();

        // Opens the stroke and keeps the present state, against which endStroke later decides
        // whether there is anything to record.
        p().beginStroke();
        p().strokeCable (2, 5, 0, 0.1f);
        p().strokeCable (2, 5, 0, 0.3f);
        p().strokeCable (2, 6, 1, -2.0f);
        EXPECT_EQ (undoSteps(), 0);
        // Each move reaches the engine during the drag, so it can be heard before the stroke ends,
        // while the history stays empty until endStroke.
        EXPECT_TRUE (VornTembraProcessorProbe::engine (p()).pendingPattern == held().pattern);
        EXPECT_EQ (VornTembraProcessorProbe::engine (p()).pendingPatternSlot, 0);

        // A step without trig becomes a lock trig; the second call for a cord only moves its amount.
        EXPECT_TRUE (step (2, 5).lockTrig);
        EXPECT_EQ (locksOf (step (2, 5)), (Locks { { 0, 0.3f } }));
        EXPECT_EQ (locksOf (step (2, 6)), (Locks { { 1, -1.0f } }));

        p().endStroke ("CABLE LOCK  LINE 3");
        EXPECT_FALSE (p().strokeSnapshot.has_value());
        EXPECT_EQ (undoSteps(), 1);
        EXPECT_EQ (lastLabel(), "CABLE LOCK  LINE 3");

        ASSERT_TRUE (p().undoManager.undo());
        EXPECT_TRUE (held().pattern == before.pattern);
    }

    TEST_F (CordEdits, aDragBackToItsStartRecordsNothing)
    {
        plug (0, 4, 1, 5);
        // The lock exists at 0.2 before the stroke opens, so the drag to 0.8 and back ends in the
        // very state it began with.
        step (1, 2).lockTrig = true;
        addCableLock (step (1, 2), 0, 0.2f);

        p().beginStroke();
        p().strokeCable (1, 2, 0, 0.8f);
        p().strokeCable (1, 2, 0, 0.2f);
        p().endStroke ("DRAG");
        EXPECT_EQ (undoSteps(), 0);
        EXPECT_FALSE (p().strokeSnapshot.has_value());

        // Without an open stroke nothing is recorded either.
        p().endStroke ("DRAG");
        EXPECT_EQ (undoSteps(), 0);
    }

    TEST_F (CordEdits, theFifthCableLockOnAStepIsRefusedWithItsStatus)
    {
        for (int c = 0; c < 5; ++c)
            plug (c, 4, 0, c);

        p().beginStroke();
        // The first lock has the amount 0 and still takes one of the four places, as the count of
        // 4 below shows.
        for (int c = 0; c < 4; ++c)
            p().strokeCable (0, 9, c, 0.1f * (float) c);
        EXPECT_TRUE (statuses.isEmpty());

        p().strokeCable (0, 9, 4, 0.5f);
        EXPECT_EQ (statuses.joinIntoString ("/"), "CABLE LOCKS  |  A STEP HOLDS 4 AT MOST");
        EXPECT_EQ (step (0, 9).cableLockCount, 4);

        // The drag goes on: a cord already locked there still moves.
        p().strokeCable (0, 9, 2, -0.5f);
        EXPECT_FLOAT_EQ (step (0, 9).cableLocks[2].amount, -0.5f);
        p().endStroke ("LOCKS");
        EXPECT_EQ (undoSteps(), 1);
    }

    TEST_F (CordEdits, aCableLockOutsideAStrokeOrOffTheCordsLineIsIgnored)
    {
        plug (0, 4, 3, 5);
        // Cleared by hand so that a pattern handed over by any of the calls below would be
        // noticed.
        VornTembraProcessorProbe::engine (p()).patternPending = false;

        p().strokeCable (3, 0, 0, 0.5f); // no stroke open
        p().beginStroke();
        // Each row breaks one condition: the line must be the cord's target line, the cord in use,
        // the step from 0 to 63 and the amount a number.
        const std::vector<std::tuple<int, int, int, float>> cases {
            { 2, 0, 0, 0.5f }, // not the cord's line
            { 3, 0, 1, 0.5f }, // cord not in use
            { 3, 0, -1, 0.5f },
            { 3, 64, 0, 0.5f }, // step outside the line
            { 3, -1, 0, 0.5f },
            { 3, 0, 0, std::numeric_limits<float>::quiet_NaN() },
            { 8, 0, 0, 0.5f },
        };
        for (const auto& [line, s, cord, value] : cases)
            p().strokeCable (line, s, cord, value);

        EXPECT_FALSE (VornTembraProcessorProbe::engine (p()).patternPending);
        p().endStroke ("NOTHING");
        EXPECT_EQ (undoSteps(), 0);
        // Goes through all 8 lines of 64 steps, since a wrong index could have written a lock, or
        // turned a step into a lock trig, somewhere else.
        for (int line = 0; line < 8; ++line)
            for (int s = 0; s < 64; ++s)
                EXPECT_TRUE (sameBits (step (line, s), Step()));
    }

    TEST_F (CordEdits, aSecondBeginRestartsTheStrokeFromThePresentState)
    {
        plug (0, 4, 0, 5);
        p().beginStroke();
        p().strokeCable (0, 0, 0, 0.4f);
        // Takes a new starting state that already contains the first lock. That lock stays in the
        // pattern but belongs to no undo step, so the undo below cannot remove it.
        p().beginStroke();
        p().strokeCable (0, 1, 0, 0.4f);
        p().endStroke ("SECOND");
        ASSERT_TRUE (p().undoManager.undo());
        // Only the part after the second begin is undone.
        EXPECT_EQ (step (0, 0).cableLockCount, 1);
        EXPECT_EQ (step (0, 1).cableLockCount, 0);
    }
}

/*
 * Exercises the step and line edits of the processor on the held pattern. The tests prepare steps
 * by writing straight into that pattern, which records nothing, then call an edit and look at
 * three results: the pattern itself, the number and label of undo steps, and the copy handed to
 * the engine. Edits that change nothing, whether through a repeated value or an index out of
 * range, must leave no undo step. Lines and steps count from 0 in calls and from 1 in labels.
 */
#include "EditsFixture.h"
#include "ProcessorProbe.h"

#include <functional>
#include <limits>
#include <vector>

namespace vorn::test::edits
{
    namespace
    {
        using RowOp = VornTembraProcessor::RowOp;

        class StepEdits : public EditsFixture
        {
        };
    }

    // Turning on either kind switches the other off within the same edit, so one undo step covers
    // both changes.
    TEST_F (StepEdits, trigAndLockTrigNeverStayOnTogether)
    {
        step (0, 3).lockTrig = true;
        p().toggleTrig (0, 3);
        EXPECT_EQ (lastLabel(), "LINE 1 STEP 4  TRIG");
        EXPECT_TRUE (step (0, 3).trig);
        EXPECT_FALSE (step (0, 3).lockTrig);

        p().toggleLockTrig (0, 3);
        EXPECT_EQ (lastLabel(), "LINE 1 STEP 4  LOCK TRIG");
        EXPECT_FALSE (step (0, 3).trig);
        EXPECT_TRUE (step (0, 3).lockTrig);

        // Turning a trig off leaves the lock trig alone.
        step (0, 5).trig = true;
        // Off from the start, so the check shows that switching the trig off does not put a lock
        // trig in its place.
        step (0, 5).lockTrig = false;
        p().toggleTrig (0, 5);
        EXPECT_FALSE (step (0, 5).trig);
        EXPECT_FALSE (step (0, 5).lockTrig);
        // One for each of the three toggles; the direct writes to the steps added none.
        EXPECT_EQ (undoSteps(), 3);
    }

    TEST_F (StepEdits, clearingLocksKeepsTrigAndStepValues)
    {
        // A reference into the held pattern, so the checks below see what the edit did to the
        // stored step.
        auto& s = step (4, 10);
        s.trig = true;
        s.note = 61;
        // The count says how many entries of locks are in use and has to agree with the two filled
        // below.
        s.lockCount = 2;
        s.locks[0] = { 17, 900.0f };
        s.locks[1] = { 18, 0.4f };
        // Cable locks have a count of their own, which clearLocks must reset as well.
        addCableLock (s, 0, 0.5f);

        p().clearLocks (4, 10);
        EXPECT_EQ (s.lockCount, 0);
        EXPECT_EQ (s.cableLockCount, 0);
        EXPECT_TRUE (s.trig);
        EXPECT_EQ (s.note, 61);
        EXPECT_EQ (undoSteps(), 1);

        // A step without locks: nothing changes and nothing is recorded.
        p().clearLocks (4, 11);
        EXPECT_EQ (undoSteps(), 1);
    }

    // A length of 70 becomes 64, the number of steps a line stores. The length limits what is in
    // use, not what is stored: at length 8 the trig on step 40 is still there.
    TEST_F (StepEdits, lineLengthIsClampedAndKeepsTheStepsPastIt)
    {
        step (0, 40).trig = true;
        p().setLineLength (0, 70);
        EXPECT_EQ (held().pattern.lines[0].length, 64);

        p().setLineLength (0, 8);
        EXPECT_EQ (held().pattern.lines[0].length, 8);
        EXPECT_TRUE (step (0, 40).trig);

        // The present length again changes nothing.
        const int before = undoSteps();
        // The length is already 8, so the count taken just before must not move.
        p().setLineLength (0, 8);
        EXPECT_EQ (undoSteps(), before);
    }

    // Speeds run from 0 to 6, so 9 becomes 6 and -4 becomes 0. The label must be made from the
    // clamped value, as -4 has no speed name.
    TEST_F (StepEdits, lineSpeedIsClampedForEditAndLabelAlike)
    {
        p().setLineSpeed (2, 9);
        EXPECT_EQ (held().pattern.lines[2].speed, 6);
        p().setLineSpeed (2, -4);
        EXPECT_EQ (held().pattern.lines[2].speed, 0);
        EXPECT_EQ (lastLabel(), "LINE 3 SPEED 1/8x");
    }

    TEST_F (StepEdits, clearingALineResetsAll64StepsButKeepsLengthAndSpeed)
    {
        auto& line = held().pattern.lines[6];
        // Shorter than the 64 stored steps, so the check shows that those past the length are
        // reset too.
        line.length = 12;
        line.speed = 2;
        // Fills ten steps, 0, 7, 14 and on to 63, which takes in both ends of the line.
        for (int s = 0; s < 64; s += 7)
        {
            step (6, s).trig = true;
            step (6, s).note = 70;
            step (6, s).lockCount = 1;
            step (6, s).locks[0] = { 10, 0.2f };
        }
        // A trig on the neighbouring line, which must survive.
        step (5, 0).trig = true;

        p().clearLine (6);
        for (int s = 0; s < 64; ++s)
            EXPECT_TRUE (sameBits (step (6, s), Step())) << s;
        EXPECT_EQ (line.length, 12);
        EXPECT_EQ (line.speed, 2);
        EXPECT_TRUE (step (5, 0).trig);
    }

    // Of 16 steps pasted at 56 the first 8 fit: notes 30 to 37 land on steps 56 to 63 and the rest
    // are dropped.
    TEST_F (StepEdits, pastedStepsStopAtTheLastStep)
    {
        std::vector<Step> row (16);
        for (int i = 0; i < 16; ++i)
        {
            row[(size_t) i].trig = true;
            row[(size_t) i].note = 30 + i;
        }

        p().pasteSteps (1, 56, row, "ROW PASTE");
        for (int s = 56; s < 64; ++s)
            EXPECT_EQ (step (1, s).note, 30 + s - 56) << s;
        EXPECT_FALSE (step (1, 55).trig);
        // The surplus must not run on into the next line, where steps stored in a row would put
        // it.
        EXPECT_FALSE (step (2, 0).trig);
        // The whole paste is one undo step, not one for each step written.
        EXPECT_EQ (undoSteps(), 1);
    }

    // The cases take one index out of range at a time, on both sides, and add a missing edit
    // function and RowOp values outside the enumeration. A paste starting at -1 is refused whole,
    // although its second step would fall on step 0; this differs from a paste running past the
    // end, which is cut.
    TEST_F (StepEdits, indicesOutsideThePatternChangeNothing)
    {
        const std::vector<std::pair<const char*, std::function<void (VornTembraProcessor&)>>> cases {
            { "changeStep line -1", [] (auto& p)
              { p.changeStep (-1, 0, "X", [] (Step& s)
                              { s.trig = true; }); } },
            { "changeStep line 8", [] (auto& p)
              { p.changeStep (8, 0, "X", [] (Step& s)
                              { s.trig = true; }); } },
            { "changeStep step 64", [] (auto& p)
              { p.changeStep (0, 64, "X", [] (Step& s)
                              { s.trig = true; }); } },
            { "changeStep step -1", [] (auto& p)
              { p.changeStep (0, -1, "X", [] (Step& s)
                              { s.trig = true; }); } },
            { "changeStep without edit", [] (auto& p)
              { p.changeStep (0, 0, "X", nullptr); } },
            { "toggleTrig step 64", [] (auto& p)
              { p.toggleTrig (0, 64); } },
            { "toggleLockTrig line 9", [] (auto& p)
              { p.toggleLockTrig (9, 0); } },
            { "clearLocks line -2", [] (auto& p)
              { p.clearLocks (-2, 0); } },
            { "setLineLength line 8", [] (auto& p)
              { p.setLineLength (8, 4); } },
            { "setLineSpeed line -1", [] (auto& p)
              { p.setLineSpeed (-1, 0); } },
            { "clearLine line 8", [] (auto& p)
              { p.clearLine (8); } },
            { "pasteSteps line 8", [] (auto& p)
              { Step s; s.trig = true; p.pasteSteps (8, 0, { s }, "P"); } },
            { "pasteSteps start 64", [] (auto& p)
              { Step s; s.trig = true; p.pasteSteps (0, 64, { s }, "P"); } },
            { "pasteSteps start -1", [] (auto& p)
              { Step s; s.trig = true; p.pasteSteps (0, -1, { s, s }, "P"); } },
            { "rowOp line 8", [] (auto& p)
              { p.rowOp (8, RowOp::euclid, 4); } },
            { "rowOp line -1", [] (auto& p)
              { p.rowOp (-1, RowOp::doubled, 0); } },
            { "rowOp unknown operation", [] (auto& p)
              { p.rowOp (0, (RowOp) 8, 4); } },
            { "rowOp negative operation", [] (auto& p)
              { p.rowOp (0, (RowOp) -1, 4); } },
        };

        // A line with content, so that an edit that slipped through would show.
        step (0, 0).trig = true;
        // A copy, not a reference, or the comparison below would hold whatever an edit did.
        const auto before = held().pattern;
        // Cleared after the preparation, so that a hand-over from setting up cannot be taken for
        // one made by a case.
        VornTembraProcessorProbe::engine (p()).patternPending = false;

        // The cases share one processor without a reset, which works because none of them may
        // change it.
        for (const auto& [name, edit] : cases)
        {
            SCOPED_TRACE (name);
            edit (p());
            EXPECT_TRUE (held().pattern == before);
            EXPECT_EQ (undoSteps(), 0);
        }
        // A refused edit must not hand a pattern to the engine either, even an unchanged one.
        EXPECT_FALSE (VornTembraProcessorProbe::engine (p()).patternPending);
    }

    TEST_F (StepEdits, anEditHandsThePatternToTheEngineTaggedWithItsSlot)
    {
        // Cleared first, so the flag can be true below only through the toggle.
        VornTembraProcessorProbe::engine (p()).patternPending = false;
        p().toggleTrig (3, 3);
        EXPECT_TRUE (VornTembraProcessorProbe::engine (p()).patternPending);
        // The test never leaves slot 0, so the pattern carries that number.
        EXPECT_EQ (VornTembraProcessorProbe::engine (p()).pendingPatternSlot, 0);
        // The engine gets the whole pattern as it stands after the edit, not just the changed
        // step.
        EXPECT_TRUE (VornTembraProcessorProbe::engine (p()).pendingPattern == held().pattern);
    }
}

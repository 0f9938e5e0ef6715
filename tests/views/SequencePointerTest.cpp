/*
 * Drives the sequence view's pointer handling and checks what it asks of its owner. The tests
 * press, drag, release or move through a SequenceRig, or call applyValue directly, and then
 * compare the rig's call log, its hints and the edited pattern. Since the log keeps the order of
 * calls, it also shows that a stroke is opened before it writes and closed after. Each stroke
 * needs a press first, because the press fixes the line, the paint value or the starting note that
 * the later drags use.
 */
#include "SequenceRig.h"

#include "model/Conditions.h"

using vorn::test::SequenceRig;
namespace seq = vorn::tembra::ui::sequence;

namespace
{
    constexpr float top (int line) { return (float) (104 + 44 * line); }
}

TEST (SequencePointer, applyValueSetsEachLaneFromTheHeight)
{
    struct Case
    {
        int lane;
        float y; // relative to the row's top
        float want;
        const char* what;
    };
    // The floor is at y = 38 and full height at y = 2, so v = (38 - y) / 36. At y = 11 that is
    // 0.75, and MICRO takes off the half to give 0.25. RETRIG rounds 16v, ties going to the even
    // number, and turns a result of 1 into 0.
    const Case cases[] = {
        { seq::velLane, 38, 0.02f, "VEL at the floor" },
        { seq::velLane, 45, 0.02f, "VEL below the floor" },
        { seq::velLane, 2, 1.0f, "VEL 36 px up" },
        { seq::velLane, -20, 1.0f, "VEL above the cell" },
        { seq::velLane, 20, 0.5f, "VEL half way" },
        { seq::chanceLane, 38, 0.01f, "CHANCE at the floor" },
        { seq::chanceLane, 20, 0.5f, "CHANCE half way" },
        { seq::microLane, 20, 0.0f, "MICRO at the middle" },
        { seq::microLane, 11, 0.25f, "MICRO above: later" },
        { seq::microLane, 2, 0.5f, "MICRO at the top" },
        { seq::microLane, 60, -0.5f, "MICRO far below" },
        { seq::retrigLane, 38, 0, "RETRIG at the floor" },
        { seq::retrigLane, 38 - 3.15f, 0, "RETRIG 16v = 1.4: 1 becomes 0" },
        { seq::retrigLane, 38 - 3.375f, 2, "RETRIG 16v = 1.5: 2" },
        { seq::retrigLane, 38 - 5.625f, 2, "RETRIG 16v = 2.5: the even 2" },
        { seq::retrigLane, 20, 8, "RETRIG half way" },
        { seq::retrigLane, 2, 16, "RETRIG at the top" },
    };
    for (const auto& c : cases)
    {
        SequenceRig rig;
        // The rig applies an edit only while this flag is set, and no press opens a stroke here.
        rig.open = true;
        auto& step = rig.pattern.lines[2].steps[5];
        // Without a trig the step would count as empty and be skipped.
        step.trig = true;
        rig.grid.lane = c.lane;
        rig.grid.applyValue (2, 5, top (2) + c.y);
        const float got = c.lane == seq::velLane      ? step.velocity
                          : c.lane == seq::chanceLane ? step.probability
                          : c.lane == seq::microLane  ? step.micro
                                                      : (float) step.retrigCount;
        EXPECT_NEAR (got, c.want, 1.0e-5f) << c.what;
        EXPECT_EQ (rig.calls.size(), 1) << c.what;
    }
}

TEST (SequencePointer, applyValueOnTheNoteLaneCountsFourPixelsASemitoneFromThePress)
{
    struct Case
    {
        float y;
        int want;
        const char* hint;
    };
    // The note is 60 + (200 - y) / 4, rounded half to even, so y = 192 gives 62. The last two
    // cases would reach 110 and 10, and stop at 108 and 12.
    const Case cases[] = {
        { 200, 60, "NOTE  C3" },
        { 192, 62, "NOTE  D3" },
        { 194, 62, "NOTE  D3" }, // 1.5 goes to 2
        { 190, 62, "NOTE  D3" }, // 2.5 goes to the even 2
        { 202, 60, "NOTE  C3" }, // -0.5 goes to 0
        { 0, 108, "NOTE  C7" },
        { 400, 12, "NOTE  C-1" },
    };
    for (const auto& c : cases)
    {
        SequenceRig rig;
        rig.open = true;
        // A lock trig without a trig is enough for a step to take a value.
        rig.pattern.lines[0].steps[1].lockTrig = true;
        rig.grid.lane = seq::noteLane;
        rig.grid.pressNote = 60;
        rig.grid.pressY = 200;
        rig.grid.applyValue (0, 1, c.y);
        EXPECT_EQ (rig.pattern.lines[0].steps[1].note, c.want) << c.y;
        ASSERT_EQ (rig.hints.size(), 1);
        EXPECT_EQ (rig.hints[0], juce::String (c.hint));
    }
}

TEST (SequencePointer, applyValueLeavesEmptyStepsAndTheTrigLaneAlone)
{
    SequenceRig rig;
    rig.open = true;
    rig.grid.lane = seq::velLane;
    rig.grid.applyValue (0, 3, top (0) + 10);
    rig.pattern.lines[0].steps[4].trig = true;
    rig.grid.lane = seq::trigLane;
    rig.grid.applyValue (0, 4, top (0) + 10);
    // The rig logs an edit even when it does not apply it, so an empty log shows that the view
    // made no callback at all.
    EXPECT_TRUE (rig.calls.isEmpty());
}

TEST (SequencePointer, aTrigPaintWritesNothingUntilItReachesAnotherStep)
{
    SequenceRig rig;
    rig.line = 1;
    rig.press (SequenceRig::stepPoint (1, 3));
    // The press is 6 px into the cell, so 4 px more is still inside the 14 px step.
    rig.drag (SequenceRig::stepPoint (1, 3) + juce::Point<float> (4, 0));
    EXPECT_EQ (rig.calls.joinIntoString ("; "), "begin") << "nothing written while on the pressed step";

    rig.drag (SequenceRig::stepPoint (1, 5));
    rig.release (SequenceRig::stepPoint (1, 5));
    for (int s = 3; s <= 5; ++s)
        EXPECT_TRUE (rig.pattern.lines[1].steps[(size_t) s].trig) << s;
    EXPECT_FALSE (rig.pattern.lines[1].steps[6].trig);
    EXPECT_EQ (rig.calls[1], "paint 1 3 1") << "the pressed step first";
    EXPECT_EQ (rig.calls[rig.calls.size() - 1], "end LINE 2  PAINT");
    // A stroke that has painted must not count as a click as well when it is released.
    EXPECT_FALSE (rig.calls.contains ("click 1 3 0 0 0"));
}

TEST (SequencePointer, aDragPaintsTheOppositeOfThePressedStepAcrossAJump)
{
    SequenceRig rig;
    for (int s = 0; s < 16; ++s)
        rig.pattern.lines[0].steps[(size_t) s].trig = true;
    // Step 3 holds a trig, so this stroke clears trigs. The jump to step 9 must also clear steps 4
    // to 8, which get no drag event of their own.
    rig.press (SequenceRig::stepPoint (0, 3));
    rig.drag (SequenceRig::stepPoint (0, 9));
    rig.drag ({ 1040, 130 });                  // right of the grid: ignored
    rig.drag (SequenceRig::stepPoint (5, 10)); // another row: the stroke's own line
    rig.release (SequenceRig::stepPoint (5, 10));
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (rig.pattern.lines[0].steps[(size_t) s].trig, s < 3 || s > 10) << s;
    EXPECT_FALSE (rig.pattern.lines[5].steps[10].trig);
}

TEST (SequencePointer, aPlainClickOnTheTrigLaneIsAClickWithThePressModifiers)
{
    SequenceRig rig;
    rig.press (SequenceRig::stepPoint (0, 7));
    rig.release (SequenceRig::stepPoint (0, 7));
    // The stroke opened by the press ends with an empty name, hence the blank after "end", and the
    // click is sent only after that.
    EXPECT_EQ (rig.calls.joinIntoString ("; "), "begin; end ; click 0 7 0 0 0");
    EXPECT_FALSE (rig.pattern.lines[0].steps[7].trig) << "the click rules set the trig, not the view";
}

TEST (SequencePointer, directAndPopupPressesOnAStep)
{
    using juce::ModifierKeys;
    // The last three numbers are shift, alt and command as the rig logs them. In JUCE the ctrl and
    // command flags are the same on Windows and Linux.
    const std::pair<int, const char*> direct[] = { { ModifierKeys::shiftModifier, "click 0 4 1 0 0" },
                                                   { ModifierKeys::altModifier, "click 0 4 0 1 0" },
                                                   { ModifierKeys::ctrlModifier, "click 0 4 0 0 1" } };
    for (auto [mods, want] : direct)
    {
        SequenceRig rig;
        rig.press (SequenceRig::stepPoint (0, 4), ModifierKeys (mods));
        EXPECT_EQ (rig.calls.joinIntoString ("; "), want) << "at once, with no stroke";
        EXPECT_EQ (rig.grid.stroke, 0);
    }

    SequenceRig rig;
    rig.press (SequenceRig::stepPoint (3, 4), ModifierKeys (ModifierKeys::rightButtonModifier));
    // The menu gets the press point: 124 + 14 * 4 + 6 = 186 and 104 + 44 * 3 + 38 - 20 = 254.
    EXPECT_EQ (rig.calls.joinIntoString ("; "), "select 3; stepMenu 3 4 186 254") << "another line is selected first";
}

TEST (SequencePointer, aLaneDragEditsTheRangeAndTheNoteLaneOnlyItsOwnStep)
{
    for (int lane : { (int) seq::velLane, (int) seq::noteLane })
    {
        SequenceRig rig;
        for (int s = 2; s <= 6; ++s)
            rig.pattern.lines[0].steps[(size_t) s].trig = s != 4;
        rig.grid.lane = lane;
        rig.press (SequenceRig::stepPoint (0, 2, 10));
        // One event jumps from step 2 to step 6. VEL writes 18 / 36 = 0.5 over the range, while
        // NOTE changes the end step alone, by 8 / 4 = 2 semitones from 48 to 50.
        rig.drag (SequenceRig::stepPoint (0, 6, 18)); // 8 px up
        rig.release (SequenceRig::stepPoint (0, 6, 18));

        const auto& steps = rig.pattern.lines[0].steps;
        if (lane == seq::velLane)
        {
            EXPECT_NEAR (steps[2].velocity, 18.0f / 36.0f, 1.0e-5f) << "the press wrote, then the drag over it";
            EXPECT_NEAR (steps[3].velocity, 0.5f, 1.0e-5f);
            EXPECT_FLOAT_EQ (steps[4].velocity, 0.8f) << "an empty step stays";
            EXPECT_NEAR (steps[6].velocity, 0.5f, 1.0e-5f);
            EXPECT_EQ (rig.calls[rig.calls.size() - 1], "end LINE 1  VELOCITY");
        }
        else
        {
            EXPECT_EQ (steps[2].note, 48) << "the press writes the pressed note back";
            EXPECT_EQ (steps[3].note, 48) << "crossed steps keep their notes";
            EXPECT_EQ (steps[5].note, 48);
            EXPECT_EQ (steps[6].note, 50) << "8 px up: two semitones above the pressed note";
            EXPECT_EQ (rig.calls[rig.calls.size() - 1], "end LINE 1  NOTE");
        }
    }
}

TEST (SequencePointer, theLengthEdgeDrag)
{
    SequenceRig rig;
    rig.press ({ 348 + 4, top (1) + 10 });
    EXPECT_EQ (rig.calls.joinIntoString ("; "), "select 1; begin") << "4 px away is the step";
    rig.release ({ 352, top (1) + 10 });

    rig.calls.clear();
    rig.press ({ 348 - 3, top (1) + 10 });
    EXPECT_EQ (rig.calls.joinIntoString ("; "), "begin") << "3 px away grabs the edge";
    // The length is (x - 124) / 14 rounded: 148.4 / 14 = 10.6 gives 11. Positions far beyond
    // either end stop at 1 and 64.
    rig.drag ({ 124 + 148.4f, top (1) }); // 10.6
    rig.drag ({ 124 + 147.0f, top (1) }); // 10.5 goes to the even 10
    rig.drag ({ -300, top (1) });
    EXPECT_EQ (rig.pattern.lines[1].length, 1);
    rig.drag ({ 2000, top (1) });
    rig.release ({ 2000, top (1) });
    EXPECT_EQ (rig.pattern.lines[1].length, 64);
    EXPECT_EQ (rig.calls.joinIntoString ("; "), "begin; length 1 11; length 1 10; length 1 1; length 1 64; end LINE 2 LENGTH");
    EXPECT_EQ (rig.hints[rig.hints.size() - 1], "LINE 2  LENGTH 64");

    rig.calls.clear();
    // The edge of 64 steps is at 124 + 14 * 64 = 1020, so this press is 2.5 px from it and within
    // reach.
    rig.press ({ 1017.5f, top (1) + 5 });
    EXPECT_EQ (rig.calls.joinIntoString ("; "), "begin") << "a 64-step line's edge is grabbed right of the last step";
    EXPECT_EQ (rig.grid.stroke, 3);
}

TEST (SequencePointer, theKeysCellsAndTabs)
{
    using juce::ModifierKeys;
    SequenceRig rig;
    // Bank keys are 26 px apart and a bank holds 16 patterns, so with bank 2 shown cell 4 is
    // pattern 2 * 16 + 4 = 36.
    rig.press ({ 10 + 26 * 2 + 5, 30 });
    EXPECT_EQ (rig.grid.bankShown, 2);
    rig.press ({ 226 + 37 * 4 + 5, 30 });
    rig.press ({ 226 + 37 * 5 + 5, 30 }, ModifierKeys (ModifierKeys::rightButtonModifier));
    rig.press ({ 226 + 37 * 6 + 5, 30 }, ModifierKeys (ModifierKeys::shiftModifier));
    rig.press ({ 900, 30 });
    rig.press ({ 1000, 30 });
    EXPECT_FALSE (rig.grid.follow);
    rig.press ({ 1000, 30 });
    EXPECT_TRUE (rig.grid.follow);
    rig.press ({ 10 + 27 * 2 + 5, 70 });
    EXPECT_FALSE (rig.grid.follow) << "a page tab turns FOLLOW off";
    // Set again by hand, because the check after the next press would otherwise pass on the value
    // the page tab left.
    rig.grid.follow = true;
    // A page takes 16 * 14 = 224 px of the strip, so 10 px beyond three pages is page 3.
    rig.press ({ 124 + 224 * 3 + 10, 60 });
    EXPECT_FALSE (rig.grid.follow);
    rig.press ({ 10 + 74 * 4 + 5, 470 });
    EXPECT_EQ (rig.grid.lane, 4);
    rig.press ({ 100, top (6) + 8 });
    rig.press ({ 20, top (5) + 30 });
    // A right click opens the row's menu without selecting the row. Its y is 104 + 44 * 3 + 30 =
    // 266.
    rig.press ({ 20, top (3) + 30 }, ModifierKeys (ModifierKeys::rightButtonModifier));
    rig.press ({ 20, top (4) + 30 }, ModifierKeys (ModifierKeys::ctrlModifier));
    // The bank and lane presses change the view's own fields and leave no entry here, and a page
    // press turns follow off without a follow call.
    EXPECT_EQ (rig.calls.joinIntoString ("; "),
               "choose 36; patternMenu 37; choose 38; changeMenu; follow; follow; page 2; page 3; mute 6; select 5; rowMenu 3 20 266; select 4");
}

TEST (SequencePointer, hoverHints)
{
    SequenceRig rig;
    auto& s = rig.pattern.lines[2].steps[9];
    s.trig = true;
    s.note = 61;
    s.velocity = 0.625f; // 62.5 goes to the even 62
    s.probability = 0.5f;
    s.condition = 1;
    s.retrigCount = 3;
    s.lockCount = 2;
    s.cableLockCount = 1;
    rig.move (SequenceRig::stepPoint (2, 9));
    rig.pattern.lines[2].steps[10].lockTrig = true;
    rig.move (SequenceRig::stepPoint (2, 10));
    // Moving off the steps sends an empty text, which makes the third hint.
    rig.move ({ 300, 90 }); // the ruler
    ASSERT_EQ (rig.hints.size(), 3);
    EXPECT_EQ (rig.hints[0], "LINE 3  STEP 10  |  C#3  VEL 62  CHANCE 50%  " + vorn::tembra::conditionName (1) + "  RETRIG 3  2 LOCKS  1 CABLE");
    EXPECT_EQ (rig.hints[1], "LINE 3  STEP 11  |  LOCK TRIG");
    EXPECT_EQ (rig.hints[2], "");
}

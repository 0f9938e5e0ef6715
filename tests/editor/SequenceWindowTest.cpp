/*
 * Checks with real pointer events that a drag over the sequence view paints trigs and leaves one
 * undo step. The first test starts this same program again on a virtual screen, filtered to the
 * second test, and an environment variable tells the two processes apart.
 */
#include "BoardTesting.h"
#include "ScreenTesting.h"

#include <cstdlib>

using vorn::test::EditorRig;
using vorn::test::pumpUntil;

namespace
{
    constexpr const char* kOnScreen = "VORN_SEQUENCE_ON_SCREEN";
    bool onScreen() { return std::getenv (kOnScreen) != nullptr; }
}

// The drag moves the pointer: it runs under a virtual screen of its own.
TEST (SequenceWindow, aMouseDragUnderAVirtualScreen)
{
    if (onScreen())
        GTEST_SKIP() << "the test on screen runs in its own process";

    // The 1 is how many SequenceOnScreen tests must pass there; it has to grow with that suite.
    vorn::test::runOnScreen (kOnScreen, "SequenceOnScreen.*", 1);
}

TEST (SequenceOnScreen, aDragAcrossEightStepsMakesEightTrigsAndOneUndoStep)
{
    if (! onScreen())
        GTEST_SKIP() << "run by SequenceWindow.aMouseDragUnderAVirtualScreen";

    EditorRig rig;
    auto& e = *rig.editor;
    e.showSequence (true);
    vorn::test::putOnScreen (e);

    // Steps are 14 pixels wide and rows 44 high, so step 7 of line index 2 lies at x 228, y 212 in
    // the grid.
    const auto at = [&e] (int step)
    {
        const auto p = e.sequenceGrid.localPointToGlobal (juce::Point<int> (124 + 14 * step + 6, 104 + 44 * 2 + 20));
        return juce::String (p.x) + " " + juce::String (p.y);
    };
    const int steps = rig.processor->undoManager.getUndoDescriptions().size();
    juce::String moves;
    for (int s = 1; s <= 7; ++s)
        moves << " mousemove " << at (s) << " sleep 0.05";
    ASSERT_TRUE (vorn::test::xdotool ("mousemove " + at (0) + " sleep 0.3 mousedown 1 sleep 0.1" + moves + " sleep 0.2 mouseup 1"));
    // The tool can end before the release has been delivered, so wait until the stroke is closed.
    pumpUntil ([&rig]
               { return ! rig.processor->strokeSnapshot.has_value(); });

    const auto& line = rig.processor->held.pattern.lines[2];
    int trigs = 0;
    for (const auto& step : line.steps)
        trigs += step.trig ? 1 : 0;
    EXPECT_EQ (trigs, 8);
    for (int s = 0; s < 8; ++s)
        EXPECT_TRUE (line.steps[(size_t) s].trig) << s;
    EXPECT_EQ (rig.processor->undoManager.getUndoDescriptions().size(), steps + 1);
    EXPECT_EQ (vorn::test::lastLabel (rig), "LINE 3  PAINT");
    EXPECT_EQ (rig.processor->held.selectedLine, 2) << "the press selected the line it edits";
}

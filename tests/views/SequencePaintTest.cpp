/*
 * Paints the sequence view into an image and compares single pixels with expected colours. Each
 * test sets the pattern, page or playheads of a SequenceRig, calls paint() and probes the picture
 * through at() or by absolute position. Where a test names no exact colour, as for lit or faded
 * cells, a neighbouring cell or an earlier picture is the reference. Bar heights are checked by
 * pairs of probes, one inside the bar and one beyond its edge.
 */
#include "SequenceRig.h"

#include "PaintTesting.h"

#include <limits>

using vorn::test::SequenceRig;
namespace seq = vorn::tembra::ui::sequence;

using vorn::test::expectNear;
using vorn::test::paletteColour;

namespace
{
    // A pixel of step s of line l, dx from its left edge and h above its floor.
    juce::Colour at (juce::Image const& image, int l, int s, int dx, int h)
    {
        return image.getPixelAt (124 + 14 * s + dx, 104 + 44 * l + 38 - h);
    }
}

class SequencePaint : public vorn::test::SkinPaint
{
};

TEST_P (SequencePaint, stepBarsByLane)
{
    SequenceRig rig;
    rig.page = 1; // the steps below are off the shown page: their cells are plain palette 3
    auto& steps = rig.pattern.lines[2].steps;
    steps[1].trig = true;
    steps[1].velocity = 0.5f;
    steps[2].lockTrig = true;
    steps[3].trig = true;
    steps[3].micro = 0.5f;

    auto image = rig.paint();
    expectNear (at (image, 2, 1, 6, 30), vorn::tembra::lineColour (2), "a TRIG bar stands full height");
    expectNear (at (image, 2, 2, 6, 5), paletteColour (5), "a lock trig alone: a short bar");
    expectNear (at (image, 2, 2, 6, 14), paletteColour (3), "only 10 px high");
    expectNear (at (image, 2, 3, 11, 20), vorn::tembra::lineColour (2), "micro 0.5 shifts the bar 4.2 px right");
    expectNear (at (image, 2, 3, 2, 20), paletteColour (3), "and leaves its left side");
    expectNear (at (image, 2, 0, 6, 20), paletteColour (3), "an empty step");

    rig.grid.lane = seq::velLane;
    image = rig.paint();
    // The probes at 10 and 24 px lie on either side of the bar's top, which is at 0.5 * 36 = 18
    // px.
    expectNear (at (image, 2, 1, 6, 10), vorn::tembra::lineColour (2), "VEL 0.5: an 18 px bar");
    expectNear (at (image, 2, 1, 6, 24), paletteColour (3), "and nothing above it");

    rig.grid.lane = seq::microLane;
    image = rig.paint();
    // The middle of a cell is 18 px above its floor, so the probes at 24 and 14 fall above and
    // below the zero line.
    expectNear (at (image, 2, 3, 6, 24), juce::Colour (0xff9cc4d0), "MICRO 0.5 rises from the middle");
    expectNear (at (image, 2, 3, 6, 14), paletteColour (3), "not below it");
}

TEST_P (SequencePaint, lockDotsTheAccentAndTheFadedTail)
{
    SequenceRig rig;
    rig.page = 1;
    auto& line = rig.pattern.lines[4];
    // Steps 0 to 9 loop. Steps 11 and 12 lie past the end, one empty and one with a trig, so the
    // two can be compared.
    line.length = 10;
    line.steps[5].lockCount = 1; // locks without a trig: only the dot
    line.steps[6].cableLockCount = 1;
    line.steps[7].trig = true;
    line.steps[7].velocity = 1.0f;
    line.steps[12].trig = true; // beyond the loop

    const auto image = rig.paint();
    expectNear (at (image, 4, 5, 4, 34), juce::Colour (0xffc7a25e), "an amber lock dot");
    expectNear (at (image, 4, 5, 6, 20), paletteColour (3), "and no bar");
    expectNear (at (image, 4, 6, 9, 34), juce::Colour (0xff3f9c86), "a green cable-lock dot");
    expectNear (at (image, 4, 7, 6, 35), paletteColour (8), "an accent mark on a full-velocity trig");
    const auto faint = at (image, 4, 12, 6, 20);
    EXPECT_NE (faint.getARGB(), at (image, 4, 7, 6, 20).getARGB()) << "a trig beyond the loop is faint";
    EXPECT_NE (faint.getARGB(), at (image, 4, 11, 6, 20).getARGB());
    expectNear (image.getPixelAt (124 + 14 * 10, 104 + 44 * 4 + 20), juce::Colour (0xffe07a3a), "the orange edge between steps 9 and 10");
}

TEST_P (SequencePaint, playheadsInTheStripAndTheRows)
{
    SequenceRig rig;
    // Page 3 holds steps 48 to 63, which keeps the playheads at 5 and 9 off the shown page.
    rig.page = 3;
    rig.line = 1;
    // Taken before a playhead is set, this picture is the baseline for the cells that must change
    // and those that must not.
    auto stopped = rig.paint();
    rig.view.step[1] = 5;
    rig.view.step[6] = 9;
    auto image = rig.paint();

    expectNear (image.getPixelAt (124 + 14 * 5 + 7, 70), juce::Colour (0xffe07a3a), "the strip's playhead at the selected line's step");
    EXPECT_EQ (image.getPixelAt (124 + 14 * 9 + 7, 70), stopped.getPixelAt (124 + 14 * 9 + 7, 70)) << "other lines: no strip playhead";
    EXPECT_NE (at (image, 6, 9, 6, 20).getARGB(), at (stopped, 6, 9, 6, 20).getARGB()) << "a row's playing cell is lit";
    EXPECT_EQ (at (image, 6, 8, 6, 20).getARGB(), at (stopped, 6, 8, 6, 20).getARGB());
}

TEST_P (SequencePaint, theQueuedPatternBlinksAndTheCountNeverOverflows)
{
    SequenceRig rig;
    rig.next = 3;
    const auto cellPixel = [] (juce::Image const& image)
    { return image.getPixelAt (226 + 37 * 3 + 3, 26); };

    // Starting just below the largest value brings a count that grows with each paint to its limit
    // within the first few paints of the loop.
    rig.grid.paintCount = std::numeric_limits<std::int32_t>::max() - 1;
    std::vector<bool> lit;
    for (int i = 0; i < 40; ++i)
    {
        const auto image = rig.paint();
        EXPECT_GE (rig.grid.paintCount, 0);
        lit.push_back (cellPixel (image).getARGB() != paletteColour (4).getARGB());
    }
    // Eight paints lit, eight unlit, whatever the count held before.
    int changes = 0;
    // Forty paints give 39 neighbouring pairs and a change is due every eighth paint, so at least
    // four changes show wherever in the cycle the loop starts.
    for (size_t i = 1; i < lit.size(); ++i)
        changes += lit[i] != lit[i - 1] ? 1 : 0;
    EXPECT_GE (changes, 4);
    for (size_t i = 16; i < lit.size(); ++i)
        EXPECT_EQ (lit[i], lit[i - 16]) << i;

    rig.grid.bankShown = 1;
    const auto image = rig.paint();
    expectNear (cellPixel (image), paletteColour (4), "the queued pattern's bank is not shown: nothing blinks");
}

INSTANTIATE_TEST_SUITE_P (Skins, SequencePaint, testing::Values (0, 1));

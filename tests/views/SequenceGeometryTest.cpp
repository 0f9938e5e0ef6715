/*
 * Checks the sequence view's plain functions without building a view: which area a point falls in,
 * which row and step a coordinate gives, how a press is classed, and how numbers are rounded and
 * written. The layout numbers are repeated here by hand, so a change of layout has to be made in
 * these tables too.
 */
#include "views/SequenceGeometry.h"

#include <gtest/gtest.h>

namespace seq = vorn::tembra::ui::sequence;
using seq::Area;

TEST (SequenceGeometry, eachPointFindsItsAreaInOrder)
{
    struct Case
    {
        float x, y;
        Area area;
        int index;
        const char* what;
    };
    // Areas include their left and top edge and exclude the far one, so corners are tried at 23.9
    // of 24 pixels. Bank tabs stand 26 apart and cells 37 apart. The mute key lies within the row
    // name and has to be tested first. Areas without a number give index -1.
    const Case cases[] = {
        { 10, 24, Area::bankTab, 0, "bank A's corner" },
        { 10 + 26 * 7 + 23.9f, 47.9f, Area::bankTab, 7, "bank H's far corner" },
        { 34 + 26 * 7 + 0.5f, 30, Area::none, -1, "right of bank H, before the cells" },
        { 226, 24, Area::patternCell, 0, "cell 1" },
        { 226 + 37 * 15 + 33, 40, Area::patternCell, 15, "cell 16" },
        { 226 + 34, 30, Area::none, -1, "the gap after cell 1" },
        { 826, 24, Area::changeBox, -1, "the change box" },
        { 945.9f, 47.9f, Area::changeBox, -1, "its far corner" },
        { 954, 30, Area::followKey, -1, "FOLLOW" },
        { 1040, 30, Area::none, -1, "right of FOLLOW" },
        { 10 + 27 * 3, 58, Area::pageTab, 3, "page tab 4" },
        { 124, 56, Area::strip, -1, "the strip's corner" },
        { 1019.9f, 81.9f, Area::strip, -1, "the strip's far corner" },
        { 10 + 74 * 5, 466, Area::laneKey, 5, "NOTE's key" },
        { 80 + 74 * 5, 470, Area::none, -1, "right of the lane keys" },
        { 92, 108 + 44 * 2, Area::muteKey, 2, "line 3's mute key" },
        { 113.9f, 123.9f + 44 * 7, Area::muteKey, 7, "line 8's mute key, far corner" },
        { 6, 104, Area::rowName, 0, "line 1's name" },
        { 100, 125, Area::rowName, 0, "under the mute key is the name" },
        { 117.9f, 143.9f + 44 * 7, Area::rowName, 7, "line 8's name, far corner" },
        { 500, 104, Area::lineRow, 0, "line 1's row" },
        { 500, 104 + 44 * 7 + 39.9f, Area::lineRow, 7, "line 8's row, last pixel" },
        { 500, 144, Area::none, -1, "the gap between rows 1 and 2" },
        { 1045, 200, Area::lineRow, 2, "a row right of its steps" },
        { 500, 20, Area::none, -1, "above everything" },
    };
    for (const auto& c : cases)
    {
        const auto hit = seq::hitTest ({ c.x, c.y });
        EXPECT_EQ (hit.area, c.area) << c.what;
        EXPECT_EQ (hit.index, c.index) << c.what;
    }
}

TEST (SequenceGeometry, rowsAndStepsFromAPosition)
{
    // Rows are 40 high and 44 apart from y 104, so row 0 ends at 144 and row 1 starts at 148.
    EXPECT_EQ (seq::rowAt (103.9f), -1);
    EXPECT_EQ (seq::rowAt (104.0f), 0);
    EXPECT_EQ (seq::rowAt (143.9f), 0);
    EXPECT_EQ (seq::rowAt (144.0f), -1) << "the gap belongs to no row";
    EXPECT_EQ (seq::rowAt (148.0f), 1);
    EXPECT_EQ (seq::rowAt (104 + 44 * 8), -1);
    EXPECT_EQ (seq::stepAt (123.9f), -1);
    EXPECT_EQ (seq::stepAt (124.0f), 0);
    EXPECT_EQ (seq::stepAt (137.9f), 0) << "the gap right of a cell is the cell's";
    EXPECT_EQ (seq::stepAt (138.0f), 1);
    // 64 steps of 14 pixels from x 124 end at 1020, where the result is -1 again.
    EXPECT_EQ (seq::stepAt (124 + 14 * 63 + 13.9f), 63);
    EXPECT_EQ (seq::stepAt (124 + 14 * 64), -1);
}

TEST (SequenceGeometry, thePressClassOfEveryModifierCombination)
{
    using juce::ModifierKeys;
    using seq::Press;
    const int keys[] = { ModifierKeys::shiftModifier, ModifierKeys::altModifier, ModifierKeys::ctrlModifier };
    // Each bit of combo stands for one key: 5 is 1 + 4, shift and ctrl together.
    for (int combo = 0; combo < 8; ++combo)
    {
        int flags = 0;
        for (int k = 0; k < 3; ++k)
            if (combo & (1 << k))
                flags |= keys[k];
        const auto left = ModifierKeys (flags | ModifierKeys::leftButtonModifier);
        const auto right = ModifierKeys (flags | ModifierKeys::rightButtonModifier);
        EXPECT_EQ (seq::pressClass (right), Press::popup) << "the right button opens a menu whatever is held, combo " << combo;
        // JUCE counts ctrl with the left button as a popup click on macOS, so isPopupMenu() alone
        // would fail this there.
        EXPECT_EQ (seq::pressClass (left), combo == 0 ? Press::plain : Press::direct)
            << "left button with combo " << combo << ": ctrl (the accent) is a direct press, not a popup";
    }
}

TEST (SequenceGeometry, roundingSendsHalvesToTheEvenNeighbour)
{
    // Common rounding away from zero would give 1 for 0.5 and 3 for 2.5; here both go to the even
    // number.
    const std::pair<double, int> cases[] = { { 0.5, 0 }, { 1.5, 2 }, { 2.5, 2 }, { -0.5, 0 }, { -1.5, -2 }, { 2.4999, 2 }, { 2.5001, 3 } };
    for (auto [x, want] : cases)
        EXPECT_EQ (seq::snap (x), want) << x;
}

TEST (SequenceGeometry, rulerLabelsAndTheTitle)
{
    // 16 steps make a bar and 4 a beat, and the first beat is left out: 20 is bar 20 / 16 + 1 = 2,
    // beat 4 / 4 + 1 = 2.
    const std::pair<int, const char*> labels[] = { { 0, "1" }, { 4, "1.2" }, { 8, "1.3" }, { 12, "1.4" }, { 16, "2" }, { 20, "2.2" }, { 48, "4" }, { 60, "4.4" } };
    for (auto [s, want] : labels)
        EXPECT_EQ (seq::rulerLabel (s), want) << s;

    // Banks hold 16 patterns: 18 is bank 1, B, and place 2 + 1 = 3. A next pattern of -1 leaves
    // that part out.
    EXPECT_EQ (seq::title (0, 18), "THE SEQUENCE  |  PATTERN A1  >  B3 NEXT");
    EXPECT_EQ (seq::title (127, -1), "THE SEQUENCE  |  PATTERN H16");
}

/*
 * Pins the pixel layout of the board and the answers of its mouse handling to literal numbers. The
 * first tests fix where rows, slots, boxes, lamps, jacks and cords stand; the later ones probe
 * points just inside and just outside those shapes, so a moved constant tends to fail in several
 * tests at once. Boxes appear in hits and drop targets as 256 plus their index, which keeps them
 * apart from the slot columns 0 to 5, and -1 stands for no row or no column.
 */
#include "views/BoardGeometry.h"
#include "views/BoardView.h"

#include <gtest/gtest.h>

namespace board = vorn::tembra::ui::board;
using Kind = vorn::tembra::ui::BoardView::HitKind;
using vorn::tembra::ui::BoardView;

TEST (BoardGeometry, rowsSlotsAndBoxesStandWhereTheyAreDrawn)
{
    // Rows are 46 px apart: 22 + 7 * 46 = 344. Slots are 100 px apart and 94 wide, boxes 140 px
    // apart and 132 wide.
    EXPECT_EQ (board::rowTop (0), 22);
    EXPECT_EQ (board::rowTop (7), 344);
    EXPECT_EQ (board::slotRect (0, 0), juce::Rectangle<int> (64, 22, 94, 34));
    EXPECT_EQ (board::slotRect (3, 5), juce::Rectangle<int> (564, 160, 94, 34));
    EXPECT_EQ (board::boxRect (0), juce::Rectangle<int> (64, 404, 132, 34));
    EXPECT_EQ (board::boxRect (4), juce::Rectangle<int> (624, 404, 132, 34));
    EXPECT_EQ (board::lampX (0), 680);
    // Lamps are 20 px apart with 6 px more after each group of four: lamp 4 is at 680 + 80 + 6 =
    // 766 and lamp 15 at 680 + 300 + 18 = 998.
    EXPECT_EQ (board::lampX (4), 766);
    EXPECT_EQ (board::lampX (15), 998);
}

TEST (BoardGeometry, inletsFollowTheDestinationsModuleAndJacksTheSourcesKind)
{
    struct Case
    {
        int dest, line;
        float x, y;
    };
    for (const auto& c : { Case { 0, 0, 77, 50 }, Case { 3, 1, 77, 96 }, Case { 4, 2, 177, 142 }, Case { 8, 0, 177, 50 },
                           Case { 9, 0, 277, 50 }, Case { 17, 0, 277, 50 }, Case { 11, 7, 377, 372 }, Case { 16, 0, 377, 50 },
                           Case { 12, 0, 477, 50 }, Case { 13, 0, 477, 50 }, Case { 14, 0, 577, 50 }, Case { 19, 0, 577, 50 },
                           Case { -3, 0, 77, 50 }, Case { 25, 0, 577, 50 } })
        EXPECT_EQ (board::inletPoint (c.dest, c.line), juce::Point<float> (c.x, c.y)) << "dest " << c.dest;

    struct Jack
    {
        int source, line;
        float x, y;
    };
    // Sources 0 to 5 have their jack in the column of the same number, at 145 + 100 * source.
    // Sources 10 and 12 share the jack of 5, and 13 that of 4. Sources 6 and 9 both use the jack
    // on box 2, whose place does not depend on the line. Source -1 falls back to the first column.
    for (const auto& c : { Jack { 0, 0, 145, 50 }, Jack { 3, 1, 445, 96 }, Jack { 5, 2, 645, 142 }, Jack { 6, 5, 463, 432 },
                           Jack { 9, 7, 463, 432 }, Jack { 10, 0, 645, 50 }, Jack { 12, 0, 645, 50 }, Jack { 13, 3, 545, 188 },
                           Jack { -1, 1, 145, 96 } })
        EXPECT_EQ (board::jackPoint (c.source, c.line), juce::Point<float> (c.x, c.y)) << "source " << c.source;
}

TEST (BoardGeometry, aCordSagsBelowItsLowerEndByItsAmountAndWobble)
{
    struct Case
    {
        juce::Point<float> s, t;
        float amount, wobble;
        juce::Point<float> c0, c1;
    };
    // Both control points lie 15 % of the horizontal distance in from their ends, at one common
    // height. The heights fit a sag of 16 + 70 * |amount| + wobble below the lower end: 96 + 16 +
    // 35 = 147, 96 + 16 + 70 = 182 and 50 + 16 - 3 = 63. The second cord runs right to left, so
    // its offsets change sign.
    const Case cases[] = {
        { { 145, 50 }, { 277, 96 }, 0.5f, 0.0f, { 164.8f, 147.0f }, { 257.2f, 147.0f } },
        { { 445, 96 }, { 77, 50 }, -1.0f, 0.0f, { 389.8f, 182.0f }, { 132.2f, 182.0f } },
        { { 145, 50 }, { 177, 50 }, 0.0f, -3.0f, { 149.8f, 63.0f }, { 172.2f, 63.0f } },
    };
    for (const auto& c : cases)
    {
        const auto controls = board::cordControls (c.s, c.t, c.amount, c.wobble);
        EXPECT_NEAR (controls[0].x, c.c0.x, 1e-3f);
        EXPECT_NEAR (controls[0].y, c.c0.y, 1e-3f);
        EXPECT_NEAR (controls[1].x, c.c1.x, 1e-3f);
        EXPECT_NEAR (controls[1].y, c.c1.y, 1e-3f);
        const auto path = board::cordCurve (c.s, c.t, c.amount, c.wobble);
        EXPECT_LT (path.getPointAlongPath (0.0f).getDistanceFrom (c.s), 0.01f);
        EXPECT_LT (path.getPointAlongPath (path.getLength()).getDistanceFrom (c.t), 0.01f);
    }
}

TEST (BoardGeometry, sourceClassesAndTheSourcesEachJackOffers)
{
    using C = board::SourceClass;
    // Sources sharing a jack can differ in class: 5 is a gate while 10 to 12 are values, and 6 to
    // 9 mix all three. The class therefore has to come from the source, not from the jack.
    const C classes[] = { C::audio, C::audio, C::audio, C::value, C::value, C::gate, C::value,
                          C::gate, C::value, C::audio, C::value, C::value, C::value, C::value };
    for (int s = 0; s < 14; ++s)
        EXPECT_EQ (board::sourceClass (s), classes[s]) << s;
    EXPECT_EQ (board::sourceClass (-2), C::audio);
    EXPECT_EQ (board::classColour (C::audio).getARGB(), 0xff3f9c86u);
    EXPECT_EQ (board::classColour (C::value).getARGB(), 0xffdcc58eu);
    EXPECT_EQ (board::classColour (C::gate).getARGB(), 0xffe9e2d0u);

    // Asking with any source tested here gives the full list of its jack, in ascending order,
    // whichever member was asked for.
    EXPECT_EQ (board::jackSources (2), std::vector<int> ({ 2 }));
    EXPECT_EQ (board::jackSources (4), std::vector<int> ({ 4, 13 }));
    EXPECT_EQ (board::jackSources (13), std::vector<int> ({ 4, 13 }));
    EXPECT_EQ (board::jackSources (5), std::vector<int> ({ 5, 10, 11, 12 }));
    EXPECT_EQ (board::jackSources (11), std::vector<int> ({ 5, 10, 11, 12 }));
    EXPECT_EQ (board::jackSources (6), std::vector<int> ({ 6, 7, 8, 9 }));
    EXPECT_EQ (board::jackSources (9), std::vector<int> ({ 6, 7, 8, 9 }));
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ (board::sourceOfSlot (slot), slot);
}

TEST (BoardGeometry, hitTestOnHalfOpenEdges)
{
    struct Case
    {
        float x, y;
        BoardView::Hit hit;
    };
    // Left and top edges belong to a shape, right and bottom edges do not: the first slot takes x
    // = 64 but not 158. Smaller shapes win over the slot or box they lie on, so 152, 50 is the
    // jack while 154.1, 50 is the slot again. Lamp cells start 3 px before the lamp's x and are 20
    // px wide, which leaves 757 to 763 empty between two groups. The last slot column has no power
    // switch, so 643, 70 is plain slot.
    const Case cases[] = {
        { 7, 28, { Kind::operatorKey, 0, -1 } },
        { 28.9f, 49.9f, { Kind::operatorKey, 0, -1 } },
        { 29, 28, { Kind::none, -1, -1 } },
        { 7, 50, { Kind::none, -1, -1 } },
        { 30, 68, { Kind::lineName, 1, -1 } },
        { 59.9f, 101.9f, { Kind::lineName, 1, -1 } },
        { 60, 80, { Kind::none, -1, -1 } },
        { 64, 22, { Kind::slot, 0, 0 } },
        { 157.9f, 55.9f, { Kind::slot, 0, 0 } },
        { 158, 40, { Kind::none, -1, -1 } },
        { 145, 50, { Kind::jack, 0, 0 } },
        { 154.1f, 50, { Kind::slot, 0, 0 } },
        { 152, 50, { Kind::jack, 0, 0 } },
        { 545, 96, { Kind::jack, 1, 4 } },
        { 645, 372, { Kind::jack, 7, 5 } },
        { 143, 24, { Kind::power, 0, 0 } },
        { 155.9f, 36.9f, { Kind::power, 0, 0 } },
        { 156, 24, { Kind::slot, 0, 0 } },
        { 543, 70, { Kind::power, 1, 4 } },
        { 643, 70, { Kind::slot, 1, 5 } },
        { 677, 29, { Kind::lamp, 0, 0 } },
        { 696.9f, 48.9f, { Kind::lamp, 0, 0 } },
        { 697, 29, { Kind::lamp, 0, 1 } },
        { 677, 49, { Kind::none, -1, -1 } },
        { 757, 40, { Kind::none, -1, -1 } },
        { 763, 40, { Kind::lamp, 0, 4 } },
        { 1012, 40, { Kind::lamp, 0, 15 } },
        { 1015, 40, { Kind::lengthBox, 0, -1 } },
        { 1049.9f, 40, { Kind::lengthBox, 0, -1 } },
        { 1050, 40, { Kind::none, -1, -1 } },
        { 64, 404, { Kind::box, -1, 0 } },
        { 195.9f, 437.9f, { Kind::box, -1, 0 } },
        { 196, 420, { Kind::none, -1, -1 } },
        { 64, 438, { Kind::none, -1, -1 } },
        { 181, 406, { Kind::boxPower, -1, 0 } },
        { 193.9f, 418.9f, { Kind::boxPower, -1, 0 } },
        { 194, 410, { Kind::box, -1, 0 } },
        { 741, 410, { Kind::boxPower, -1, 4 } },
        { 463, 432, { Kind::jack, 0, 258 } },
        { 472.1f, 432, { Kind::box, -1, 2 } },
        { 500, 390, { Kind::none, -1, -1 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (BoardView::hitTest ({ c.x, c.y }), c.hit) << c.x << ", " << c.y;
}

TEST (BoardGeometry, aDraggedCordLandsOnARowsSlotOrAGrownBox)
{
    struct Case
    {
        float x, y;
        board::Target target;
    };
    // Rows take drops in touching bands 46 px high, from 4 px above the slots to 8 px below, so no
    // gap lies between two rows. Columns change 3 px before the next slot, at 161, and the outer
    // two reach out to 26 and 674, both included. Boxes grow by 3 px a side, which still leaves
    // 199 to 201 free between the first two.
    const Case cases[] = {
        { 100, 40, { 0, 0 } },
        { 100, 18, { 0, 0 } },    // 4 px above the first row's slots
        { 100, 63.9f, { 0, 0 } }, // 8 px below them
        { 100, 64, { 1, 0 } },
        { 26, 40, { 0, 0 } },
        { 25.9f, 40, { -1, -1 } },
        { 160.9f, 40, { 0, 0 } },
        { 161, 40, { 0, 1 } },
        { 674, 40, { 0, 5 } },
        { 674.1f, 40, { -1, -1 } }, // over the lamps
        { 300, 17.9f, { -1, -1 } }, // the header
        { 300, 385.9f, { 7, 2 } },
        { 300, 386, { -1, -1 } }, // below the last row, outside a box
        { 61, 401, { -1, 256 } }, // 3 px around ECHO
        { 198.9f, 440.9f, { -1, 256 } },
        { 201, 420, { -1, 257 } },
        { 199.5f, 420, { -1, -1 } },
        { 757, 420, { -1, 260 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (board::dropTarget ({ c.x, c.y }), c.target) << c.x << ", " << c.y;
    // Finding a target and accepting a cord are separate questions: a drop at 757, 420 names box
    // 260, yet that box takes none.
    EXPECT_TRUE (board::takesCords (0) && board::takesCords (5) && board::takesCords (256) && board::takesCords (257));
    EXPECT_FALSE (board::takesCords (258) || board::takesCords (259) || board::takesCords (260) || board::takesCords (-1));
}

TEST (BoardGeometry, theDragAmountMoves90PixelsPerWholeAmount)
{
    struct Case
    {
        float from, dy, amount;
    };
    // Dragging down strengthens the amount in the direction of its sign, and zero counts as
    // positive: -0.5 by 45 px gives -(0.5 + 0.5) = -1. Dragging up weakens it and can cross zero,
    // as 0.2 - 36 / 90 = -0.2 does. The result is held within one whole amount, so 0.9 by 90 px
    // stops at 1. The last two cases pin rounding to whole pixels with halves going to the even
    // one: 0.5 px counts as 0 and 1.5 px as 2.
    for (const auto& c : { Case { 0.2f, -36, -0.2f }, Case { -0.5f, 45, -1.0f }, Case { 0.9f, 90, 1.0f }, Case { 0.0f, 9, 0.1f },
                           Case { 0.0f, -45, -0.5f }, Case { -0.4f, -18, -0.2f }, Case { 0.5f, 0.5f, 0.5f }, Case { 0.5f, 1.5f, 0.5f + 2.0f / 90.0f } })
        EXPECT_NEAR (board::dragAmount (c.from, 100.0f, 100.0f + c.dy), c.amount, 1e-5f) << c.from << " by " << c.dy;
}

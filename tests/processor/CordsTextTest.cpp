/*
 * Checks the conversion between a set of cords and its one-line text in both directions. The
 * writing tests build sets with cordsOf and compare the whole string, and the round trip feeds
 * that string back to cordsFromText. CordsTextReading then runs the reader over a table of inputs
 * and checks the slots it filled as well as those it left free. The last test passes one piece
 * more than a set can hold. A change to the text format has to be made in the expected strings and
 * in the table alike.
 */
#include "processor/CordsText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace
{
    using vorn::tembra::Cord;
    using vorn::tembra::Cords;
    using vorn::tembra::cordsFromText;
    using vorn::tembra::cordsToText;

    // Fills the slots from the front, with count serving first as the index and then as the new
    // length, so the list may hold at most kMaxCords entries.
    Cords cordsOf (std::initializer_list<Cord> list)
    {
        Cords cords;
        for (const auto& cord : list)
            cords.cords[(size_t) cords.count++] = cord;
        return cords;
    }

    TEST (CordsText, WritesOneTokenPerUsedCordWithThreeDecimalsAndTheAnchorMark)
    {
        // The fields run from line, source, to line, destination, amount, anchored: { 0, 4, 2, 5,
        // 0.5f, true } becomes 0.4>2.5=0.500a.
        const auto cords = cordsOf ({ { 0, 4, 2, 5, 0.5f, true }, { 7, 13, 1, 19, -0.25f, false }, { 3, 10, 3, 0, 1.0f, false } });
        EXPECT_EQ (cordsToText (cords), "0.4>2.5=0.500a 7.13>1.19=-0.250 3.10>3.0=1.000");
        EXPECT_EQ (cordsToText (Cords()), "");
    }

    TEST (CordsText, ReadsBackWhatItWrites)
    {
        // The amounts 0.5, -0.25 and 1.0 survive three decimals unchanged; one such as 0.1234
        // would come back rounded.
        const auto cords = cordsOf ({ { 0, 4, 2, 5, 0.5f, true }, { 7, 13, 1, 19, -0.25f, false }, { 3, 10, 3, 0, 1.0f, false } });
        const auto read = cordsFromText (cordsToText (cords));
        EXPECT_EQ (read, cords);
        EXPECT_EQ (cordsToText (read), cordsToText (cords));
    }

    TEST (CordsText, AnAmountThatIsNotANumberIsWrittenAsTheDefaultCords)
    {
        const auto cords = cordsOf ({ { 1, 2, 3, 4, std::numeric_limits<float>::quiet_NaN(), false } });
        // Compared as text, since a NaN is unequal even to itself.
        EXPECT_EQ (cordsToText (cords), "1.2>3.4=0.500");
    }

    struct ReadCase
    {
        const char* text;
        std::vector<Cord> cords;

        // The case's text in the test list, in place of its bytes.
        friend void PrintTo (const ReadCase& c, std::ostream* os) { *os << "[" << c.text << "]"; }
    };

    class CordsTextReading : public ::testing::TestWithParam<ReadCase>
    {
    };

    TEST_P (CordsTextReading, KeepsOnlyUsablePieces)
    {
        const auto& c = GetParam();
        const auto read = cordsFromText (juce::String::fromUTF8 (c.text));

        // Has to stop the test on a mismatch: the loop below indexes c.cords by read.count and
        // could run past the vector's end.
        ASSERT_EQ (read.count, (int) c.cords.size()) << c.text;
        for (int i = 0; i < read.count; ++i)
            EXPECT_EQ (read.cords[(size_t) i], c.cords[(size_t) i]) << c.text << " cord " << i;
        // A skipped or repeated piece must leave nothing behind in the slots past count.
        for (int i = read.count; i < vorn::tembra::kMaxCords; ++i)
            EXPECT_EQ (read.cords[(size_t) i], Cord()) << c.text << " free slot " << i;
    }

    INSTANTIATE_TEST_SUITE_P (Pieces, CordsTextReading, ::testing::Values (ReadCase { "", {} }, ReadCase { "   ", {} }, ReadCase { "0.4>2.5=0.500a", { { 0, 4, 2, 5, 0.5f, true } } },
                                                                           // The same four indices again, also with another amount: only the first counts.
                                                                           ReadCase { "0.4>2.5=0.500a 0.4>2.5=0.500a 0.4>2.5=-0.9", { { 0, 4, 2, 5, 0.5f, true } } },
                                                                           // Missing parts read as 0.
                                                                           ReadCase { "1.2", { { 1, 2, 0, 0, 0.0f, false } } }, ReadCase { "1.2>3", { { 1, 2, 3, 0, 0.0f, false } } },
                                                                           // Outside the tables: source 14, destination 20, line 8, negative indices.
                                                                           ReadCase { "0.14>0.5=0.1 0.4>0.20=0.1 8.4>0.5=0.1 0.4>8.5=0.1 -1.4>0.5=0.1 0.-4>0.5=0.1 0.4>0.-5=0.1", {} },
                                                                           // Amounts kept within -1..1; one that is not a number reads as the default cord's.
                                                                           ReadCase { "0.0>0.0=7 0.1>0.0=-3.5 0.2>0.0=nan 0.3>0.0=inf 0.4>0.0=-inf", { { 0, 0, 0, 0, 1.0f, false }, { 0, 1, 0, 0, -1.0f, false }, { 0, 2, 0, 0, 0.5f, false }, { 0, 3, 0, 0, 0.5f, false }, { 0, 4, 0, 0, 0.5f, false } } },
                                                                           // Numbers beyond a float's range are still numbers: they clamp.
                                                                           ReadCase { "0.0>0.0=1e39 0.1>0.0=-1e300", { { 0, 0, 0, 0, 1.0f, false }, { 0, 1, 0, 0, -1.0f, false } } },
                                                                           // atoi's reading of each index: leading blanks are split off, a sign and digits count.
                                                                           ReadCase { "+2.3x>4.5y=0.25a", { { 2, 3, 4, 5, 0.25f, true } } },
                                                                           // Blanks between pieces, and pieces of nothing but garbage.
                                                                           ReadCase { "  0.4>2.5=0.5   zz>qq  ", { { 0, 4, 2, 5, 0.5f, false }, { 0, 0, 0, 0, 0.0f, false } } },
                                                                           // Huge numbers saturate and are skipped, never wrap into the tables.
                                                                           ReadCase { "4294967296.4>0.5=0.1 0.4294967300>0.5=0.1", {} }));

    TEST (CordsText, TheThirtyThirdUsablePieceIsSkipped)
    {
        juce::StringArray pieces;
        // i / 14 and i % 14 give 33 different pairs of line and source, so no piece is dropped as
        // a repeat. Piece 31 is 2.3 and takes the last slot; piece 32, which is 2.4, finds none
        // left.
        for (int i = 0; i < 33; ++i)
            pieces.add (juce::String (i / 14) + "." + juce::String (i % 14) + ">0.5=0.250");

        const auto read = cordsFromText (pieces.joinIntoString (" "));
        ASSERT_EQ (read.count, 32);
        EXPECT_EQ (read.cords[31], (Cord { 2, 3, 0, 5, 0.25f, false }));
    }
}

/*
 * Pins the format of a history name, which is a label, one 0x1f character and the wall-clock
 * milliseconds, and how it is taken apart again. One call builds the name from a label; two others
 * read back the label before the first separator and the number after it. The tables feed
 * hand-made names to the two readers, so odd and damaged texts are covered as well.
 */
#include "docks/HistoryNames.h"

#include <gtest/gtest.h>

#include <limits>

using vorn::tembra::ui::HistoryNames;

namespace
{
    const juce::String sep = juce::String::charToString (0x1f);

    juce::String stampPart (juce::String const& name)
    {
        // The first false leaves the separator out, so this is what follows the first 0x1f, or an
        // empty string when there is none.
        return name.fromFirstOccurrenceOf (sep, false, false);
    }
}

TEST (HistoryNames, aNameIsTheLabelTheSeparatorAndTheWallClockMilliseconds)
{
    // Two clock readings around the call bound the stamp, so the test needs no fixed time.
    const auto before = juce::Time::currentTimeMillis();
    const auto name = HistoryNames::name ("LINE 1 STEP 5  TRIG C3");
    const auto after = juce::Time::currentTimeMillis();

    ASSERT_TRUE (name.startsWith ("LINE 1 STEP 5  TRIG C3" + sep));
    const auto stamp = stampPart (name);
    EXPECT_TRUE (stamp.containsOnly ("0123456789")) << stamp;
    EXPECT_FALSE (stamp.startsWithChar ('0'));
    EXPECT_GE (stamp.getLargeIntValue(), before);
    EXPECT_LE (stamp.getLargeIntValue(), after);
    // A separator is already known to be there, so equal first and last positions mean there is no
    // second one.
    EXPECT_EQ (name.indexOfChar (0x1f), name.lastIndexOfChar (0x1f));
}

TEST (HistoryNames, theSeparatorIsOneByteInUtf8)
{
    const auto name = HistoryNames::name ("A");
    const auto* utf8 = name.toRawUTF8();
    EXPECT_EQ (utf8[0], 'A');
    EXPECT_EQ (static_cast<unsigned char> (utf8[1]), 0x1f);
    EXPECT_TRUE (juce::CharacterFunctions::isDigit (static_cast<juce::juce_wchar> (utf8[2])));
}

TEST (HistoryNames, anEmptyLabelGivesTheSeparatorAndTheNumberAndReadsBackAsChange)
{
    // The empty label is stored as it is: CHANGE appears on reading, not in the name.
    const auto name = HistoryNames::name ({});
    EXPECT_EQ (name.indexOfChar (0x1f), 0);
    EXPECT_TRUE (stampPart (name).containsOnly ("0123456789"));
    EXPECT_EQ (HistoryNames::labelOf (name), "CHANGE");
}

TEST (HistoryNames, labelOfCutsAtTheFirstSeparator)
{
    struct Case
    {
        juce::String name;
        juce::String label;
    };
    // A separator at index 0 leaves nothing before it, which reads as CHANGE just as an empty name
    // does.
    const Case cases[] {
        { {}, "CHANGE" },
        { sep + "1700000000000", "CHANGE" },
        { sep, "CHANGE" },
        { "REC  LINE 2  STEP 5", "REC  LINE 2  STEP 5" }, // no separator: unchanged
        { "  LEADING BLANKS ", "  LEADING BLANKS " },
        { "A" + sep + "B" + sep + "123", "A" },
        { "CORD  1 LFO > 1 BOCINA CUTOFF" + sep + "42", "CORD  1 LFO > 1 BOCINA CUTOFF" },
        { juce::String::fromUTF8 ("VAIV\xc3\x89N  B") + sep + "7", juce::String::fromUTF8 ("VAIV\xc3\x89N  B") },
    };
    for (const auto& c : cases)
        EXPECT_EQ (HistoryNames::labelOf (c.name), c.label) << c.name;
}

TEST (HistoryNames, aLabelHoldingTheSeparatorReadsBackOnlyItsFirstPiece)
{
    const auto name = HistoryNames::name ("A" + sep + "B");
    EXPECT_EQ (HistoryNames::labelOf (name), "A");
    // The label's own separator is kept, so B stands in front of the stamp and the moment of such
    // a name reads as 0.
    EXPECT_TRUE (stampPart (name).startsWith ("B" + sep));
}

TEST (HistoryNames, theLabelIsKeptUnchanged)
{
    const auto label = juce::String::fromUTF8 ("  lower case  and \xc3\xa9  ");
    EXPECT_EQ (HistoryNames::labelOf (HistoryNames::name (label)), label);
}

TEST (HistoryNames, theMomentIsReadBackAsTheCLibraryReadsALeadingNumber)
{
    const struct
    {
        juce::String name;
        // Text that starts with no number gives 0, and a number too large for 64 bits stops at the
        // maximum.
        juce::int64 moment;
    } cases[] = {
        { "LABEL" + sep + "1700000000123", 1700000000123 },
        { sep + "  +42xyz", 42 }, // blanks, a sign, digits up to the first other character
        { "LABEL" + sep + "-7", -7 },
        { "LABEL" + sep, 0 },
        { "LABEL" + sep + "soon", 0 },
        { "NO SEPARATOR 123", 0 },
        { "A" + sep + "B" + sep + "5", 0 }, // the piece after the first separator starts with B
        { "BIG" + sep + "99999999999999999999999", std::numeric_limits<juce::int64>::max() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (HistoryNames::momentOf (c.name), c.moment) << c.name;

    const auto before = juce::Time::currentTimeMillis();
    const auto moment = HistoryNames::momentOf (HistoryNames::name ("NOW"));
    EXPECT_GE (moment, before);
    EXPECT_LE (moment, juce::Time::currentTimeMillis());
}

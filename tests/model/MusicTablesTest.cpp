/*
 * Pins the fixed musical tables: scales, beat lengths, cord sources and destinations, and the step
 * conditions. The tests mix rules that hold for whole tables with single values and with indices
 * outside the range. Number look-ups and condition names clamp to the nearest row, while source
 * and destination names turn empty there.
 */
#include "model/MusicTables.h"
#include "model/Conditions.h"
#include "model/ParamTable.h"

#include <gtest/gtest.h>

using namespace vorn::tembra;

TEST (MusicTables, scalesAreAscendingAndClamped)
{
    for (int i = 0; i < kNumScales; ++i)
    {
        const auto& s = getScale (i);
        ASSERT_FALSE (s.empty());
        EXPECT_EQ (s.front(), 0);
        // Each step up is strict, so no note repeats; with the root 0 in front and 11 as the
        // highest note, a scale stays inside one octave.
        for (size_t j = 1; j < s.size(); ++j)
            EXPECT_LT (s[j - 1], s[j]);
        EXPECT_LE (s.back(), 11);
    }
    // -1 lands on row 0, all twelve semitones, while 12 and 99 land on the last row, 11.
    EXPECT_EQ (getScale (-1).size(), 12u);
    EXPECT_EQ (getScale (12), (std::vector<int> { 0, 7 }));
    EXPECT_EQ (getScale (99), (std::vector<int> { 0, 7 }));
    EXPECT_EQ (getScale (2), (std::vector<int> { 0, 2, 3, 5, 7, 8, 10 }));
    EXPECT_EQ (getScale (9), (std::vector<int> { 0, 3, 5, 7, 10 }));
}

TEST (MusicTables, beatTablesClampAndMatchTheirChoices)
{
    EXPECT_EQ (getSpeed (9), 2.0);
    EXPECT_EQ (getSpeed (-2), 0.125);
    EXPECT_EQ (getSpeed (4), 1.0);
    EXPECT_EQ (getRetrigRateBeats (6), 0.0625);
    // Compared exactly, so the table must hold the full quotient; a shortened 0.1667 would fail.
    EXPECT_EQ (getRetrigRateBeats (2), 1.0 / 6.0);
    EXPECT_EQ (getLfoSyncBeats (0), 0.0);
    EXPECT_EQ (getLfoSyncBeats (8), 2.0 / 3.0);
    EXPECT_EQ (getEchoTimeBeats (5), 0.75);
    EXPECT_EQ (getCruceEveryBeats (3), 4.0);
    EXPECT_EQ (getCruceEveryBeats (100), 32.0);

    // If a table and its parameter's choices differed in length, some choice would have no value
    // of its own or some value could not be picked.
    EXPECT_EQ ((int) kEchoTimeBeats.size(), getParamSpec (kEchoTime).choices.size());
    EXPECT_EQ ((int) kLfoSyncBeats.size(), getLineSpec (kEspSync).choices.size());
    EXPECT_EQ ((int) kCruceEveryBeats.size(), getParamSpec (kCruEvery).choices.size());
    EXPECT_EQ (kNumScales, getParamSpec (kDirScale).choices.size());
    EXPECT_STREQ (kSpeedNames[4], "1x");
    EXPECT_STREQ (kRetrigRateNames[1], "1/16");
}

TEST (MusicTables, cordVocabulary)
{
    EXPECT_EQ (sourceName (0), "TIMBRE OUT");
    EXPECT_EQ (sourceName (13), "DERIVA");
    EXPECT_TRUE (sourceName (14).isEmpty());
    EXPECT_TRUE (sourceName (-1).isEmpty());
    EXPECT_EQ (destName (16), "DECAY");
    EXPECT_EQ (destName (17), "DECAY");
    EXPECT_EQ (destName (19), "SPACE SEND");
    EXPECT_TRUE (destName (20).isEmpty());

    // Modules do not follow the index order: 16 and 17 are both called DECAY but belong to modules
    // 3 and 2, so a name alone does not tell two destinations apart.
    const int modules[kNumDests] = { 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 3, 4, 4, 5, 5, 3, 2, 5, 5 };
    for (int d = 0; d < kNumDests; ++d)
        EXPECT_EQ (destModule (d), modules[d]) << d;
    for (int s = 0; s < kNumSources; ++s)
        EXPECT_EQ (isGlobalSource (s), s >= 6 && s <= 9) << s;
}

TEST (Conditions, theFixedListAndItsNames)
{
    const char* names[kNumConditions] = { "-", "1:2", "2:2", "1:3", "2:3", "3:3", "1:4",
                                          "2:4", "3:4", "4:4", "1:8", "2:8", "3:8", "4:8",
                                          "5:8", "6:8", "7:8", "8:8", "FILL", "NOT FILL", "PRE",
                                          "NOT PRE", "NEI", "NOT NEI", "1ST", "NOT 1ST" };
    for (int i = 0; i < kNumConditions; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (conditionName (i), juce::String (names[i]));
        const auto c = getCondition (i);
        // A ratio a:b has a from 1 to b; the other kinds hold 1 and 1, so comparing whole
        // conditions never meets stray values.
        if (c.kind == Condition::ratio)
        {
            EXPECT_TRUE (c.b == 2 || c.b == 3 || c.b == 4 || c.b == 8);
            EXPECT_GE (c.a, 1);
            EXPECT_LE (c.a, c.b);
        }
        else
        {
            EXPECT_EQ (c.a, 1);
            EXPECT_EQ (c.b, 1);
        }
    }
    // Index 8 is "3:4": kind 1, the ratio, with a = 3 and b = 4. Index 30 below clamps to 25, "NOT
    // 1ST".
    EXPECT_EQ (getCondition (8), (Condition { 1, 3, 4 }));
    EXPECT_EQ (getCondition (30), (Condition { 9, 1, 1 }));
    EXPECT_EQ (getCondition (-3), (Condition { 0, 1, 1 }));
    EXPECT_EQ (conditionName (-4), "-");
    EXPECT_EQ (conditionName (40), "NOT 1ST");
}

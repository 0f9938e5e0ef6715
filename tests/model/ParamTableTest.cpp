/*
 * Checks the parameter table, which holds eight blocks of 50 line parameters, rows 0 to 399, and
 * then the shared ones up to 439. The first test applies rules to every row, the next compares
 * chosen rows value by value, and the others cover clamped look-ups, the search by id, the
 * line-neutral rows and the naming functions. Since a row is found by its position, inserting or
 * moving one breaks the indices written here.
 */
#include "model/ParamTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace vorn::tembra;

TEST (ParamTable, everyRowIsCompleteAndConsistentWithItsKind)
{
    std::set<juce::String> ids;
    int skewed = 0;
    for (int i = 0; i < kNumParams; ++i)
    {
        const auto& p = getParamSpec (i);
        SCOPED_TRACE (i);
        EXPECT_TRUE (p.id.isNotEmpty());
        EXPECT_TRUE (p.name.isNotEmpty());
        // insert reports false in second when the id is already in the set, so the failure names
        // the repeated id at its later row.
        EXPECT_TRUE (ids.insert (p.id).second) << "duplicate id " << p.id;
        EXPECT_LT (p.min, p.max);
        EXPECT_GE (p.defaultValue, p.min);
        EXPECT_LE (p.defaultValue, p.max);
        // No row may be of this kind; adding one fails here until the branches below know what to
        // ask of it.
        EXPECT_NE (p.kind, ParamSpec::kindInteger);

        if (p.kind == ParamSpec::kindSwitch)
        {
            EXPECT_EQ (p.min, 0.0f);
            EXPECT_EQ (p.max, 1.0f);
            EXPECT_TRUE (p.defaultValue == 0.0f || p.defaultValue == 1.0f);
            EXPECT_TRUE (p.unit.isEmpty() && p.choices.isEmpty() && p.centre == 0.0f);
        }
        else if (p.kind == ParamSpec::kindChoice)
        {
            EXPECT_EQ (p.min, 0.0f);
            // A choice stores its index, so seven choices need a maximum of 6, and the default
            // must be a whole number.
            EXPECT_EQ (p.max, (float) (p.choices.size() - 1));
            EXPECT_EQ (p.defaultValue, std::floor (p.defaultValue));
            EXPECT_TRUE (p.unit.isEmpty() && p.centre == 0.0f);
        }
        else
        {
            EXPECT_TRUE (p.choices.isEmpty());
        }
        // Counts the rows with a bent range; with eight lines the total below is 8 * 8 + 3 = 67,
        // so bending one more control means changing that sum.
        if (p.isSkewed())
            ++skewed;
    }
    EXPECT_EQ ((int) ids.size(), kNumParams);
    // Eight bent controls per line (GLIDE, CUTOFF, GATE DECAY, ATTACK, DECAY, RELEASE, LFO RATE,
    // LFO FADE) and SPACE DECAY, OUTPUT and TEMPO.
    EXPECT_EQ (skewed, 8 * kNumLines + 3);
}

TEST (ParamTable, spotRows)
{
    // One expected row in plain values. A centre of 0 means a straight range, and 0 choices means
    // the parameter is not a choice.
    struct Row
    {
        int index;
        const char* id;
        const char* name;
        const char* unit;
        int kind;
        float min, max, def, centre;
        int choices;
    };
    const Row rows[] = {
        { 0, "l1On", "1 LINE", "", 2, 0, 1, 1, 0, 0 },
        { 1, "l1Level", "1 LEVEL", "", 0, 0, 1, 0.75f, 0, 0 },
        { 4, "l1SendB", "1 SPACE SEND", "", 0, 0, 1, 0.12f, 0, 0 },
        { 7, "l1TimModel", "1 TIMBRE MODEL", "", 3, 0, 6, 0, 0, 7 },
        { 117, "l3BocCutoff", "3 CUTOFF", "Hz", 0, 30, 16000, 1400, 900, 0 },
        { 185, "l4LlaAttack", "4 ATTACK", "ms", 0, 0.5f, 4000, 2, 60, 0 },
        { 399, "l8EspDepth", "8 LFO DEPTH", "", 0, 0, 1, 1, 0, 0 },
        { 401, "swing", "SWING", "", 0, 0, 0.6f, 0, 0, 0 },
        { 405, "echoTime", "ECHO TIME", "", 3, 0, 8, 5, 0, 9 },
        { 411, "spaceDecay", "SPACE DECAY", "s", 0, 0.2f, 12, 2.4f, 2, 0 },
        { 413, "output", "OUTPUT", "dB", 0, -24, 6, -3, 0, 0 },
        { 414, "tempo", "TEMPO", "BPM", 0, 40, 240, 124, 110, 0 },
        { 432, "dirScale", "SCALE", "", 3, 0, 11, 2, 0, 12 },
        { 436, "cruEvery", "CRUCE EVERY", "", 3, 0, 6, 3, 0, 7 },
        { 439, "cruGlide", "CRUCE GLIDE", "", 0, 0, 1, 0.3f, 0, 0 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.index);
        const auto& p = getParamSpec (r.index);
        EXPECT_EQ (p.id, juce::String (r.id));
        EXPECT_EQ (p.name, juce::String (r.name));
        EXPECT_EQ (p.unit, juce::String (r.unit));
        EXPECT_EQ (p.kind, r.kind);
        EXPECT_EQ (p.min, r.min);
        EXPECT_EQ (p.max, r.max);
        EXPECT_EQ (p.defaultValue, r.def);
        EXPECT_EQ (p.centre, r.centre);
        EXPECT_EQ (p.choices.size(), r.choices);
    }
}

TEST (ParamTable, accentedNamesAreUtf8)
{
    EXPECT_EQ (getParamSpec (kVaivenOn).name, juce::String::fromUTF8 ("VAIVÉN"));
    EXPECT_EQ (getParamSpec (kVaivenPos).name, juce::String::fromUTF8 ("VAIVÉN POSITION"));
    // length counts characters, not bytes: É is one character but two bytes in UTF-8, so the text
    // has 15 characters in 16 bytes.
    EXPECT_EQ (getParamSpec (kVaivenPos).name.length(), 15);
    // The hex escape ends by itself at N, which is not a hex digit; a letter from A to F there
    // would be read as part of it.
    EXPECT_EQ (getParamSpec (kVaivenPos).name.toStdString(), "VAIV\xC3\x89N POSITION");
}

TEST (ParamTable, lookUpsClampTheirIndex)
{
    // Comparing addresses shows that the same row is returned, not an equal copy.
    EXPECT_EQ (&getParamSpec (-5), &getParamSpec (0));
    EXPECT_EQ (&getParamSpec (440), &getParamSpec (439));
    EXPECT_EQ (&getParamSpec (1000), &getParamSpec (439));
    EXPECT_EQ (&getLineSpec (60), &getLineSpec (49));
    EXPECT_EQ (&getLineSpec (-1), &getLineSpec (0));
    // Module 7 clamps to 5, whose switch is row 0, and -3 clamps to module 0, whose switch is row
    // 6.
    EXPECT_EQ (modulePower (7), 0);
    EXPECT_EQ (modulePower (-3), 6);
}

TEST (ParamTable, everyIdFindsItsOwnRowAndOtherTextsFindNone)
{
    // Searches for each row's own id, which also needs the ids to be unique. The texts further
    // down each miss by little: case, a trailing space, a ninth line, no line digit, or extra text
    // after a real id.
    for (int i = 0; i < kNumParams; ++i)
        EXPECT_EQ (paramIndexOf (getParamSpec (i).id), i) << getParamSpec (i).id;

    // Ids are matched whole and with their case; the line-neutral ids name no row of the table.
    for (const auto* other : { "", "l1level", "L1Level", "l1Level ", "l9Level", "lLevel", "tempo=120" })
        EXPECT_EQ (paramIndexOf (other), -1) << other;
}

TEST (ParamTable, lineNeutralRowsMatchEveryLine)
{
    EXPECT_EQ (getLineSpec (1).id, "lLevel");
    EXPECT_EQ (getLineSpec (1).name, "LEVEL");
    for (int k = 0; k < kParamsPerLine; ++k)
    {
        const auto& n = getLineSpec (k);
        EXPECT_TRUE (n.id.startsWith ("l"));
        for (int line = 0; line < kNumLines; ++line)
        {
            const auto& p = getParamSpec (line * kParamsPerLine + k);
            const auto digit = juce::String (line + 1);
            // The neutral id has no digit: "lLevel" becomes "l1Level" by putting the line's number
            // after the first letter, and "LEVEL" becomes "1 LEVEL".
            EXPECT_EQ (p.id, "l" + digit + n.id.substring (1));
            EXPECT_EQ (p.name, digit + " " + n.name);
            EXPECT_TRUE (p.kind == n.kind && p.min == n.min && p.max == n.max && p.defaultValue == n.defaultValue && p.centre == n.centre && p.unit == n.unit && p.choices == n.choices);
        }
    }
}

TEST (ParamTable, namingFunctions)
{
    // Switch rows such as 6 and 15 have no knob label, and 50 and -1 lie outside the block and
    // give an empty text too. Other rows may get a shorter word than their name, as CUT for
    // CUTOFF.
    const std::pair<int, const char*> labels[] = { { 0, "" }, { 6, "" }, { 15, "" }, { 24, "" }, { 33, "" }, { 41, "" }, { 50, "" }, { -1, "" }, { 1, "LEVEL" }, { 17, "CUT" }, { 18, "RES" }, { 31, "VEL" }, { 40, "VEL" }, { 35, "ATK" }, { 49, "DEPTH" } };
    for (auto [k, text] : labels)
        EXPECT_EQ (knobLabel (k), juce::String (text)) << k;

    // The pairs sit at the edges of the parts: 23 is the last BOCINA row and 24 the first COLGAR
    // row, 402 ends PLAY and 403 starts FX. Rows 413 and 434 belong to no part.
    const std::pair<int, const char*> parts[] = { { 0, "LINE" }, { 5, "LINE" }, { 6, "TIMBRE" }, { 23, "BOCINA" }, { 24, "COLGAR" }, { 40, "LLAMADA" }, { 399, "ESPERA" }, { 400, "PLAY" }, { 402, "PLAY" }, { 403, "FX" }, { 412, "FX" }, { 413, "" }, { 434, "" }, { 435, "CORDS" }, { 439, "CORDS" }, { 440, "" }, { -1, "" } };
    for (auto [i, text] : parts)
        EXPECT_EQ (partOf (i), juce::String (text)) << i;

    const char* modules[] = { "TIMBRE", "BOCINA", "COLGAR", "LLAMADA", "ESPERA", "CENTRAL" };
    // CENTRAL has no switch of its own in this list and uses row 0, the line's own on switch.
    const int powers[] = { 6, 15, 24, 33, 41, 0 };
    for (int m = 0; m < 6; ++m)
    {
        EXPECT_EQ (moduleName (m), juce::String (modules[m]));
        EXPECT_EQ (modulePower (m), powers[m]);
        EXPECT_TRUE (getLineSpec (powers[m]).isSwitch());
    }
    EXPECT_TRUE (moduleName (6).isEmpty());
    EXPECT_TRUE (moduleName (-1).isEmpty());
}

/*
 * Checks the texts, tints and cell states that fillScreen writes into a DeskView::Screen. A test
 * sets fields on a ScreenRig, filled() hands the rig's reading to fillScreen, and the result is
 * compared with literal strings and flags; one test calls trigFieldText directly. The table-driven
 * tests build a new object for each case, so no case sees what an earlier one set. A line's
 * parameter sits in the rig's values at line * 50 plus its offset, while the sound pages' encoders
 * and the step locks hold the bare offset.
 */
#include "ScreenRig.h"

#include "desk/ScreenContent.h"
#include "model/Conditions.h"

#include <gtest/gtest.h>

using vorn::tembra::ui::DeskView;
using vorn::test::ScreenRig;

namespace
{
    // The reading is taken at the call, so a later change to the rig needs another call to show.
    DeskView::Screen filled (ScreenRig& rig)
    {
        DeskView::Screen s;
        vorn::tembra::ui::fillScreen (s, rig.reading());
        return s;
    }

    // One parameter index for each of the eight cells, with -1 for an encoder that has none. The
    // first three lists hold whole-table indices. bocina holds offsets within a line, so on line
    // index 1 its 18 means parameter 68.
    constexpr std::array<int, 8> echoAndSpace { 404, 405, 406, 407, 409, 410, 411, 412 };
    constexpr std::array<int, 8> listen { 427, 428, 429, -1, 431, 432, 433, -1 };
    // Cell order is not index order here: 436 comes last, under the caption EVERY.
    constexpr std::array<int, 8> cruce { 435, 437, 438, 439, 436, -1, -1, -1 };
    constexpr std::array<int, 8> bocina { 16, 17, 18, 19, 20, 21, 22, 23 };
}

TEST (ScreenContent, aFreshTrigPageShowsWhatANewTrigTakes)
{
    ScreenRig rig;
    const auto s = filled (rig);
    EXPECT_EQ (s.title, "TRIG");
    EXPECT_EQ (s.subtitle, "LINE 1  NEW TRIGS");
    EXPECT_EQ (s.tint.getARGB(), 0xff9cc4d0u);
    // No step is held in a new rig, so the values come from newTrig. A micro offset of zero is
    // written without a sign.
    const juce::String values[] = { "C2", "80", "1.0", "0/24", "OFF", "1/16", vorn::tembra::conditionName (0), "100%" };
    const juce::String labels[] = { "NOTE", "VEL", "LEN", "MICRO", "RETRIG", "RATE", "COND", "CHANCE" };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (s.cells[(size_t) i].label, labels[i]) << i;
        EXPECT_EQ (s.cells[(size_t) i].value, values[i]) << i;
        EXPECT_TRUE (s.cells[(size_t) i].enabled) << "every TRIG cell is on, whatever the encoders hold";
        EXPECT_FALSE (s.cells[(size_t) i].locked) << i;
    }
    EXPECT_EQ (s.hold, "ALT-CLICK A STEP TO HOLD IT");
    EXPECT_FALSE (s.held);
    EXPECT_EQ (s.transport, "STOPPED");
}

TEST (ScreenContent, trigFieldsAreWrittenAsTheScreenShowsThem)
{
    struct Case
    {
        const char* what;
        void (*set) (vorn::tembra::Step&);
        // Position of the cell on the TRIG page, from 0 for the note to 7 for the chance.
        int field;
        const char* text;
    };
    // Micro is counted in 24ths, so -0.5 gives -12/24 and 0.25 gives +6/24. Velocity and chance
    // are whole percentages: 0.125 is 12.5 and rounds to 12. The lengths below one step have two
    // decimals, sixteen steps has one.
    const Case cases[] = {
        { "half a step", [] (vorn::tembra::Step& s)
          { s.length = 0.5f; },
          2, "0.50" },
        { "a quarter", [] (vorn::tembra::Step& s)
          { s.length = 0.25f; },
          2, "0.25" },
        { "sixteen steps", [] (vorn::tembra::Step& s)
          { s.length = 16.0f; },
          2, "16.0" },
        { "earliest micro", [] (vorn::tembra::Step& s)
          { s.micro = -0.5f; },
          3, "-12/24" },
        { "late micro has its sign", [] (vorn::tembra::Step& s)
          { s.micro = 0.25f; },
          3, "+6/24" },
        { "one hit is no retrig", [] (vorn::tembra::Step& s)
          { s.retrigCount = 1; },
          4, "OFF" },
        { "two hits", [] (vorn::tembra::Step& s)
          { s.retrigCount = 2; },
          4, "2x" },
        { "middle C", [] (vorn::tembra::Step& s)
          { s.note = 60; },
          0, "C3" },
        { "a sharp", [] (vorn::tembra::Step& s)
          { s.note = 61; },
          0, "C#3" },
        { "a half velocity goes to the even neighbour", [] (vorn::tembra::Step& s)
          { s.velocity = 0.125f; },
          1, "12" },
        { "a rate outside the list", [] (vorn::tembra::Step& s)
          { s.retrigRate = 6; },
          5, "" },
        { "the last rate", [] (vorn::tembra::Step& s)
          { s.retrigRate = 5; },
          5, "1/64" },
        { "a condition", [] (vorn::tembra::Step& s)
          { s.condition = 18; },
          6, "FILL" },
        { "a chance", [] (vorn::tembra::Step& s)
          { s.probability = 0.33f; },
          7, "33%" },
    };
    for (const auto& c : cases)
    {
        vorn::tembra::Step s;
        c.set (s);
        EXPECT_EQ (vorn::tembra::ui::trigFieldText (s, c.field), c.text) << c.what;
    }
}

TEST (ScreenContent, aHeldStepShowsItsOwnFieldsAndItsSummary)
{
    ScreenRig rig;
    // The line has to be set before step() is used, because step() looks in the rig's current
    // line. Indices count from zero and the texts from one.
    rig.line = 2;
    rig.heldStep = 4;
    rig.step (4).note = 61;
    rig.step (4).retrigCount = 4;
    // Filling the slots does not raise the count, so both are set.
    rig.step (4).lockCount = 2;
    rig.step (4).locks[0] = { 17, 2000.0f };
    rig.step (4).locks[1] = { 8, 3.0f };
    const auto s = filled (rig);
    EXPECT_EQ (s.subtitle, "LINE 3  STEP 05");
    EXPECT_EQ (s.cells[0].value, "C#3");
    EXPECT_EQ (s.cells[4].value, "4x");
    EXPECT_EQ (s.hold, "STEP 05 HELD  2 LOCKS  0 CABLE");
    EXPECT_TRUE (s.held);
}

TEST (ScreenContent, theHoldRowSaysHowToHoldAStep)
{
    ScreenRig rig;
    // heldStep is still -1, so the row asks for a step and drops the ALT-CLICK hint.
    rig.holdLit = true;
    const auto s = filled (rig);
    EXPECT_EQ (s.hold, "HOLD: CLICK A STEP");
    EXPECT_FALSE (s.held);
}

TEST (ScreenContent, soundPageCellsShowTheLocksOfTheHeldStepElseTheParameters)
{
    ScreenRig rig;
    rig.line = 1;
    rig.page = 2; // FLTR
    rig.encoderParam = bocina;
    // Line index 1 starts at 50, so this is the value behind offset 18, the third cell.
    rig.values[(size_t) (50 + 18)] = 0.25f;

    auto s = filled (rig);
    EXPECT_EQ (s.cells[1].label, "CUT");
    // getText takes a normalised value, so the plain 0.25 goes through convertTo0to1 first; 10 is
    // the length limit for the text.
    EXPECT_EQ (s.cells[2].value, rig.param (68).getText (rig.param (68).convertTo0to1 (0.25f), 10));
    EXPECT_FALSE (s.cells[1].locked);

    // Only offset 17 is locked, so the second cell switches to the lock's 2000 and the third keeps
    // its parameter.
    rig.heldStep = 7;
    rig.step (7).lockCount = 1;
    rig.step (7).locks[0] = { 17, 2000.0f };
    s = filled (rig);
    EXPECT_TRUE (s.cells[1].locked);
    EXPECT_EQ (s.cells[1].value, "2.00 kHz");
    EXPECT_FALSE (s.cells[2].locked) << "a control the step does not lock shows the parameter";
    EXPECT_EQ (s.cells[2].value, rig.param (68).getText (rig.param (68).convertTo0to1 (0.25f), 10));
    EXPECT_EQ (s.tint.getARGB(), 0xff6fb9e4u);

    rig.encoderParam = { 34, 35, 36, 37, 38, 39, 40, -1 };
    rig.page = 4; // ENV
    s = filled (rig);
    EXPECT_FALSE (s.cells[7].enabled) << "an encoder that does nothing has no cell";
    EXPECT_TRUE (s.cells[6].enabled);
}

TEST (ScreenContent, subtitlesSayWhatIsSwitchedOff)
{
    struct Case
    {
        const char* what;
        // offIndex is the switch set to 0 for the case, or -1 to clear none.
        int page, section, offIndex;
        const char* subtitle;
    };
    // On line index 2 the BOCINA switch is 2 * 50 + 15 = 115 and the TIMBRE switch 106. These two
    // and CRUCE's 434 add OFF to the subtitle; the line's own switch at 100 and ECHO's at 403 do
    // not.
    const Case cases[] = {
        { "BOCINA off", 2, 1, 2 * 50 + 15, "LINE 3  BOCINA  OFF" },
        { "BOCINA on", 2, 1, -1, "LINE 3  BOCINA" },
        { "TIMBRE off", 1, 0, 2 * 50 + 6, "LINE 3  TIMBRE  OFF" },
        { "the line off never says so", 6, 5, 2 * 50 + 0, "LINE 3  CENTRAL" },
        { "CRUCE off", 7, 260, 434, "CRUCE  THE CORDS WANDER  OFF" },
        { "ECHO off still names the pair", 7, 256, 403, "LARGA DISTANCIA  ECHO + SPACE" },
        { "ESCUCHA", 7, 258, -1, "ESCUCHA + DIRECTORIO  (THE SIDE CHAIN)" },
        { "DIRECTORIO", 7, 259, -1, "ESCUCHA + DIRECTORIO  (THE SIDE CHAIN)" },
    };
    for (const auto& c : cases)
    {
        ScreenRig rig;
        rig.line = 2;
        rig.page = c.page;
        rig.section = c.section;
        // CRUCE is switched on before the case clears its own switch; in the other order the CRUCE
        // off case would lose its 0.
        rig.values[434] = 1.0f;
        if (c.offIndex >= 0)
            rig.values[(size_t) c.offIndex] = 0.0f;
        EXPECT_EQ (filled (rig).subtitle, c.subtitle) << c.what;
    }
}

TEST (ScreenContent, fxCellsTakeTheirCaptionsFromTheParameterNames)
{
    struct Case
    {
        int section;
        std::array<int, 8> params;
        std::array<const char*, 8> labels; // null: no cell
        juce::uint32 tint;
    };
    // The longest caption, E FEEDBA, stops at eight characters. Section 2 lies outside the 256 to
    // 260 of the other rows, and page 7 then shows the ECHO and SPACE cells in a different tint.
    const Case cases[] = {
        { 256, echoAndSpace, { "E TYPE", "E TIME", "E FEEDBA", "E LEVEL", "S TYPE", "S SIZE", "S DECAY", "S LEVEL" }, 0xff5ab0c4 },
        { 258, listen, { "GAIN", "SENSE", "THROUGH", nullptr, "ROOT", "SCALE", "FOLLOW", nullptr }, 0xffc6d46a },
        { 259, listen, { "GAIN", "SENSE", "THROUGH", nullptr, "ROOT", "SCALE", "FOLLOW", nullptr }, 0xffe6b8d0 },
        { 260, cruce, { "WANDER", "HOP", "PULL", "GLIDE", "EVERY", nullptr, nullptr, nullptr }, 0xff9cc4d0 },
        { 2, echoAndSpace, { "E TYPE", "E TIME", "E FEEDBA", "E LEVEL", "S TYPE", "S SIZE", "S DECAY", "S LEVEL" }, 0xffe0687a },
    };
    for (const auto& c : cases)
    {
        ScreenRig rig;
        rig.page = 7;
        rig.section = c.section;
        rig.encoderParam = c.params;
        rig.heldStep = 0; // the FX page ignores the held step's locks
        rig.step (0).lockCount = 1;
        rig.step (0).locks[0] = { c.params[0], 0.9f };
        const auto s = filled (rig);
        EXPECT_EQ (s.title, "FX");
        EXPECT_EQ (s.tint.getARGB(), c.tint) << c.section;
        for (int i = 0; i < 8; ++i)
        {
            const auto& cell = s.cells[(size_t) i];
            EXPECT_EQ (cell.enabled, c.labels[(size_t) i] != nullptr) << c.section << " cell " << i;
            // A cell without a caption is only checked for being off, which also keeps the null
            // pointer out of the string comparison.
            if (c.labels[(size_t) i] != nullptr)
            {
                EXPECT_EQ (cell.label, c.labels[(size_t) i]) << c.section << " cell " << i;
                EXPECT_FALSE (cell.locked);
                const int g = c.params[(size_t) i];
                // The rig still holds the table defaults, so the text must be that of the
                // parameter's default, which getDefaultValue gives already normalised.
                EXPECT_EQ (cell.value, rig.param (g).getText (rig.param (g).getDefaultValue(), 10)) << c.section << " cell " << i;
            }
        }
    }
}

TEST (ScreenContent, theTransportRowFollowsTheSelectedLine)
{
    struct Case
    {
        int playing, length;
        const char* text;
    };
    // Positions count from zero and are shown from one in two digits, so 11 reads 12/64; -1 is a
    // line that is not playing.
    for (const auto& c : { Case { 0, 16, "PLAY 01/16" }, Case { 63, 64, "PLAY 64/64" }, Case { 11, 64, "PLAY 12/64" }, Case { -1, 16, "STOPPED" } })
    {
        ScreenRig rig;
        rig.line = 3;
        rig.view.step[3] = c.playing;
        // Line index 0 gets another position, so a row that read the wrong line would show 06.
        rig.view.step[0] = 5;
        rig.pattern.lines[3].length = c.length;
        EXPECT_EQ (filled (rig).transport, c.text);
    }
}

TEST (ScreenContent, theInfoIsTheTempoAndAShortNameInTheStandaloneAndALongerOneInAHost)
{
    ScreenRig rig;
    rig.presetName = "Dust on the copper wires";
    // 414 holds the tempo, shown with one decimal. The name is put in capitals and cut to 14
    // characters after the tempo, or to 20 when it stands alone.
    rig.values[414] = 121.5f;
    rig.standalone = true;
    EXPECT_EQ (filled (rig).info, "121.5  DUST ON THE CO");
    rig.standalone = false;
    EXPECT_EQ (filled (rig).info, "DUST ON THE COPPER W");
    rig.presetName = "short";
    EXPECT_EQ (filled (rig).info, "SHORT");
}

/*
 * Checks the built-in pad templates against a hand-written table of expected names, modes,
 * parameter rows and corner states. The first test compares the stored ids by turning them back
 * into row numbers; the second applies the same templates to an engine and reads the targets back
 * through the rig's position list. The last two cover the functions that build a template from row
 * numbers and tidy its name.
 */
#include "PadRig.h"

#include "model/ParamTable.h"
#include "pad/PadTemplates.h"

#include <gtest/gtest.h>

namespace
{
    using namespace vorn::pad;

    struct FactoryCase
    {
        const char* name;
        bool corners;
        // Row numbers in the parameter table, whereas a template stores ids. Moving a row breaks
        // these numbers even if the ids still resolve.
        int slots[4];
        bool down[4];
    };

    const FactoryCase kFactory[] {
        { "THE MOUTHPIECE", false, { 17, 18, 19, 22 }, {} },
        { "THE RING", false, { 10, 11, 12, 13 }, {} },
        { "HANG UP", false, { 26, 29, 27, 28 }, {} },
        { "THE CALL", false, { 35, 36, 37, 38 }, {} },
        { "HOLD MUSIC", false, { 43, 49, 48, 46 }, {} },
        { "LONG DISTANCE", false, { 406, 407, 411, 410 }, {} },
        { "SENDS", false, { 3, 4, 53, 54 }, {} },
        { "FOUR LINES DOWN", true, { 1, 51, 101, 151 }, { true, true, true, true } },
        { "OPEN AND CLOSE", true, { 17, 28, 18, 26 }, { false, false, false, false } },
    };

    // Turns an id back into its row by linear search. An unknown id gives -1, which matches no
    // expected slot, so a misspelled id fails the test.
    int tableIndexOf (const juce::String& id)
    {
        for (int i = 0; i < 440; ++i)
            if (vorn::tembra::getParamSpec (i).id == id)
                return i;
        return -1;
    }

    TEST (PadTemplates, theNineFactoryTemplatesNameTheirTableRowsById)
    {
        const auto& templates = padTemplates();
        ASSERT_EQ (templates.size(), std::size (kFactory));

        for (size_t n = 0; n < templates.size(); ++n)
        {
            const auto& t = templates[n];
            const auto& expected = kFactory[n];
            EXPECT_EQ (t.name, expected.name);
            EXPECT_EQ (t.corners, expected.corners) << expected.name;
            for (size_t i = 0; i < 4; ++i)
            {
                // A template fills just the four ids of its own mode, c for corners or t for axes.
                // The other four must stay empty.
                const auto& used = expected.corners ? t.c[i] : t.t[i];
                const auto& unused = expected.corners ? t.t[i] : t.c[i];
                EXPECT_EQ (tableIndexOf (used), expected.slots[i]) << expected.name << " slot " << i;
                EXPECT_TRUE (unused.isEmpty()) << expected.name << " slot " << i;
                EXPECT_EQ (t.d[i], expected.down[i]) << expected.name << " slot " << i;
            }
        }
        EXPECT_EQ (templates[5].t[0], "echoFeedback");
    }

    TEST (PadTemplates, everyFactoryTemplatePlaysItsRowsOnTheRealTargetList)
    {
        vorn::pad::test::PadRig rig;
        // One engine takes all nine in turn, so each template must replace what the last one left.
        // OPEN AND CLOSE, for instance, has to raise the four corners that FOUR LINES DOWN put
        // down.
        for (const auto& expected : kFactory)
        {
            const auto& t = padTemplates()[(size_t) (&expected - kFactory)];
            rig.engine->applyTemplate (t, false);
            EXPECT_EQ (rig.engine->isCorners(), expected.corners) << expected.name;
            EXPECT_EQ (rig.engine->templateName(), expected.name);
            for (int i = 0; i < 4; ++i)
            {
                const int position = rig.engine->target (i);
                // Stops here on a negative position, which would index targetIndices out of range
                // in the next check.
                ASSERT_GE (position, 0) << expected.name << " slot " << i;
                EXPECT_EQ (rig.targetIndices[(size_t) position], expected.slots[i]) << expected.name << " slot " << i;
                EXPECT_EQ (rig.engine->cornerDown (i), expected.down[i]) << expected.name << " slot " << i;
            }
        }
    }

    TEST (PadTemplates, makersStoreIdsAndModes)
    {
        const auto axes = axesTemplate ("A", 0, 401, 439, 5);
        EXPECT_FALSE (axes.corners);
        EXPECT_EQ (axes.t[0], "l1On");
        EXPECT_EQ (axes.t[1], "swing");
        EXPECT_EQ (axes.t[2], "cruGlide");
        EXPECT_EQ (axes.t[3], "l1Glide");
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_TRUE (axes.c[i].isEmpty());
            EXPECT_FALSE (axes.d[i]);
        }

        const auto corners = cornersTemplate ("B", { 1, true }, { 2, false }, { 3, false }, { 4, true });
        EXPECT_TRUE (corners.corners);
        EXPECT_EQ (corners.c[0], "l1Level");
        EXPECT_EQ (corners.c[3], "l1SendB");
        EXPECT_EQ (corners.d, (std::array<bool, 4> { true, false, false, true }));
        for (size_t i = 0; i < 4; ++i)
            EXPECT_TRUE (corners.t[i].isEmpty());
    }

    TEST (PadTemplates, namesAreTrimmedAndCapped)
    {
        EXPECT_EQ (cleanTemplateName ("  MY PAD \t\r\n"), "MY PAD");
        EXPECT_EQ (cleanTemplateName (""), "");
        EXPECT_EQ (cleanTemplateName ("   "), "");
        EXPECT_EQ (cleanTemplateName (juce::String::repeatedString ("AB", 50)).length(), kMaxTemplateNameLength);
        // A cut that ends on a blank leaves no blank at the end.
        const auto cut = cleanTemplateName (juce::String::repeatedString ("A", kMaxTemplateNameLength - 1) + "  TAIL");
        // The cap leaves one blank after the A's, so trimming before the cut is not enough. The
        // result is one character shorter than the cap.
        EXPECT_EQ (cut, juce::String::repeatedString ("A", kMaxTemplateNameLength - 1));
        // Characters beyond ASCII count as one each.
        const auto accented = juce::String::fromUTF8 ("VAIV\xc3\x89N");
        // Each copy is 6 characters but 7 bytes in UTF-8, so 20 copies give 120 characters and 140
        // bytes.
        EXPECT_EQ (cleanTemplateName (juce::String::repeatedString (accented, 20)).length(), kMaxTemplateNameLength);
    }
}

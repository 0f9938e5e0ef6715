/*
 * Pins down four banks of presets, programs 69 to 77, 88 to 96, 97 to 106 and 107 to 116. For each
 * bank one test spells out chosen fields of the first program, and others loop over the bank to
 * check what follows from a program's position in it. Two operador tests also run the builder
 * again from a fixed seed and compare the result, so the order of its random draws is held still
 * too. Programs are found by number, so a bank that moves needs its constant changed here.
 */
#include "PresetProbe.h"

#include "presets/Build.h"
#include "presets/VoiceBuilders.h"

#include <gtest/gtest.h>

namespace vorn::tembra::testing
{
    namespace
    {
        // The operador bank is the head at 97 plus nine members from 98 to 106; the next bank
        // starts right behind it at 107, and the nine programs from 88 end just before the head.
        constexpr int kOperadorHead = 97, kOperadorFirst = 98, kPlieguesFirst = 107, kEsperaFirst = 69,
                      kCruceFirst = 88;

        // The ten cords every operador preset carries, by index.
        const std::vector<CordEnds> kOperadorCords = {
            { 0, 3, 0, 0, 1.0f, true },
            { 0, 5, 1, 9, 0.8f, false },
            { 1, 12, 1, 5, 0.45f, false },
            { 2, 10, 2, 5, 0.55f, false },
            { 3, 4, 3, 1, 0.35f, false },
            { 3, 13, 2, 7, 0.5f, false },
            { 3, 4, 4, 5, 0.25f, false },
            { 4, 11, 4, 17, 0.4f, false },
            { 5, 5, 2, 18, 0.6f, false },
            { 0, 5, 3, 19, 0.3f, false },
        };
    }

    TEST (OperadorPresets, theHeadIsTheReferenceMember)
    {
        const Preset& p = program (kOperadorHead);
        EXPECT_EQ (trigSteps (p, 0), (std::vector<int> { 0, 4, 8, 12 }));
        EXPECT_EQ (trigNotes (p, 0), std::vector<int> (4, 32));
        EXPECT_EQ (trigSteps (p, 1), (std::vector<int> { 2, 5, 8, 12, 15 }));
        EXPECT_EQ (trigNotes (p, 1), std::vector<int> (5, 62));
        EXPECT_EQ (trigSteps (p, 2), (std::vector<int> { 2, 5, 9, 12, 15 }));
        // The kick note 32 above is 29 + 3, and with 3 the note test further down allows 56 to 63
        // on this line. The notes here touch both ends.
        EXPECT_EQ (trigNotes (p, 2), (std::vector<int> { 58, 63, 63, 56, 63 }));
        EXPECT_EQ (trigSteps (p, 3), (std::vector<int> { 0 }));
        EXPECT_EQ (trigNotes (p, 3), (std::vector<int> { 44 }));
        EXPECT_EQ (stepOf (p, 3, 0).length, 64.0f);
        EXPECT_EQ (lineLength (p, 3), 64);
        EXPECT_EQ (trigSteps (p, 4), (std::vector<int> { 1, 5, 8, 11, 14 }));
        EXPECT_EQ (trigNotes (p, 4), std::vector<int> (5, 32));
        EXPECT_EQ (trigSteps (p, 5), (std::vector<int> { 2, 6, 10, 14 }));
        EXPECT_EQ (trigNotes (p, 5), std::vector<int> (4, 96));
        EXPECT_EQ (offLines (p), (std::vector<int> { 6, 7 }));
        EXPECT_EQ (value (p, 405), 4.0f);
        EXPECT_EQ (value (p, 406), 0.5f);
    }

    TEST (OperadorPresets, everyOneCarriesTheTenCordsWithPitchAnchored)
    {
        // The end bound is 98 + 9 = 107, exclusive, so the head and all nine members are covered.
        // Whole lists are compared, so the order of the cords counts as well.
        for (int i = kOperadorHead; i < kOperadorFirst + 9; ++i)
            EXPECT_EQ (cordList (program (i)), kOperadorCords) << program (i).name;
    }

    TEST (OperadorPresets, thePositionPicksTheKickPattern)
    {
        // Head at position 0, members at 1..9: every third position from 2 gets the broken kick.
        for (int position = 0; position <= 9; ++position)
        {
            const Preset& p = program (kOperadorHead + position);
            // Positions 2, 5 and 8, which are programs 99, 102 and 105, leave a remainder of 2.
            const auto expected =
                position % 3 == 2 ? std::vector<int> { 0, 6, 10 } : std::vector<int> { 0, 4, 8, 12 };
            EXPECT_EQ (trigSteps (p, 0), expected) << p.name;
        }
    }

    TEST (OperadorPresets, theNoteAndVelocityPassesReplaceTheStepString)
    {
        for (int i = kOperadorHead; i < kOperadorFirst + 9; ++i)
        {
            const Preset& p = program (i);
            const int n = trigNotes (p, 0).front() - 29;
            ASSERT_GE (n, 0);
            ASSERT_LT (n, 7);
            for (int s : trigSteps (p, 2))
            {
                const Step& step = stepOf (p, 2, s);
                EXPECT_GE (step.velocity, 0.35f) << p.name;
                EXPECT_LT (step.velocity, 1.0f) << p.name;
                // 0.8 lies inside the range just checked, so a step that kept this velocity would
                // pass without a check of its own.
                EXPECT_NE (step.velocity, 0.8f) << p.name;
                // The window moves with the kick: n = 0 allows 53 to 60, n = 6 allows 59 to 66.
                EXPECT_GE (step.note, 53 + n) << p.name;
                EXPECT_LE (step.note, 53 + n + 7) << p.name;
            }
            EXPECT_EQ (value (p, 434), 1.0f) << p.name;
            EXPECT_GE (value (p, 436), 2.0f) << p.name;
            EXPECT_LE (value (p, 436), 4.0f) << p.name;
        }
    }

    TEST (OperadorPresets, membersAreTheBuilderAtTheNextPosition)
    {
        for (int i = 0; i < 9; ++i)
        {
            factory::Build b ("T", "T");
            // Seeds lie 37 apart: 14011 for program 98, 14048 for 99, up to 14307 for 106. One
            // draw more or fewer in the builder can shift the later draws, and this test then sees
            // different steps or values.
            juce::Random r (14 * 1000 + 11 + 37 * i);
            // Position 0 belongs to the head, so the first member is built at 1.
            factory::operador (b, r, i + 1);
            const Preset& member = program (kOperadorFirst + i);
            EXPECT_TRUE (b.pattern == member.pattern) << member.name;
            EXPECT_TRUE (b.values == member.values) << member.name;
        }
    }

    TEST (OperadorPresets, theHeadReplacesOnlyTheDrawnCruceValues)
    {
        factory::Build b ("T", "T");
        juce::Random r (5150);
        factory::operador (b, r, 0);
        const Preset& head = program (kOperadorHead);
        EXPECT_TRUE (b.pattern == head.pattern);
        EXPECT_EQ (cordList (b), cordList (head));
        // Values 0 to 434 must match the builder's own. The loop stops before 435, which the head
        // sets for itself.
        for (int i = 0; i < 435; ++i)
            EXPECT_EQ (value (b, i), value (head, i)) << "value " << i;
        // If the draw happened to be 0.5 already, nothing would show that a drawn value was
        // replaced.
        EXPECT_NE (value (b, 435), 0.5f) << "the drawn wander is not the head's own";
    }

    TEST (EsperaPresets, theFirstMemberIsTheReferenceMember)
    {
        const Preset& p = program (kEsperaFirst);
        // The two hex escapes form one UTF-8 letter. The second ends at S because S is no hex
        // digit; a letter from A to F there would be read as part of the escape.
        EXPECT_EQ (p.name, juce::String (juce::CharPointer_UTF8 ("M\xc3\x9aSICA DE ESPERA")));
        const int notes[] = { 45, 52, 48, 67 };
        for (int line = 0; line < 4; ++line)
        {
            EXPECT_EQ (lineLength (p, line), 32) << "line " << line;
            EXPECT_EQ (trigSteps (p, line), (std::vector<int> { 0 })) << "line " << line;
            EXPECT_EQ (trigNotes (p, line), (std::vector<int> { notes[line] })) << "line " << line;
            EXPECT_EQ (stepOf (p, line, 0).length, 32.0f) << "line " << line;
        }
        EXPECT_EQ (value (p, 409), 4.0f);
        EXPECT_EQ (value (p, 410), 0.9f);
        EXPECT_EQ (offLines (p), (std::vector<int> { 4, 5, 6, 7 }));
        EXPECT_EQ (p.cords.count, 4) << "one cord per pad line";
    }

    TEST (EsperaPresets, padLinesHoldOneOrTwoNotes)
    {
        for (int i = kEsperaFirst; i < kEsperaFirst + 9; ++i)
        {
            const Preset& p = program (i);
            // Lines in use are counted as 8 minus the ones that are off, so four off leaves 4. The
            // loop below takes them to be the first ones, 0 to 2 or 0 to 3.
            const int lines = 8 - (int) offLines (p).size();
            ASSERT_TRUE (lines == 3 || lines == 4) << p.name;
            EXPECT_EQ (p.cords.count, lines) << p.name;
            for (int line = 0; line < lines; ++line)
            {
                const int length = lineLength (p, line);
                ASSERT_TRUE (length == 32 || length == 64) << p.name;
                const auto trigs = trigSteps (p, line);
                if (trigs.size() == 2)
                {
                    // A split 64-step line: two halves, the second a whole step below or a semitone up.
                    EXPECT_EQ (length, 64) << p.name;
                    EXPECT_EQ (trigs, (std::vector<int> { 0, 32 })) << p.name;
                    const int step = trigNotes (p, line)[1] - trigNotes (p, line)[0];
                    EXPECT_TRUE (step == -2 || step == 1) << p.name;
                    EXPECT_EQ (stepOf (p, line, 0).length, 32.0f) << p.name;
                    EXPECT_EQ (stepOf (p, line, 32).length, 32.0f) << p.name;
                    EXPECT_EQ (stepOf (p, line, 32).velocity, 0.8f) << p.name;
                }
                else
                {
                    // Lines with no trig, or with three or more, also land here and fail.
                    EXPECT_EQ (trigs, (std::vector<int> { 0 })) << p.name;
                    EXPECT_EQ (stepOf (p, line, 0).length, (float) length) << p.name;
                }
            }
            const float type = value (p, 409);
            EXPECT_TRUE (type == 4.0f || type == 5.0f) << p.name;
        }
    }

    TEST (PlieguesPresets, theFirstMemberIsTheReferenceMember)
    {
        const Preset& p = program (kPlieguesFirst);
        EXPECT_EQ (value (p, 430), 1.0f);
        EXPECT_EQ (value (p, 432), 9.0f);
        EXPECT_EQ (value (p, 431), 8.0f);
        EXPECT_EQ (value (p, 433), 1.0f) << "position 0 follows the heard key";
        EXPECT_EQ (value (p, 426), 1.0f);
        EXPECT_EQ (trigSteps (p, 0), (std::vector<int> { 1, 3, 5, 8, 10, 12, 14 }));
        EXPECT_EQ (trigNotes (p, 0), (std::vector<int> { 50, 57, 50, 57, 57, 59, 52 }));
        EXPECT_EQ (value (p, 409), 2.0f);
    }

    TEST (PlieguesPresets, positionDecidesFollowPitchCordAndKick)
    {
        for (int i = 0; i < 10; ++i)
        {
            const Preset& p = program (kPlieguesFirst + i);
            SCOPED_TRACE (p.name);
            EXPECT_EQ (value (p, 433), i % 3 == 0 ? 1.0f : 0.0f);
            EXPECT_EQ (value (p, 7), 6.0f) << "line 0 is a PLIEGUE voice";
            EXPECT_EQ (value (p, 50 + 8), -12.0f);
            EXPECT_TRUE (hasCord (p, { 0, 7, 2, 9, 1.0f, false }));
            EXPECT_TRUE (hasCord (p, { 0, 6, 1, 5, 0.4f, false }));
            EXPECT_EQ (hasCord (p, { 0, 8, 0, 0, 1.0f, false }), i % 2 == 0);
            EXPECT_EQ (hasCord (p, { 3, 3, 3, 0, 1.0f, false }), i % 3 == 1) << "the kick brings its cord";
            if (i % 3 == 1)
            {
                EXPECT_EQ (trigSteps (p, 3), (std::vector<int> { 0, 4, 8, 12 }));
                EXPECT_EQ (offLines (p), (std::vector<int> { 4, 5, 6, 7 }));
            }
            else
            {
                EXPECT_EQ (offLines (p), (std::vector<int> { 3, 4, 5, 6, 7 }));
            }
            for (int s : trigSteps (p, 0))
            {
                const Step& step = stepOf (p, 0, s);
                ASSERT_LE (step.lockCount, 1);
                if (step.lockCount == 1)
                {
                    EXPECT_EQ (step.locks[0].param, 10);
                    // Locks hold twelfths: 7 / 12 is stored as about 0.5833 and comes back as 7.
                    // The product must be close to a whole number, and the limits of 1 and 10 are
                    // widened by 0.01 because float rounding can land slightly off.
                    const float twelfths = step.locks[0].value * 12.0f;
                    EXPECT_NEAR (twelfths, std::round (twelfths), 1.0e-4f);
                    EXPECT_GE (twelfths, 0.99f);
                    EXPECT_LE (twelfths, 10.01f);
                }
            }
        }
    }

    TEST (PlieguesPresets, aFoldVoiceWithoutItsLfoCordKeepsTheDefaultRate)
    {
        // Over the bank both branches of the fold voice's coin occur; the lost branch draws nothing.
        int withCord = 0, without = 0;
        for (int i = 0; i < 10; ++i)
        {
            const Preset& p = program (kPlieguesFirst + i);
            for (int line = 0; line < 2; ++line)
            {
                // A cord counts when it runs from source 4 of a line to destination 1 of the same
                // line; its amount is not looked at.
                bool cord = false;
                for (const auto& c : cordList (p))
                    cord = cord || (c.fromLine == line && c.fromSource == 4 && c.toLine == line && c.toDest == 1);
                if (cord)
                {
                    ++withCord;
                    EXPECT_GE (value (p, line, 43), 0.1f);
                    EXPECT_LT (value (p, line, 43), 0.7f);
                }
                else
                {
                    ++without;
                    EXPECT_EQ (value (p, line, 43), 1.0f) << p.name << " line " << line;
                }
            }
        }
        // Ten programs with two lines each give 20 cases. If either count stayed 0, the checks of
        // that branch would never have run.
        EXPECT_GT (withCord, 0);
        EXPECT_GT (without, 0);
    }

    TEST (CrucePresets, theFirstMemberIsTheReferenceMember)
    {
        const Preset& p = program (kCruceFirst);
        EXPECT_EQ (trigSteps (p, 1), (std::vector<int> { 1, 6, 11 }));
        EXPECT_EQ (trigNotes (p, 1), std::vector<int> (3, 64));
        EXPECT_EQ (trigSteps (p, 2), (std::vector<int> { 0, 3, 6, 10, 13 }));
        EXPECT_EQ (trigNotes (p, 2), (std::vector<int> { 61, 64, 66, 61, 59 }));
        // Fatal, so that back() below is the sixth cord and never reads an empty list.
        ASSERT_EQ (p.cords.count, 6);
        EXPECT_EQ (cordList (p).back(), (CordEnds { 1, 2, 2, 4, 0.5f, false }));
        EXPECT_EQ (offLines (p), (std::vector<int> { 5, 6, 7 }));
    }

    TEST (CrucePresets, oddMembersPanTheHatInsteadOfFeedingThePluck)
    {
        for (int i = 0; i < 9; ++i)
        {
            const Preset& p = program (kCruceFirst + i);
            SCOPED_TRACE (p.name);
            const auto cords = cordList (p);
            ASSERT_EQ (cords.size(), 6u);
            EXPECT_EQ (cords[0], (CordEnds { 0, 3, 0, 0, 1.0f, false }));
            EXPECT_EQ (cords[1], (CordEnds { 0, 5, 1, 9, 0.8f, false }));
            EXPECT_EQ (cords[4], (CordEnds { 2, 3, 4, 5, 0.4f, false }));
            if (i % 2 == 0)
            {
                EXPECT_EQ (cords[5], (CordEnds { 1, 2, 2, 4, 0.5f, false }));
                EXPECT_EQ (offLines (p), (std::vector<int> { 5, 6, 7 }));
            }
            else
            {
                EXPECT_EQ (cords[5], (CordEnds { 4, 3, 5, 15, 0.8f, false }));
                EXPECT_EQ (offLines (p), (std::vector<int> { 6, 7 }));
                EXPECT_EQ (trigSteps (p, 5).size(), 16u);
            }
            EXPECT_EQ (value (p, 434), 0.0f) << "this bank leaves CRUCE off";
        }
    }
}

/*
 * Checks four banks of factory presets by reading the finished list through program and the probe
 * helpers. For each bank one test pins a first member to its exact name, trigs and notes, which
 * catches a change in how the members are produced. A second test walks over eight or nine members
 * and checks the ranges, line settings and cords they share. The presets are read by const
 * reference, so no test can disturb another.
 */
#include "PresetProbe.h"

#include <gtest/gtest.h>

namespace vorn::tembra::testing
{
    namespace
    {
        // Program numbers in the factory list. 42, 51 and 60 follow presets of the same bank that
        // are set by hand, while 78 is the first of its bank. Inserting a preset earlier in the
        // list shifts these numbers.
        constexpr int kDistanciaFirst = 42, kEstaticaFirst = 51, kMananaFirst = 60, kDiscadoFirst = 78;
    }

    TEST (DistanciaPresets, theFirstMemberIsTheReferenceMember)
    {
        const Preset& p = program (kDistanciaFirst);
        EXPECT_EQ (p.name, "ULTRAMAR");
        EXPECT_EQ (lineLength (p, 0), 19);
        EXPECT_EQ (lineLength (p, 1), 7);
        EXPECT_EQ (lineLength (p, 2), 11);
        EXPECT_EQ (lineLength (p, 3), 17);
        EXPECT_EQ (trigSteps (p, 0), (std::vector<int> { 3, 13 }));
        EXPECT_EQ (trigNotes (p, 0), (std::vector<int> { 54, 56 }));
        EXPECT_TRUE (isOn (p, 4));
        EXPECT_EQ (trigSteps (p, 4), (std::vector<int> { 0 }));
        EXPECT_EQ (trigNotes (p, 4), (std::vector<int> { 39 }));
        EXPECT_EQ (value (p, 405), 6.0f);
        EXPECT_EQ (value (p, 409), 4.0f);
    }

    TEST (DistanciaPresets, thePadIsTheOnlyCordAndTheLinesSpread)
    {
        int withPad = 0, without = 0;
        for (int i = 0; i < 8; ++i)
        {
            const Preset& p = program (kDistanciaFirst + i);
            SCOPED_TRACE (p.name);
            const float pans[] = { -0.6f, -0.2f, 0.2f, 0.6f };
            for (int line = 0; line < 4; ++line)
            {
                EXPECT_NEAR (value (p, line, 2), pans[line], 1.0e-6f);
                EXPECT_EQ (value (p, line, 7), line % 2 == 0 ? 3.0f : 2.0f);
                const int length = lineLength (p, line);
                // Lengths are odd. The first member's 19, 7, 11 and 17 have no common factor, so
                // its lines take long to meet again on step 0.
                EXPECT_TRUE (length % 2 == 1 && length >= 5 && length <= 19);
            }
            EXPECT_EQ (p.pattern.lines[3].speed, 2);
            if (isOn (p, 4))
            {
                ++withPad;
                EXPECT_EQ (offLines (p), (std::vector<int> { 5, 6, 7 }));
                EXPECT_EQ (cordList (p), (std::vector<CordEnds> { { 4, 4, 4, 1, 0.35f, false } }));
                EXPECT_EQ (lineLength (p, 4), 64);
            }
            else
            {
                ++without;
                EXPECT_EQ (offLines (p), (std::vector<int> { 4, 5, 6, 7 }));
                EXPECT_EQ (p.cords.count, 0);
            }
            const float type = value (p, 409);
            EXPECT_TRUE (type == 0.0f || type == 4.0f);
        }
        // Both kinds must occur among the eight members, or one branch above would pass without
        // having been checked.
        EXPECT_GT (withPad, 0);
        EXPECT_GT (without, 0);
    }

    TEST (EstaticaPresets, theFirstMemberIsTheReferenceMember)
    {
        const Preset& p = program (kEstaticaFirst);
        EXPECT_EQ (p.name, "INTERFERENCIA");
        EXPECT_EQ (trigSteps (p, 0), (std::vector<int> { 0, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15 }));
        EXPECT_EQ (lineLength (p, 1), 12);
        EXPECT_EQ (trigSteps (p, 1), (std::vector<int> { 2, 4, 7, 9, 11 }));
        EXPECT_EQ (trigSteps (p, 2), (std::vector<int> { 0, 6, 10 }));
        EXPECT_EQ (trigNotes (p, 2), std::vector<int> (3, 31));
        EXPECT_EQ (p.cords.count, 3);
    }

    TEST (EstaticaPresets, evenMembersKickOddMembersRest)
    {
        for (int i = 0; i < 8; ++i)
        {
            const Preset& p = program (kEstaticaFirst + i);
            SCOPED_TRACE (p.name);
            if (i % 2 == 0)
            {
                EXPECT_EQ (offLines (p), (std::vector<int> { 4, 5, 6, 7 }));
                EXPECT_EQ (p.cords.count, 3);
                EXPECT_EQ (cordList (p)[2], (CordEnds { 2, 3, 2, 0, 1.0f, false }));
            }
            else
            {
                EXPECT_EQ (offLines (p), (std::vector<int> { 2, 4, 5, 6, 7 }));
                EXPECT_EQ (p.cords.count, 2);
            }
            for (int s : trigSteps (p, 0))
            {
                EXPECT_GE (stepOf (p, 0, s).probability, 0.4f);
                EXPECT_LE (stepOf (p, 0, s).probability, 1.0f);
            }
            for (int s : trigSteps (p, 3))
            {
                const int condition = stepOf (p, 3, s).condition;
                EXPECT_TRUE (condition == 0 || condition == 20);
            }
            // Program 0 is a fresh build, so it serves as the reference for untouched globals,
            // rows 400 to 439.
            for (int index = 400; index < 440; ++index)
                EXPECT_EQ (value (p, index), value (program (0), index))
                    << "no global is set: value " << index;
        }
    }

    TEST (MananaPresets, theFirstMemberIsTheReferenceMember)
    {
        const Preset& p = program (kMananaFirst);
        EXPECT_EQ (p.name, "VIDRIO");
        EXPECT_EQ (trigSteps (p, 0), (std::vector<int> { 4, 10, 16, 22 }));
        EXPECT_EQ (trigNotes (p, 0), (std::vector<int> { 69, 65, 65, 72 }));
        EXPECT_EQ (trigSteps (p, 1), (std::vector<int> { 7, 15 }));
        EXPECT_EQ (trigNotes (p, 1), (std::vector<int> { 47, 50 }));
        EXPECT_EQ (trigSteps (p, 2), (std::vector<int> { 1, 11 }));
        EXPECT_EQ (trigNotes (p, 2), (std::vector<int> { 78, 71 }));
        EXPECT_EQ (trigSteps (p, 3), (std::vector<int> { 0 }));
        EXPECT_EQ (trigNotes (p, 3), (std::vector<int> { 33 }));
    }

    TEST (MananaPresets, linesRunTheirOwnLengthsAndSpeeds)
    {
        for (int i = 0; i < 9; ++i)
        {
            const Preset& p = program (kMananaFirst + i);
            SCOPED_TRACE (p.name);
            EXPECT_EQ (lineLength (p, 0), 24);
            EXPECT_EQ (lineLength (p, 1), 16);
            EXPECT_EQ (p.pattern.lines[1].speed, 2);
            EXPECT_EQ (lineLength (p, 2), 19);
            EXPECT_EQ (lineLength (p, 3), 64);
            // The note on step 0 lasts 64 steps, as long as the line itself, so it can sound until
            // the line comes round again.
            EXPECT_EQ (stepOf (p, 3, 0).length, 64.0f);
            EXPECT_EQ (offLines (p), (std::vector<int> { 4, 5, 6, 7 }));
            for (int s : trigSteps (p, 0))
                EXPECT_LE (stepOf (p, 0, s).condition, 5);
            EXPECT_EQ (value (p, 405), 7.0f);
            EXPECT_EQ (value (p, 409), 0.0f);
        }
    }

    TEST (DiscadoPresets, theFirstMemberIsTheReferenceMember)
    {
        const Preset& p = program (kDiscadoFirst);
        EXPECT_EQ (p.name, "DISCADO");
        EXPECT_EQ (trigSteps (p, 1), (std::vector<int> { 2, 5, 8, 11, 14 }));
        EXPECT_EQ (trigNotes (p, 1), std::vector<int> (5, 76));
        EXPECT_EQ (lineLength (p, 2), 15);
        EXPECT_EQ (lineLength (p, 3), 17);
        EXPECT_EQ (trigSteps (p, 5), (std::vector<int> { 3, 9, 14 }));
        EXPECT_EQ (trigNotes (p, 5), std::vector<int> (3, 34));
    }

    TEST (DiscadoPresets, everyStruckTrigLocksItsCutoffAndSomeRetrig)
    {
        // Counted over all nine presets, because a single one may have no retrig; the check at the
        // end makes sure that the range checks inside the loop ran at least once.
        int retrigs = 0;
        for (int i = 0; i < 9; ++i)
        {
            const Preset& p = program (kDiscadoFirst + i);
            SCOPED_TRACE (p.name);
            EXPECT_EQ (lineLength (p, 1), 16);
            for (int line = 1; line <= 3; ++line)
            {
                const int length = lineLength (p, line);
                EXPECT_GE (length, line == 1 ? 16 : 12);
                EXPECT_LE (length, line == 1 ? 16 : 19);
                EXPECT_EQ (value (p, line, 16), 2.0f);
                expectCutoffLockOnEveryTrig (p, line, 500.0f, 5000.0f);
                for (int s : trigSteps (p, line))
                {
                    const Step& step = stepOf (p, line, s);
                    // A count of 0 means no retrig, so the rate and slope are checked for other
                    // counts only. A count of 1 fails, since the smallest retrig is 2. The slope
                    // range is half open: -1 is allowed, 1 is not.
                    if (step.retrigCount != 0)
                    {
                        ++retrigs;
                        EXPECT_GE (step.retrigCount, 2);
                        EXPECT_LE (step.retrigCount, 7);
                        EXPECT_GE (step.retrigRate, 2);
                        EXPECT_LE (step.retrigRate, 4);
                        EXPECT_GE (step.retrigSlope, -1.0f);
                        EXPECT_LT (step.retrigSlope, 1.0f);
                    }
                }
            }
            EXPECT_EQ (offLines (p), (std::vector<int> { 6, 7 }));
        }
        EXPECT_GT (retrigs, 0);
    }
}

/*
 * Checks four runs of neighbouring factory presets in two ways: one test per run pins chosen facts
 * of its first preset exactly, and the others loop over the run and check the rules its presets
 * share. A preset is fetched by program number, the start of its run plus the loop index, so the
 * tests depend on the order of the factory list. In some loops that index also selects the
 * expected value, and there two presets that trade places can fail although neither has changed.
 * The tests only read presets and keep no state between them, so they can run in any order.
 */
#include "PresetProbe.h"

#include <gtest/gtest.h>

namespace vorn::tembra::testing
{
    namespace
    {
        // Program numbers where the runs start. With the loop bounds below they cover programs 2
        // to 10, 13 to 20, 22 to 29 and 32 to 39, so a preset inserted ahead of a run means moving
        // its start.
        constexpr int kMadrugadaFirst = 2, kOcupadaFirst = 13, kEquivocadoFirst = 22, kSinTonoFirst = 32;
    }

    TEST (MadrugadaPresets, theFirstMemberIsTheReferenceMember)
    {
        const Preset& p = program (kMadrugadaFirst);
        EXPECT_EQ (p.name, "TEMBRADO");
        EXPECT_EQ (trigSteps (p, 1), (std::vector<int> { 1, 4, 8, 11, 14 }));
        EXPECT_EQ (trigNotes (p, 1), (std::vector<int> { 62, 54, 59, 54, 52 }));
        EXPECT_EQ (lineLength (p, 4), 20);
        EXPECT_EQ (trigSteps (p, 4), (std::vector<int> { 1, 11 }));
    }

    TEST (MadrugadaPresets, positionDecidesTheKickAndThePad)
    {
        // Two cycles overlap here: i % 3 picks the kick and i % 2 the pad. Member 2 has both the
        // extra kick at step 15 and the pad, while member 5 has the extra kick but no pad.
        for (int i = 0; i < 9; ++i)
        {
            const Preset& p = program (kMadrugadaFirst + i);
            SCOPED_TRACE (p.name);
            const auto kick =
                i % 3 == 2 ? std::vector<int> { 0, 4, 8, 12, 15 } : std::vector<int> { 0, 4, 8, 12 };
            EXPECT_EQ (trigSteps (p, 0), kick);
            // The root is recovered from the first kick note, since the preset is not asked for it
            // directly. A first note of 33 gives root 5, and the pad below must then hold the
            // single note 45, an octave above that kick.
            const int root = trigNotes (p, 0).front() - 28;
            // A root outside 0 to 7 ends the whole test, so the remaining members go unchecked
            // until it is put right.
            ASSERT_GE (root, 0);
            ASSERT_LT (root, 8);
            // All six fields must match exactly, so a cord between the same ends with another
            // amount counts as absent.
            const bool padCord = hasCord (p, { 5, 4, 5, 1, 0.35f, false });
            if (i % 2 == 0)
            {
                EXPECT_EQ (offLines (p), (std::vector<int> { 6, 7 }));
                EXPECT_TRUE (padCord);
                EXPECT_EQ (trigNotes (p, 5), (std::vector<int> { root + 40 }));
                EXPECT_EQ (lineLength (p, 5), 64);
            }
            else
            {
                EXPECT_EQ (offLines (p), (std::vector<int> { 5, 6, 7 }));
                EXPECT_FALSE (padCord);
            }
        }
    }

    TEST (MadrugadaPresets, everyPluckTrigLocksItsCutoff)
    {
        for (int i = 0; i < 9; ++i)
        {
            const Preset& p = program (kMadrugadaFirst + i);
            const int length = lineLength (p, 4);
            EXPECT_TRUE (length == 12 || length == 16 || length == 20 || length == 24) << p.name;
            // A fatal failure inside this helper leaves only the helper; the loop still goes on to
            // the probabilities and the next preset.
            expectCutoffLockOnEveryTrig (p, 4, 300.0f, 1800.0f);
            for (int s : trigSteps (p, 2))
            {
                const float chance = stepOf (p, 2, s).probability;
                EXPECT_TRUE (chance == 1.0f || chance == 0.6f) << p.name;
            }
        }
    }

    TEST (OcupadaPresets, theFirstMemberIsTheReferenceMember)
    {
        const Preset& p = program (kOcupadaFirst);
        EXPECT_EQ (p.name, "TECLAS DE BAQUELITA");
        EXPECT_EQ (trigSteps (p, 0), (std::vector<int> { 0, 6, 11 }));
        // The round brackets matter: this is three copies of 34, whereas braces would make a list
        // of the two numbers 3 and 34.
        EXPECT_EQ (trigNotes (p, 0), std::vector<int> (3, 34));
        EXPECT_EQ (lineLength (p, 1), 11);
        EXPECT_EQ (trigSteps (p, 1), (std::vector<int> { 0, 4, 7 }));
        EXPECT_EQ (trigNotes (p, 1), std::vector<int> (3, 82));
        EXPECT_EQ (lineLength (p, 2), 7);
        EXPECT_EQ (trigSteps (p, 2), (std::vector<int> { 0, 3 }));
        EXPECT_EQ (trigNotes (p, 2), std::vector<int> (2, 69));
        EXPECT_EQ (lineLength (p, 3), 16);
        EXPECT_EQ (trigSteps (p, 3), (std::vector<int> { 5, 13 }));
        EXPECT_EQ (trigNotes (p, 3), std::vector<int> (2, 63));
    }

    TEST (OcupadaPresets, theHatRetrigsAndTheLinesSpread)
    {
        // Counted over all eight presets, because a single preset may have no retrig at all.
        // Without the final check on this total, the range checks would pass even if no step were
        // ever retriggered.
        int retrigs = 0;
        for (int i = 0; i < 8; ++i)
        {
            const Preset& p = program (kOcupadaFirst + i);
            SCOPED_TRACE (p.name);
            for (int line = 1; line <= 3; ++line)
                EXPECT_EQ (value (p, line, 2), (float) (line - 2) * 0.4f);
            EXPECT_EQ (value (p, 4, 7), 5.0f);
            EXPECT_EQ (trigSteps (p, 4), (std::vector<int> { 4, 12 }));
            for (int s = 0; s < 16; ++s)
            {
                const Step& step = stepOf (p, 5, s);
                if (step.retrigCount == 0)
                    continue;
                ++retrigs;
                EXPECT_GE (step.retrigCount, 2);
                EXPECT_LE (step.retrigCount, 4);
                EXPECT_EQ (step.retrigRate, 3);
                EXPECT_EQ (step.retrigSlope, -0.5f);
            }
            // Index 409 is a flat one: it lies beyond the 400 values that eight lines of 50 take
            // up.
            EXPECT_EQ (value (p, 409), 1.0f);
            EXPECT_EQ (offLines (p), (std::vector<int> { 6, 7 }));
        }
        EXPECT_GT (retrigs, 0);
    }

    TEST (EquivocadoPresets, theFirstMemberIsTheReferenceMember)
    {
        const Preset& p = program (kEquivocadoFirst);
        EXPECT_EQ (p.name, "VOZ AJENA");
        // The order of this list is part of the check, since cable locks name a cord by its index.
        // The two cords of amount 0 must stay at 2 and 3, where the next test looks for them.
        EXPECT_EQ (cordList (p), (std::vector<CordEnds> { { 0, 3, 0, 0, 1.0f, false },
                                                          { 2, 4, 2, 5, 0.4f, false },
                                                          { 2, 4, 1, 2, 0.0f, false },
                                                          { 0, 5, 3, 9, 0.0f, false } }));
        EXPECT_EQ (trigSteps (p, 3), (std::vector<int> { 2, 10 }));
        EXPECT_EQ (lockTrigSteps (p, 3), (std::vector<int> { 4, 8, 12 }));
    }

    TEST (EquivocadoPresets, cableLocksCarryTheSilentCordsAmounts)
    {
        for (int i = 0; i < 8; ++i)
        {
            const Preset& p = program (kEquivocadoFirst + i);
            SCOPED_TRACE (p.name);
            // Fatal because the lines below read cords 2 and 3, which must be cords in use and not
            // spare slots.
            ASSERT_EQ (p.cords.count, 4);
            EXPECT_EQ (p.cords.cords[2].amount, 0.0f);
            EXPECT_EQ (p.cords.cords[3].amount, 0.0f);
            EXPECT_EQ (value (p, 2, 1), 0.0f) << "the noise line is silent";
            for (int s = 0; s < 16; ++s)
            {
                const Step& step = stepOf (p, 1, s);
                if (step.cableLockCount == 0)
                    continue;
                EXPECT_TRUE (step.trig);
                EXPECT_EQ (step.cableLocks[0].cord, 2);
                EXPECT_GE (step.cableLocks[0].amount, -0.36f);
                EXPECT_LT (step.cableLocks[0].amount, 0.84f);
            }
            for (int s = 0; s < 16; ++s)
            {
                const Step& step = stepOf (p, 3, s);
                // Only steps 0, 4, 8 and 12 may carry cable locks on this line. In the first
                // member, step 4 is a lock trig and so needs its one lock on cord 3; step 0 is
                // neither kind of trig, so it must not have exactly one.
                if (s % 4 != 0)
                {
                    EXPECT_EQ (step.cableLockCount, 0);
                    continue;
                }
                if (step.cableLockCount == 1)
                {
                    EXPECT_EQ (step.cableLocks[0].cord, 3);
                    EXPECT_EQ (step.cableLocks[0].amount, 1.0f);
                    // Exactly one of the two flags must be set: the lock rides on a note or on a
                    // lock trig, never on both or on neither.
                    EXPECT_NE (step.trig, step.lockTrig);
                }
                else
                {
                    EXPECT_FALSE (step.lockTrig);
                }
            }
        }
    }

    TEST (SinTonoPresets, theFirstMemberIsTheReferenceMember)
    {
        const Preset& p = program (kSinTonoFirst);
        EXPECT_EQ (p.name, "POZO");
        EXPECT_EQ (trigSteps (p, 0), (std::vector<int> { 1, 4, 7, 9, 12, 15 }));
        EXPECT_EQ (trigNotes (p, 0), (std::vector<int> { 33, 31, 30, 28, 31, 30 }));
        EXPECT_TRUE (isOn (p, 3));
        EXPECT_EQ (trigSteps (p, 3), (std::vector<int> { 6, 14 }));
        EXPECT_EQ (trigNotes (p, 3), std::vector<int> (2, 59));
        EXPECT_EQ (value (p, 409), 5.0f);
    }

    TEST (SinTonoPresets, theBassModelFollowsThePositionOnly)
    {
        // Indexed by i % 3, so the eight members expect 0, 1, 4, 0, 1, 4, 0, 1.
        const float models[] = { 0.0f, 1.0f, 4.0f };
        for (int i = 0; i < 8; ++i)
        {
            const Preset& p = program (kSinTonoFirst + i);
            SCOPED_TRACE (p.name);
            EXPECT_EQ (value (p, 0, 7), models[i % 3]);
            for (int s : trigSteps (p, 0))
            {
                const Step& step = stepOf (p, 0, s);
                // A bass trig may go without a lock, but one that has a lock holds just one, on
                // parameter 17, from 150 up to but not including 900.
                ASSERT_LE (step.lockCount, 1);
                if (step.lockCount == 1)
                {
                    EXPECT_EQ (step.locks[0].param, 17);
                    EXPECT_GE (step.locks[0].value, 150.0f);
                    EXPECT_LT (step.locks[0].value, 900.0f);
                }
            }
            const bool lfo = hasCord (p, { 0, 4, 0, 1, 0.35f, false });
            const float sync = value (p, 0, 44);
            // The cord and the sync value go together: with the cord, sync is 3 or 4; without it,
            // exactly 0.
            EXPECT_TRUE (lfo ? (sync == 3.0f || sync == 4.0f) : sync == 0.0f);
            const auto off = offLines (p);
            EXPECT_TRUE (off == (std::vector<int> { 3, 4, 5, 6, 7 }) || off == (std::vector<int> { 4, 5, 6, 7 }));
        }
    }
}

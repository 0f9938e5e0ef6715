/*
 * Compares the hand-set presets with tables of expected data: trigs, notes, lengths, switched-off
 * lines and cords first, then speeds, locks, retrigs, conditions, slides and single values. Much
 * of the file is plain data with loops over it, so a changed preset often needs a changed row and
 * no new code. Steps and values are reached through the probe helpers, while two local lookups
 * find a lock by its parameter or a cable lock by its cord. Parameters are numbered within a line,
 * 50 to a line, and the globals start at row 400.
 */
#include "PresetProbe.h"

#include "model/ParamTable.h"

#include <gtest/gtest.h>

namespace vorn::tembra::testing
{
    namespace
    {
        struct LineFacts
        {
            int line;
            std::vector<int> trigs;
            std::vector<int> notes;
            // Steps before the line starts again. Lines of one preset may differ: program 11 has
            // lines of 16, 7 and 11 steps.
            int length;
        };

        // The expectation for one preset. Each of the eight lines is named once, either by a row
        // in lines or by its number in off, so a new row must keep to that for no line to go
        // unchecked. Order counts in off and cords, as both are compared as whole vectors.
        struct HandSet
        {
            int program;
            std::vector<LineFacts> lines;
            std::vector<int> off;
            // The place in this list is the cord's index, which cable locks use to name a cord;
            // swapping two cords in a preset would send its locks to the wrong one.
            std::vector<CordEnds> cords;
        };

        // Source numbers, the second field of a cord row.
        constexpr int kick = 3, lfo = 4, gate = 5, colgar = 2, timbre = 0;
        // Destination numbers, the fourth field of a cord row. They are numbered apart from the
        // line parameters: the cutoff is 5 as a destination but 17 as a parameter to lock.
        constexpr int pitch = 0, color = 1, audioIn = 4, cutoff = 5, strike = 9, linePan = 15;

        // Trigs, notes and lengths of every line with a row, the lines switched off and the cords
        // by index, of every hand-set preset.
        const std::vector<HandSet> kHandSet = {
            { 1,
              { { 0, { 0, 4, 8, 12 }, { 33, 33, 33, 33 }, 16 },
                { 1, { 2, 6, 9, 14 }, { 62, 69, 62, 74 }, 16 },
                { 2, { 2, 6, 10, 14, 15 }, { 96, 96, 96, 96, 96 }, 16 },
                { 3, { 0, 3, 8, 11, 13 }, { 33, 33, 36, 33, 31 }, 16 },
                { 4, { 6, 14, 20 }, { 57, 57, 57 }, 24 },
                { 5, { 0 }, { 45 }, 64 } },
              { 6, 7 },
              { { 0, kick, 0, pitch, 1.0f, false }, { 5, lfo, 5, color, 0.35f, false } } },
            { 11,
              { { 0, { 0, 6, 10 }, { 33, 33, 33 }, 16 },
                { 1, { 2, 5, 9, 12, 15 }, { 60, 67, 60, 72, 63 }, 16 },
                { 2, { 0, 3, 5 }, { 74, 74, 74 }, 7 },
                { 3, { 1, 5, 7 }, { 81, 81, 81 }, 11 },
                { 4,
                  { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 },
                  std::vector<int> (16, 96),
                  16 } },
              { 5, 6, 7 },
              { { 0, kick, 0, pitch, 1.0f, false } } },
            { 12,
              { { 0, { 0, 4, 8, 12 }, { 31, 31, 31, 31 }, 16 },
                { 1, { 0, 2, 4, 6, 8, 10, 12, 14 }, std::vector<int> (8, 69), 16 },
                { 2, { 2, 6, 10, 14 }, { 96, 96, 96, 96 }, 16 },
                { 3, { 3, 6, 11, 14 }, { 33, 33, 33, 33 }, 16 } },
              { 4, 5, 6, 7 },
              { { 0, kick, 0, pitch, 1.0f, false } } },
            { 21,
              { { 0, { 0, 4, 8, 12 }, { 33, 33, 33, 33 }, 16 },
                { 1, { 0, 3, 6, 10, 13 }, { 57, 57, 60, 57, 55 }, 16 },
                { 2, {}, {}, 16 },
                { 3, { 0, 8 }, { 33, 33 }, 16 },
                { 4, { 2, 6, 10, 14 }, { 96, 96, 96, 96 }, 16 } },
              { 5, 6, 7 },
              { { 0, kick, 0, pitch, 1.0f, false },
                { 2, lfo, 2, cutoff, 0.4f, false },
                { 2, timbre, 1, cutoff, 0.0f, false },
                { 0, gate, 1, strike, 0.0f, false } } },
            { 30,
              { { 0, { 0, 3, 6, 8, 11, 14 }, { 31, 31, 34, 31, 29, 31 }, 16 },
                { 1, { 0, 4, 8, 12 }, { 31, 31, 31, 31 }, 16 },
                { 2, { 2, 6, 10, 14 }, { 96, 96, 96, 96 }, 16 } },
              { 3, 4, 5, 6, 7 },
              { { 1, kick, 1, pitch, 1.0f, false } } },
            { 31,
              { { 0, { 0, 8, 12 }, { 28, 28, 28 }, 16 },
                { 1, { 0, 8 }, { 28, 28 }, 16 },
                { 2, { 4, 12, 15 }, { 55, 55, 55 }, 16 } },
              { 3, 4, 5, 6, 7 },
              { { 0, lfo, 0, color, 0.4f, false }, { 1, kick, 1, pitch, 1.0f, false } } },
            { 40,
              { { 0, { 0, 5, 10 }, { 60, 67, 63 }, 13 },
                { 1, { 0, 7, 11 }, { 48, 55, 51 }, 15 },
                { 2, { 0, 3, 6 }, { 72, 72, 72 }, 7 },
                { 3, { 2, 9 }, { 43, 43 }, 11 } },
              { 4, 5, 6, 7 },
              {} },
            { 41,
              { { 0, { 0 }, { 40 }, 32 }, { 1, { 2, 10 }, { 64, 64 }, 15 }, { 2, { 0 }, { 79 }, 10 } },
              { 3, 4, 5, 6, 7 },
              { { 0, lfo, 0, color, 0.35f, false }, { 0, kick, 2, cutoff, 0.5f, false } } },
            { 50,
              { { 0, { 0, 2, 4, 6, 8, 10, 12, 14 }, std::vector<int> (8, 60), 16 },
                { 1, { 0, 6, 10 }, { 33, 33, 33 }, 16 },
                { 2, { 3, 11 }, { 66, 66 }, 16 } },
              { 3, 4, 5, 6, 7 },
              { { 0, lfo, 0, cutoff, 0.4f, false }, { 1, kick, 1, pitch, 1.0f, false } } },
            { 59,
              { { 0, { 0, 7, 12, 20 }, { 64, 71, 67, 74 }, 24 },
                { 1, { 4, 14 }, { 52, 59 }, 19 },
                { 2, { 0, 8 }, { 40, 43 }, 16 },
                { 3, { 0 }, { 52 }, 32 } },
              { 4, 5, 6, 7 },
              { { 3, lfo, 3, color, 0.35f, false } } },
            { 87,
              { { 0, { 0, 3, 6, 9, 12 }, std::vector<int> (5, 48), 16 },
                { 1, { 2, 7, 11 }, { 55, 62, 58 }, 16 },
                { 2, { 0 }, { 43 }, 16 } },
              { 3, 4, 5, 6, 7 },
              { { 0, colgar, 1, audioIn, 0.0f, false },
                { 2, lfo, 2, color, 0.35f, false },
                { 2, lfo, 0, cutoff, 0.3f, false } } },
            { 117,
              { { 0, { 0, 2, 4, 6, 8, 10, 12, 14 }, std::vector<int> (8, 57), 16 } },
              { 1, 2, 3, 4, 5, 6, 7 },
              {} },
            { 118,
              { { 0, { 0, 4, 8, 12 }, std::vector<int> (4, 57), 16 } },
              { 1, 2, 3, 4, 5, 6, 7 },
              { { 0, lfo, 0, cutoff, 0.0f, false } } },
            { 119, { { 0, { 0, 4, 8, 12 }, { 60, 60, 60, 67 }, 16 } }, { 1, 2, 3, 4, 5, 6, 7 }, {} },
            { 120, { { 0, { 0, 8 }, { 64, 64 }, 16 } }, { 1, 2, 3, 4, 5, 6, 7 }, {} },
            { 121,
              { { 0, { 0, 4, 8, 12 }, std::vector<int> (4, 57), 16 },
                { 1, { 2, 6, 10, 14 }, std::vector<int> (4, 64), 16 } },
              { 2, 3, 4, 5, 6, 7 },
              { { 0, gate, 1, strike, 0.8f, false },
                { 1, kick, 0, cutoff, 0.5f, false },
                { 0, lfo, 1, linePan, 0.7f, false } } },
            { 122,
              { { 0, { 0, 3, 6, 8, 11, 14 }, { 33, 40, 36, 45, 33, 43 }, 16 } },
              { 1, 2, 3, 4, 5, 6, 7 },
              {} },
        };

        // A value locked on a single step. k is the parameter's number within the line, 0 to 49,
        // not its row in the flat value array.
        struct StepLock
        {
            int line, step, k;
            float value;
        };

        // The amount one cord has on one step. In the rows below, the lock sits on the line the
        // cord leads to. Some cords rest at 0 and get an amount from such locks: program 118's
        // cord 0 has 0.0 and is given 0.8 on steps 4 and 12.
        struct StepCableLock
        {
            int line, step, cord;
            float amount;
        };

        // Searches just the first lockCount entries, since the ones after them are not in use. The
        // first match is the answer, because Build replaces a lock on the same parameter instead
        // of adding a second.
        float lockValue (const Preset& p, int line, int s, int k)
        {
            const Step& step = stepOf (p, line, s);
            for (int i = 0; i < step.lockCount; ++i)
                if (step.locks[(size_t) i].param == k)
                    return step.locks[(size_t) i].value;
            // Stands for no lock. None of the expected values equals it, so a missing lock fails
            // the comparison, which a result of 0 might not do where 0 is expected.
            return -12345.0f;
        }

        float cableLockAmount (const Preset& p, int line, int s, int cord)
        {
            const Step& step = stepOf (p, line, s);
            for (int i = 0; i < step.cableLockCount; ++i)
                if (step.cableLocks[(size_t) i].cord == cord)
                    return step.cableLocks[(size_t) i].amount;
            return -12345.0f;
        }

        // The number of locks (or, with cable true, cable locks) over every step of the preset.
        int countLocks (const Preset& p, bool cable = false)
        {
            int count = 0;
            // Goes through the 64 steps of each line and not just its length, so a lock left past
            // the end of a short line is counted too.
            for (int line = 0; line < 8; ++line)
                for (int s = 0; s < 64; ++s)
                    count += cable ? stepOf (p, line, s).cableLockCount : stepOf (p, line, s).lockCount;
            return count;
        }
    }

    TEST (HandSetPresets, initIsAFreshBuild)
    {
        const Preset& init = program (0);
        for (int i = 0; i < 440; ++i)
            EXPECT_EQ (init.values[(size_t) i], getParamSpec (i).defaultValue) << "row " << i;
        EXPECT_TRUE (init.pattern == Pattern());
        EXPECT_EQ (init.cords.count, 0);
    }

    TEST (HandSetPresets, linesStepsNotesAndCordsAreAsWrittenOut)
    {
        for (const auto& preset : kHandSet)
        {
            const Preset& p = program (preset.program);
            SCOPED_TRACE (p.name);
            for (const auto& line : preset.lines)
            {
                // A trig past the line's length would show up here as well, because trigSteps
                // looks beyond the length.
                EXPECT_EQ (trigSteps (p, line.line), line.trigs) << "line " << line.line;
                EXPECT_EQ (trigNotes (p, line.line), line.notes) << "line " << line.line;
                EXPECT_EQ (lineLength (p, line.line), line.length) << "line " << line.line;
                EXPECT_TRUE (isOn (p, line.line)) << "line " << line.line;
                // The listed lines have no lock-only steps. Without this check one would go
                // unseen, as the trig list leaves such steps out.
                EXPECT_TRUE (lockTrigSteps (p, line.line).empty()) << "line " << line.line;
            }
            EXPECT_EQ (offLines (p), preset.off);
            EXPECT_EQ (cordList (p), preset.cords);
        }
    }

    TEST (HandSetPresets, accentsLengthsAndSpeedsAreAsWrittenOut)
    {
        EXPECT_EQ (stepOf (program (1), 2, 15).velocity, 0.5f) << "MADRUGADA's hat ends on a soft 'o'";
        EXPECT_EQ (stepOf (program (1), 2, 14).velocity, 0.8f);
        // A note as long as its line, 64 of 64 steps. The lengths of 32 and 16 below match their
        // lines in the same way.
        EXPECT_EQ (stepOf (program (1), 5, 0).length, 64.0f);
        EXPECT_EQ (stepOf (program (11), 4, 1).velocity, 0.5f);
        EXPECT_EQ (stepOf (program (41), 0, 0).length, 32.0f);
        EXPECT_EQ (stepOf (program (59), 3, 0).length, 32.0f);
        EXPECT_EQ (stepOf (program (87), 2, 0).length, 16.0f);
        EXPECT_EQ (program (59).pattern.lines[2].speed, 2);
        for (const auto& preset : kHandSet)
        {
            for (int line = 0; line < 8; ++line)
            {
                const int expected = preset.program == 59 && line == 2 ? 2 : 4;
                EXPECT_EQ (program (preset.program).pattern.lines[(size_t) line].speed, expected)
                    << program (preset.program).name << " line " << line;
            }
        }
    }

    TEST (HandSetPresets, locksAndCableLocksAreAsWrittenOut)
    {
        // Empty lists still test something: program 11 has two of them, so the counts below must
        // find no lock of either kind in it.
        struct Case
        {
            int program;
            std::vector<StepLock> locks;
            std::vector<StepCableLock> cableLocks;
        };
        constexpr int cut = 17, res = 18;
        const std::vector<Case> cases = {
            { 1, { { 4, 6, cut, 900 }, { 4, 14, cut, 380 }, { 4, 20, cut, 1400 } }, {} },
            { 11, {}, {} },
            { 12,
              { { 1, 0, cut, 600 },
                { 1, 2, cut, 1800 },
                { 1, 4, cut, 900 },
                { 1, 6, cut, 3200 },
                { 1, 8, cut, 700 },
                { 1, 10, cut, 2400 },
                { 1, 12, cut, 1100 },
                { 1, 14, cut, 4200 } },
              {} },
            { 21, {}, { { 1, 3, 2, 0.6f }, { 1, 6, 3, 1.0f }, { 1, 10, 2, -0.5f } } },
            { 30, { { 0, 6, cut, 420 }, { 0, 14, cut, 650 } }, {} },
            { 87, { { 0, 6, res, 0.8f } }, { { 0, 6, 2, -0.6f }, { 1, 2, 0, 0.8f }, { 1, 11, 0, 0.8f } } },
            { 117,
              { { 0, 0, cut, 300 },
                { 0, 2, cut, 500 },
                { 0, 4, cut, 800 },
                { 0, 6, cut, 1300 },
                { 0, 8, cut, 2000 },
                { 0, 10, cut, 1300 },
                { 0, 12, cut, 800 },
                { 0, 14, cut, 500 } },
              {} },
            { 118, {}, { { 0, 4, 0, 0.8f }, { 0, 12, 0, 0.8f } } },
            { 122, { { 0, 8, cut, 900 } }, {} },
        };
        for (const auto& c : cases)
        {
            const Preset& p = program (c.program);
            SCOPED_TRACE (p.name);
            for (const auto& l : c.locks)
                EXPECT_EQ (lockValue (p, l.line, l.step, l.k), l.value)
                    << "line " << l.line << " step " << l.step;
            for (const auto& l : c.cableLocks)
                EXPECT_EQ (cableLockAmount (p, l.line, l.step, l.cord), l.amount)
                    << "line " << l.line << " step " << l.step;
            EXPECT_EQ (countLocks (p), (int) c.locks.size());
            EXPECT_EQ (countLocks (p, true), (int) c.cableLocks.size());
        }
    }

    TEST (HandSetPresets, retrigsConditionsProbabilitiesAndSlidesAreAsWrittenOut)
    {
        const Preset& ocupada = program (11);
        // The last step of each group of four gets a retrig of three. Step 2 stands for the steps
        // in between, with a count of 0.
        for (int s : { 3, 7, 11, 15 })
        {
            EXPECT_EQ (stepOf (ocupada, 4, s).retrigCount, 3);
            EXPECT_EQ (stepOf (ocupada, 4, s).retrigRate, 3);
            EXPECT_EQ (stepOf (ocupada, 4, s).retrigSlope, -0.6f);
        }
        EXPECT_EQ (stepOf (ocupada, 4, 15).condition, 1);
        EXPECT_EQ (stepOf (ocupada, 4, 11).condition, 0);
        EXPECT_EQ (stepOf (ocupada, 4, 2).retrigCount, 0);

        const Step& marcar = stepOf (program (12), 1, 14);
        EXPECT_EQ (marcar.retrigCount, 4);
        EXPECT_EQ (marcar.retrigRate, 3);
        EXPECT_EQ (marcar.retrigSlope, 0.0f);

        EXPECT_EQ (stepOf (program (41), 1, 10).condition, 2);
        // s % 4 == 2 picks steps 2, 6, 10 and 14, which are trigs of this line. The other steps
        // must have 1.0, the silent ones included.
        for (int s = 0; s < 16; ++s)
            EXPECT_EQ (stepOf (program (50), 0, s).probability, (s % 4 == 2) ? 0.6f : 1.0f) << "step " << s;
        EXPECT_EQ (stepOf (program (50), 2, 11).condition, 20);
        EXPECT_EQ (stepOf (program (59), 0, 7).condition, 1);

        EXPECT_TRUE (stepOf (program (30), 0, 8).slide);
        EXPECT_FALSE (stepOf (program (30), 0, 6).slide);

        const Preset& conditions = program (119);
        EXPECT_EQ (stepOf (conditions, 0, 0).condition, 0);
        EXPECT_EQ (stepOf (conditions, 0, 4).condition, 1);
        EXPECT_EQ (stepOf (conditions, 0, 8).condition, 4);
        EXPECT_EQ (stepOf (conditions, 0, 12).condition, 20);

        // Two retrigs that differ in count, rate and slope: four at rate 3 with no slope on step
        // 0, and eight at rate 4 with a slope of -0.8 on step 8.
        const Preset& retrig = program (120);
        EXPECT_EQ (stepOf (retrig, 0, 0).retrigCount, 4);
        EXPECT_EQ (stepOf (retrig, 0, 0).retrigRate, 3);
        EXPECT_EQ (stepOf (retrig, 0, 0).retrigSlope, 0.0f);
        EXPECT_EQ (stepOf (retrig, 0, 8).retrigCount, 8);
        EXPECT_EQ (stepOf (retrig, 0, 8).retrigRate, 4);
        EXPECT_EQ (stepOf (retrig, 0, 8).retrigSlope, -0.8f);

        const Preset& slide = program (122);
        // The trigs are 0, 3, 6, 8, 11 and 14, so each slide sits on a trig and three trigs stay
        // plain. The loop also shows that no step without a trig slides.
        for (int s = 0; s < 16; ++s)
            EXPECT_EQ (stepOf (slide, 0, s).slide, s == 3 || s == 8 || s == 14) << "step " << s;
    }

    // A value that a voice template also sets holds here only if the preset writes it after
    // applying the template; in the other order the template would overwrite it.
    TEST (HandSetPresets, valuesWrittenOverTheTemplatesAreKept)
    {
        struct Case
        {
            int program, index;
            float value;
        };
        const Case cases[] = {
            // MADRUGADA
            { 1, 405, 5 },
            { 1, 409, 5 },
            { 1, 411, 5 },
            // LÍNEA OCUPADA
            { 11, 2 * 50 + 2, -0.4f },
            { 11, 3 * 50 + 2, 0.4f },
            { 11, 3 * 50 + 26, 90 },
            { 11, 1 * 50 + 11, 0 },
            { 11, 2 * 50 + 11, 0.6f },
            { 11, 3 * 50 + 11, 1 },
            { 11, 409, 1 },
            { 11, 411, 1 },
            // NÚMERO EQUIVOCADO: the silent noise line
            { 21, 2 * 50 + 1, 0 },
            { 21, 2 * 50 + 7, 5 },
            // CUEVA
            { 31, 7, 1 },
            { 31, 10, 0.45f },
            { 31, 13, 0.7f },
            { 31, 17, 300 },
            { 31, 42, 1 },
            { 31, 44, 3 },
            { 31, 2 * 50 + 11, 0.1f },
            { 31, 409, 5 },
            { 31, 411, 6 },
            // LARGA DISTANCIA
            { 40, 3 * 50 + 10, 0.8f },
            { 40, 2 * 50 + 11, 0.8f },
            { 40, 405, 7 },
            { 40, 406, 0.6f },
            { 40, 409, 0 },
            { 40, 411, 6.5f },
            // CABLE SUBMARINO
            { 41, 8, -12 },
            { 41, 2 * 50 + 26, 600 },
            { 41, 2 * 50 + 11, 0.95f },
            { 41, 409, 4 },
            { 41, 410, 0.9f },
            { 41, 411, 8 },
            // TRES DE LA MAÑANA
            { 59, 1 * 50 + 2, 0.35f },
            { 59, 1 * 50 + 11, 0.85f },
            { 59, 3 * 50 + 8, -12 },
            { 59, 405, 7 },
            { 59, 406, 0.55f },
            { 59, 409, 0 },
            { 59, 410, 0.85f },
            { 59, 411, 7.5f },
            // CRUCE DE LÍNEAS
            { 87, 11, 0.3f },
            { 87, 405, 4 },
            { 87, 406, 0.55f },
            // LECCIÓN 2
            { 118, 42, 3 },
            { 118, 43, 9 },
            // LECCIÓN 3, 4, 5
            { 119, 11, 0.5f },
            { 120, 11, 0.7f },
            { 121, 1 * 50 + 11, 0.5f },
        };
        for (const auto& c : cases)
            EXPECT_EQ (value (program (c.program), c.index), c.value)
                << program (c.program).name << " value " << c.index;
    }

    TEST (HandSetPresets, elOperadorEndsWithItsOwnCruceSettings)
    {
        // Program 97 opens its bank and bears the bank's name. It has no row in the tables above;
        // this test looks at its last six globals, rows 434 to 439, which end the array of 440.
        const Preset& head = program (97);
        EXPECT_EQ (head.name, "EL OPERADOR");
        EXPECT_EQ (value (head, 434), 1.0f);
        EXPECT_EQ (value (head, 435), 0.5f);
        EXPECT_EQ (value (head, 436), 3.0f);
        EXPECT_EQ (value (head, 437), 0.25f);
        EXPECT_EQ (value (head, 438), 0.12f);
        EXPECT_EQ (value (head, 439), 0.35f);
    }
}

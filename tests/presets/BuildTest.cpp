#include "PresetProbe.h"

#include "model/ParamTable.h"
#include "presets/Build.h"
#include "presets/RecipeTools.h"
#include "presets/VoiceTemplates.h"

#include <gtest/gtest.h>

namespace vorn::tembra::testing
{
    using factory::Build;

    TEST (Build, startsFromTheDefaultsWithNoCords)
    {
        // The bytes C3 89 are one UTF-8 character, so the name must be decoded as UTF-8; a null
        // bank must come out as an empty string.
        const Build b ("CAF\xc3\x89", nullptr);
        EXPECT_EQ (b.name, juce::String (juce::CharPointer_UTF8 ("CAF\xc3\x89")));
        EXPECT_TRUE (b.bank.isEmpty());
        for (int i = 0; i < 440; ++i)
            EXPECT_EQ (b.values[(size_t) i], getParamSpec (i).defaultValue) << "row " << i;
        EXPECT_TRUE (b.pattern == Pattern());
        EXPECT_EQ (b.cords.count, 0);
        // Slot 31 is the last of the 32 cord slots. An unused slot holds these defaults rather
        // than zeros, so count tells which slots are in use, not their contents.
        const Cord& slot = b.cords.cords[31];
        EXPECT_EQ (slot.fromSource, 4);
        EXPECT_EQ (slot.toDest, 5);
        EXPECT_EQ (slot.amount, 0.5f);
    }

    TEST (Build, aStepStringSetsOnlyItsMarkedStepsAndTheLineLength)
    {
        Build b ("T", "T");
        // Both steps are set before the text is written. Step 20 lies past the 16 characters and
        // step 3 falls on a '.', so both must survive: the expected trigs are the text's 2, 6, 9
        // and 14 plus the old 20.
        b.step (0, 20).trig = true;
        b.step (0, 3).micro = 0.25f;
        b.steps (0, "..x...x..x....x.", 62);

        EXPECT_EQ (trigSteps (b, 0), (std::vector<int> { 2, 6, 9, 14, 20 }));
        EXPECT_EQ (lineLength (b, 0), 16);
        EXPECT_EQ (stepOf (b, 0, 2).note, 62);
        EXPECT_EQ (stepOf (b, 0, 2).velocity, 0.8f);
        EXPECT_EQ (stepOf (b, 0, 3).micro, 0.25f) << "a '.' leaves its step alone";
        EXPECT_EQ (stepOf (b, 0, 3).note, Step().note);

        b.steps (0, "x.......................", 40);
        EXPECT_EQ (lineLength (b, 0), 24) << "a 24-character text makes a 24-step line";
        EXPECT_EQ (b.line (0).speed, 4);
    }

    TEST (Build, stepCharactersChooseTrigLockTrigAndVelocity)
    {
        struct Case
        {
            char mark;
            bool trig, lockTrig;
            float velocity;
        };
        const Case cases[] = {
            { 'x', true, false, 0.8f },
            { 'o', true, false, 0.5f },
            { '!', true, false, 1.0f },
            { 'l', false, true, 0.8f },
        };
        for (const auto& c : cases)
        {
            Build b ("T", "T");
            // Start with the lock-only flag set and an unusual velocity, so a trig mark has to
            // clear the flag and each mark has to replace the velocity.
            b.step (1, 0).lockTrig = true;
            b.step (1, 0).velocity = 0.1f;
            b.steps (1, std::string (1, c.mark), 70);
            const Step& s = stepOf (b, 1, 0);
            EXPECT_EQ (s.trig, c.trig) << c.mark;
            EXPECT_EQ (s.lockTrig, c.lockTrig) << c.mark;
            EXPECT_EQ (s.velocity, c.velocity) << c.mark;
            EXPECT_EQ (s.note, 70) << c.mark;
            EXPECT_EQ (lineLength (b, 1), 1) << c.mark;
        }
    }

    TEST (Build, aStepStringUsesAtMostSixtyFourCharacters)
    {
        Build b ("T", "T");
        b.steps (2, std::string (70, 'x'), 50);
        EXPECT_EQ (lineLength (b, 2), 64);
        EXPECT_EQ (trigSteps (b, 2).size(), 64u);
    }

    TEST (Build, anEmptyStepStringLeavesAOneStepLine)
    {
        // A line always plays at least one step; an empty text must not make a zero-length line.
        Build b ("T", "T");
        b.steps (3, "", 50);
        EXPECT_EQ (lineLength (b, 3), 1);
        EXPECT_TRUE (trigSteps (b, 3).empty());
    }

    TEST (Build, noteListsFollowTheTrigsAndSkipLockTrigs)
    {
        Build b ("T", "T");
        b.steps (0, "xlx.x...", 30);
        // Trigs sit on steps 0, 2 and 4. Two notes reach steps 0 and 2, and step 4 keeps the 30
        // from the step text.
        b.notes (0, { 1, 2 });
        EXPECT_EQ (trigNotes (b, 0), (std::vector<int> { 1, 2, 30 }))
            << "a short list leaves later trigs alone";
        EXPECT_EQ (stepOf (b, 0, 1).note, 30) << "the lock-only step keeps its note";

        b.notes (0, { 5, 6, 7, 8, 9 });
        EXPECT_EQ (trigNotes (b, 0), (std::vector<int> { 5, 6, 7 }));

        // The whole line counts, not only its length.
        b.step (0, 40).trig = true;
        // The fourth note goes to the fourth trig, step 40, although the line is eight steps long.
        b.notes (0, { 1, 1, 1, 99 });
        EXPECT_EQ (stepOf (b, 0, 40).note, 99);
    }

    TEST (Build, locksReplaceTheirParameterAndStopAtTwelve)
    {
        Build b ("T", "T");
        // Parameters 1 to 12 fill slots 0 to 11 and the 13th is dropped. Parameter 3 can still be
        // rewritten afterwards, in its old slot 2, because a match needs no free slot.
        for (int k = 1; k <= 13; ++k)
            b.lock (0, 5, k, (float) k);
        b.lock (0, 5, 3, 0.25f);
        const Step& s = stepOf (b, 0, 5);
        ASSERT_EQ (s.lockCount, 12);
        EXPECT_EQ (s.locks[2].param, 3);
        EXPECT_EQ (s.locks[2].value, 0.25f);
        EXPECT_EQ (s.locks[11].param, 12);
        for (int i = 0; i < s.lockCount; ++i)
            EXPECT_NE (s.locks[(size_t) i].param, 13);
    }

    TEST (Build, cableLocksReplaceTheirCordAndStopAtFour)
    {
        Build b ("T", "T");
        for (int c = 0; c < 5; ++c)
            b.cableLock (1, 0, c, 0.1f * (float) c);
        b.cableLock (1, 0, 1, -0.5f);
        // -1 is what cord returns when it refuses a cord, so passing that result straight on must
        // do nothing.
        b.cableLock (1, 1, -1, 0.5f);
        const Step& s = stepOf (b, 1, 0);
        ASSERT_EQ (s.cableLockCount, 4);
        EXPECT_EQ (s.cableLocks[1].cord, 1);
        EXPECT_EQ (s.cableLocks[1].amount, -0.5f);
        EXPECT_EQ (s.cableLocks[3].cord, 3);
        EXPECT_EQ (stepOf (b, 1, 1).cableLockCount, 0) << "a cord that was never added gets no cable lock";
    }

    TEST (Build, anEqualCordKeepsItsIndexAndAmount)
    {
        Build b ("T", "T");
        EXPECT_EQ (b.cord (0, 5, 1, 9, 0.8f), 0);
        EXPECT_EQ (b.cord (1, 12, 1, 5, 0.45f), 1);
        // Equality looks at the two lines, the source and the destination, not at the amount: this
        // call finds cord 0 and leaves its 0.8 in place. Indices must stay stable because cable
        // locks refer to cords by index.
        EXPECT_EQ (b.cord (0, 5, 1, 9, -0.3f), 0);
        EXPECT_EQ (b.cords.count, 2);
        EXPECT_EQ (b.cords.cords[0].amount, 0.8f);
        EXPECT_FALSE (b.cords.cords[0].anchored);
    }

    TEST (Build, theThirtyThirdDistinctCordIsRefused)
    {
        Build b ("T", "T");
        // i % 8 and i / 8 give 32 different pairs, so each call adds a cord. Index 19 is the pair
        // 3 and 2, which is why the last lookup asks for those and expects 19.
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ (b.cord (i % 8, i / 8, 0, 0, 0.1f), i);
        const auto before = cordList (b);
        EXPECT_EQ (b.cord (7, 13, 7, 19, 1.0f), -1);
        EXPECT_EQ (b.cords.count, 32);
        EXPECT_EQ (cordList (b), before);
        EXPECT_EQ (b.cord (3, 2, 0, 0, 0.9f), 19) << "an equal cord is still found when the list is full";
    }

    TEST (Build, offSwitchesOnlyTheLineOff)
    {
        Build b ("T", "T");
        b.off (6);
        EXPECT_EQ (offLines (b), (std::vector<int> { 6 }));
        EXPECT_EQ (value (b, 6, 1), getParamSpec (301).defaultValue);
    }

    TEST (Build, setWritesPerLineAndGlobalValues)
    {
        Build b ("T", "T");
        b.set (3, kBocCutoff, 555.0f);
        b.set (kSpaceDecay, 7.5f);
        EXPECT_EQ (b.values[3 * 50 + 17], 555.0f);
        EXPECT_EQ (b.values[411], 7.5f);
        EXPECT_EQ (b.get (3, kBocCutoff), 555.0f);
    }

    TEST (RecipeTools, euclidSpreadsHitsAndRotates)
    {
        // Hit i falls on i * steps / hits rounded up: for three hits in 16, 0, 5.33 and 10.67
        // become steps 0, 6 and 11. Rotation then moves the hits later.
        EXPECT_EQ (factory::euclid (3, 16, 0), "x.....x....x....");
        EXPECT_EQ (factory::euclid (5, 16, 0), "x...x..x..x..x..");
        EXPECT_EQ (factory::euclid (4, 16, 1), ".x...x...x...x..");
        EXPECT_EQ (factory::euclid (5, 12, 0), "x..x.x..x.x.");
        EXPECT_EQ (factory::euclid (2, 19, 18).size(), 19u);
        // Unrotated, the hits are on 0 and 3; moved by 4 they land on 4 and on 7, which wraps to
        // 2.
        EXPECT_EQ (factory::euclid (2, 5, 4), "..x.x") << "rotation wraps around the line";
    }

    TEST (RecipeTools, degreeClimbsOctavesPastTheSeventhNote)
    {
        EXPECT_EQ (factory::degree (0, 0), 0);
        EXPECT_EQ (factory::degree (0, 2), 3);
        EXPECT_EQ (factory::degree (1, 1), 1);
        EXPECT_EQ (factory::degree (2, 5), 9);
        EXPECT_EQ (factory::degree (0, 7), 12);
        // Degree 9 is seven notes plus two: an octave of 12 and the 3 semitones of scale 2's third
        // note make 15.
        EXPECT_EQ (factory::degree (2, 9), 15);
    }

    TEST (VoiceTemplates, onlyKickPadAndNoiseAddACordOnTheirOwnLine)
    {
        struct Case
        {
            const char* name;
            std::function<void (Build&, int)> apply;
            std::vector<CordEnds> cords;
        };
        const std::vector<Case> cases = {
            { "kick", factory::kickVoice, { { 3, 3, 3, 0, 1.0f, false } } },
            { "tone", [] (Build& b, int line)
              { factory::toneVoice (b, line, 0.4f); },
              {} },
            { "hat", factory::hatVoice, {} },
            { "bass", factory::bassVoice, {} },
            { "pluck", factory::pluckVoice, {} },
            { "bell", factory::bellVoice, {} },
            { "string", factory::stringVoice, {} },
            { "vocal pad", factory::vocalPad, { { 3, 4, 3, 1, 0.35f, false } } },
            { "noise", factory::noiseVoice, { { 3, 4, 3, 5, 0.4f, false } } },
        };
        for (const auto& c : cases)
        {
            Build b ("T", "T");
            c.apply (b, 3);
            EXPECT_EQ (cordList (b), c.cords) << c.name;
            for (int line = 0; line < 8; ++line)
            {
                if (line == 3)
                    continue;
                for (int k = 0; k < 50; ++k)
                    EXPECT_EQ (value (b, line, k), getParamSpec (line * 50 + k).defaultValue) << c.name;
            }
            for (int i = 400; i < 440; ++i)
                EXPECT_EQ (value (b, i), getParamSpec (i).defaultValue) << c.name;
        }
    }

    TEST (VoiceTemplates, writeTheirValueSetsOverWhatTheLineHeld)
    {
        Build b ("T", "T");
        // Set before the template to show which writes survive: the template replaces the values
        // in its own set and leaves this one. A recipe that wants to differ from a template must
        // therefore write after it.
        b.set (2, kTimSub, 0.9f);
        factory::toneVoice (b, 2, 0.33f);
        EXPECT_EQ (value (b, 2, kTimShape), 0.33f);
        EXPECT_EQ (value (b, 2, kTimModel), 3.0f);
        EXPECT_EQ (value (b, 2, kBocCutoff), 2400.0f);
        EXPECT_EQ (value (b, 2, kTimSub), 0.9f) << "values outside the set keep what they had";

        factory::vocalPad (b, 5);
        EXPECT_EQ (value (b, 5, kLlaRelease), 3000.0f);
        EXPECT_EQ (value (b, 5, kEspWave), 5.0f);
        EXPECT_EQ (value (b, 5, kEspRate), 0.09f);

        factory::kickVoice (b, 0);
        EXPECT_EQ (value (b, 0, kBocOn), 0.0f);
        EXPECT_EQ (value (b, 0, kLlaDecay), 70.0f);
        EXPECT_EQ (value (b, 0, kTimLevel), 1.0f);
    }
}

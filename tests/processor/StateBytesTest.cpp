/*
 * Loads random and damaged states into one processor again and again and checks that what it saves
 * is still well-formed UTF-8 and XML. The same processor then loads a good state, which must give
 * the same result as in a fresh one.
 */
#include "StateRig.h"

#include "support/HostileBytes.h"

namespace vorn::test
{
    namespace
    {
        using StateBytes = StateTest;

        TEST_F (StateBytes, DamagedBytesInAHostStateNeverComeBackAsBrokenTextAndAGoodStateStillLoadsTheSame)
        {
            auto source = newProcessor();
            fillRichState (*source);
            const auto good = saveState (*source);
            const auto goodText = bytesOf (textOf (good));
            const auto rawText = withRawCharacters (goodText);
            // Makes sure the É is there as raw bytes, or the damage would never touch a multi-byte
            // character.
            ASSERT_NE (rawText.find ("PRUEBA \xc3\x89"), std::string::npos);

            auto target = newProcessor();
            // The fixed seed makes a failing round repeatable.
            juce::Random random (5);
            for (int round = 0; round < 120; ++round)
            {
                // Every fourth round is pure noise; the others damage real text, which can get
                // further into the loading.
                const auto bytes = round % 4 == 0 ? randomBytes (random, 400) : mangled (rawText, random);
                loadState (*target, blockOfBytes (bytes));

                const auto saved = textOf (saveState (*target));
                ASSERT_TRUE (holdsWellFormedUtf8 (saved)) << round;
                ASSERT_NE (juce::parseXML (saved), nullptr) << round;
            }

            // The instrument's own block, and the same text with its characters as UTF-8 bytes,
            // read as a fresh processor reads the block.
            auto reference = newProcessor();
            loadState (*reference, good);
            for (const auto& block : { good, blockOfBytes (rawText) })
            {
                loadState (*target, block);
                EXPECT_EQ (changedAreas (Snapshot::of (*reference), Snapshot::of (*target)), std::set<juce::String> {});
                // Both blocks must save as the same text, whichever way their characters were
                // written.
                EXPECT_EQ (bytesOf (textOf (saveState (*target))), goodText);
            }
        }
    }
}

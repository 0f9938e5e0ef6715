/*
 * Checks that a processor's saved host state loads into a second processor without loss, and that
 * the saved block keeps its layout. The usual path is to set up a source, save it to a memory
 * block, load that block into a fresh target and compare the two. Some tests instead parse the
 * block as XML, or load one written by hand. Patterns and cords are stored as text, so expected
 * values are often passed through the same text form before they are compared. The last test
 * covers the smaller tree from makeStateTree and its reader readHeldTree, which carry only part of
 * what a host save does.
 */
#include "ProcessorProbe.h"
#include "StateRig.h"

#include "model/PatternText.h"
#include "presets/FactoryPresets.h"
#include "processor/CordsText.h"

#include <algorithm>
#include <string>

namespace vorn::test
{
    namespace
    {
        // Writes a pattern as text and reads it back, which gives the pattern a load can be
        // expected to return. Whatever the text form itself drops or rounds is therefore in the
        // expected value too, and comparisons made through this function cannot reveal it.
        tembra::Pattern throughText (const tembra::Pattern& pattern)
        {
            return tembra::patternFromText (tembra::patternToText (pattern));
        }

        // Empty when the texts are equal, else both texts around the first character that differs.
        std::string firstDifference (const juce::String& textA, const juce::String& textB)
        {
            const auto a = textA.toStdString(), b = textB.toStdString();
            // The four-iterator form of mismatch stops at the end of the shorter text, so "abc"
            // against "abcd" gives 3.
            const auto at = (size_t) (std::mismatch (a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
            // Both lengths have to match: in the case above 3 is the end of a but not of b, and
            // the missing tail is still reported.
            if (at == a.size() && at == b.size())
                return {};
            // Clamped because the subtraction is unsigned and would wrap below 60. A difference at
            // 200 shows characters 140 to 259, one at 10 starts from 0. As from is never past at,
            // it stays within both texts and substr cannot throw.
            const auto from = at > 60 ? at - 60 : 0;
            return "at " + std::to_string (at) + ": ..." + a.substr (from, 120) + "... against ..." + b.substr (from, 120) + "...";
        }

        using HostStateRoundTrip = StateTest;

        TEST_F (HostStateRoundTrip, ARichStateReadsBackFieldByFieldAndSavesToTheSameBytes)
        {
            auto source = newProcessor();
            fillRichState (*source);
            const auto saved = saveState (*source);
            // Taken after the save, because saving itself copies the live pattern into its bank
            // slot.
            const auto before = Snapshot::of (*source);

            auto target = newProcessor();
            loadState (*target, saved);
            const auto after = Snapshot::of (*target);

            EXPECT_EQ (after.params, before.params);

            // Only the pattern and the cords go through text. The other fields that sameHeld
            // compares have to come back just as they were.
            auto expected = before.held;
            expected.pattern = throughText (before.held.pattern);
            expected.cords = tembra::cordsFromText (tembra::cordsToText (before.held.cords));
            EXPECT_TRUE (sameHeld (after.held, expected));
            // Literal values show that the source really was filled. Two untouched processors
            // would pass the before and after comparisons just as well.
            EXPECT_EQ (after.held.presetName, juce::String::fromUTF8 ("NOCHE DE PRUEBA É"));
            EXPECT_EQ (after.held.currentPattern, 9);
            EXPECT_EQ (after.held.selectedLine, 3);

            for (int slot = 0; slot < Processor::numSlots; ++slot)
            {
                // Slot 9 is the current one, so it has to equal the live pattern. Slots 0, 5 and
                // 127 come back as stored, and the rest have to be default patterns.
                const bool stored = slot == 0 || slot == 5 || slot == 127;
                const auto wanted = slot == 9 ? after.held.pattern
                                    : stored  ? throughText (before.bank[(size_t) slot])
                                              : tembra::Pattern();
                EXPECT_TRUE (after.bank[(size_t) slot] == wanted) << "slot " << slot;
            }

            EXPECT_TRUE (sameShores (after.shores, before.shores));
            EXPECT_EQ (after.ferryInbox, before.ferryInbox);
            EXPECT_EQ (after.channel, 5);
            EXPECT_FALSE (after.programChange);
            EXPECT_TRUE (after.thru);
            EXPECT_EQ (after.outChannel, 9);
            EXPECT_EQ (after.outsMask, 0b10100101);
            EXPECT_EQ (after.links, before.links);
            EXPECT_EQ (after.links.size(), 3u);
            EXPECT_FALSE (after.canUndo);
            EXPECT_FALSE (after.canRedo);

            // The engine plays the restored slot with no switch waiting.
            EXPECT_EQ (target->currentSlot(), 9);
            EXPECT_EQ (VornTembraProcessorProbe::engine (*target).requestedSlot.load(), -1);
            EXPECT_EQ (target->activeLine().load(), 3);

            const auto again = saveState (*target);
            // The text is compared first so that a failure shows the place where it differs; the
            // byte comparison after it also covers the header and the closing zero. Equal saves
            // mean that any rounding happens once and does not drift from save to save.
            EXPECT_EQ (firstDifference (textOf (again), textOf (saved)), "");
            EXPECT_TRUE (again == saved);
        }

        TEST_F (HostStateRoundTrip, TheBlockIsJucesWrapperOfOneLineOfXml)
        {
            auto p = newProcessor();
            const auto block = saveState (*p);
            // Nine bytes are the frame: four of magic, four of length and a closing zero. It is an
            // ASSERT because the reads below index into the block.
            ASSERT_GT (block.getSize(), 9u);

            const auto* bytes = static_cast<const char*> (block.getData());
            EXPECT_EQ (juce::String (bytes, 4), "VC2!");
            // The stored length leaves out the frame, so a block of 100 bytes has to say 91.
            EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
            EXPECT_EQ (bytes[block.getSize() - 1], 0);

            const auto text = textOf (block);
            EXPECT_TRUE (text.startsWith ("<?xml"));
            EXPECT_FALSE (text.containsAnyOf ("\r\n"));

            const auto tree = juce::ValueTree::fromXml (text);
            EXPECT_TRUE (tree.hasType ("VORN_TEMBRA"));
            // A literal, so this line has to change together with the version the processor
            // writes.
            EXPECT_EQ (tree["version"].toString(), "0.6.9");
            EXPECT_EQ (tree["presetName"].toString(), "INIT");
            // Properties read from XML are text, which is why numbers are compared as strings here
            // and below.
            EXPECT_EQ (tree["program"].toString(), "0");
            EXPECT_EQ (tree["factory"].toString(), "-1");

            // The children this state adds, in their order, after the parameter tree's own.
            juce::StringArray added;
            for (const auto& child : tree)
                if (! child.hasType ("PARAM") && ! child.hasType ("PAD"))
                    added.add (child.getType().toString());
            // Joined into one string so that a child missing, added or moved fails the test.
            EXPECT_EQ (added.joinIntoString (" "), "SEQUENCE CORDS MIDI_MAP MIDI_SETTINGS VAIVEN PATTERNS OUTS");

            const auto settings = tree.getChildWithName ("MIDI_SETTINGS");
            EXPECT_EQ (settings["channel"].toString(), "0");
            EXPECT_EQ (settings["programChange"].toString(), "1");
            EXPECT_EQ (settings["thru"].toString(), "0");
            EXPECT_EQ (settings["outChannel"].toString(), "1");
            EXPECT_EQ (tree.getChildWithName ("CORDS")["cords"].toString(), "");
            EXPECT_EQ (tree.getChildWithName ("PATTERNS").getNumChildren(), 0);
        }

        TEST_F (HostStateRoundTrip, ShoreValuesReadBackExactly)
        {
            // Values that need every digit of a float, at and next to the rows' ends.
            auto source = newProcessor();
            Shores shores;
            Processor::Shore shore;
            shore.name = juce::String::fromUTF8 ("ORILLA É");
            // Discrete rows get a whole number. Of the others, a third sit one float below the
            // maximum, a third one float above the minimum, and the rest 10 to 11 percent into the
            // range. Next to an end of 1 the value is about 0.99999994, which six digits would
            // turn into 1.
            for (int j = 0; j < Processor::numParams; ++j)
            {
                const auto& row = tembra::getParamSpec (j);
                const float inside = row.min + (row.max - row.min) * (0.1f + 0.0001f * (float) (j % 97));
                shore.values[(size_t) j] = row.isDiscrete() ? std::round (inside)
                                           : j % 3 == 0     ? std::nextafter (row.max, row.min)
                                           : j % 3 == 1     ? std::nextafter (row.min, row.max)
                                                            : inside;
            }
            // TEMPO and the VAIVÉN controls are not part of a shore: they come back as defaults.
            for (int j = tembra::kTempo; j <= tembra::kVaivenPadY; ++j)
                shore.values[(size_t) j] = tembra::getParamSpec (j).defaultValue;
            shores[4] = shore;
            source->putShores (shores);

            auto target = newProcessor();
            loadState (*target, saveState (*source));
            ASSERT_TRUE (target->shores[4].has_value());
            EXPECT_EQ (target->shores[4]->name, shore.name);
            for (int j = 0; j < Processor::numParams; ++j)
                EXPECT_EQ (target->shores[4]->values[(size_t) j], shore.values[(size_t) j]) << tembra::getParamSpec (j).id;
        }

        TEST_F (HostStateRoundTrip, AShoreWrittenWithSixDigitsStillReads)
        {
            const auto& lineLevel = tembra::getParamSpec (1);
            const auto& cutoff = tembra::getParamSpec (17);
            // A state with a single shore and two of its values, without parameters, pattern or
            // settings, which still has to load.
            const auto text = "<VORN_TEMBRA><VAIVEN><SHORE index=\"2\" name=\"OLD\" values=\"" + lineLevel.id + "="
                              + juce::String (0.123456789f) + " " + cutoff.id + "=1234.57\"/></VAIVEN></VORN_TEMBRA>";

            auto p = newProcessor();
            loadState (*p, blockOf (text));
            ASSERT_TRUE (p->shores[2].has_value());
            // The seventh and later digits were lost when the text was made, so the rounded number
            // is expected.
            EXPECT_FLOAT_EQ (p->shores[2]->values[1], 0.123457f);
            EXPECT_FLOAT_EQ (p->shores[2]->values[17], 1234.57f);
            // A control the shore's text does not list takes its row's default.
            EXPECT_EQ (p->shores[2]->values[2], tembra::getParamSpec (2).defaultValue);
        }

        TEST_F (HostStateRoundTrip, ASlotChangedOnlyInLengthIsNotStoredAndComesBackDefault)
        {
            auto source = newProcessor();
            // Three slots, each with one change: a length, a lone cable lock and a parameter lock.
            // Only the last, slot 22, gets its slot into the block.
            source->patternBank[20].lines[2].length = 7;
            source->patternBank[21].lines[0].steps[63].cableLockCount = 1;
            source->patternBank[21].lines[0].steps[63].cableLocks[0] = { 0, 0.5f };
            source->patternBank[22].lines[7].steps[60].lockCount = 1;
            source->patternBank[22].lines[7].steps[60].locks[0] = { 17, 500.0f };

            const auto saved = saveState (*source);
            const auto patterns = juce::ValueTree::fromXml (textOf (saved)).getChildWithName ("PATTERNS");
            ASSERT_EQ (patterns.getNumChildren(), 1);
            EXPECT_EQ (patterns.getChild (0)["index"].toString(), "22");

            auto target = newProcessor();
            // Makes the slot differ from a default beforehand, so the check shows that a load
            // resets slots absent from the block instead of leaving them alone.
            target->patternBank[20].lines[0].length = 3;
            loadState (*target, saved);
            EXPECT_TRUE (target->patternBank[20] == tembra::Pattern());
            EXPECT_TRUE (target->patternBank[21] == tembra::Pattern());
            EXPECT_TRUE (target->patternBank[22] == throughText (source->patternBank[22]));
        }

        TEST_F (HostStateRoundTrip, SavingBringsTheBankSlotOfTheLivePatternUpToDate)
        {
            auto p = newProcessor();
            p->held.currentPattern = 4;
            p->held.pattern = richPattern (9);
            saveState (*p);
            // Compared directly, without the text form: a save has the side effect of an exact
            // copy into the current slot, here 4.
            EXPECT_TRUE (p->patternBank[4] == p->held.pattern);
        }

        TEST_F (HostStateRoundTrip, TheStateTreeOfTheUsersFilesHoldsOnlyTheParametersAndTheHeldsPart)
        {
            auto p = newProcessor();
            p->held.presetName = "MINE";
            p->held.kitName = "K";
            p->held.sequenceName = "S";
            p->held.selectedLine = 6;
            p->held.pattern = richPattern (5);
            // Raising the count brings in the first cord with the values it already has, which
            // appear below as 0.4>0.5=0.500.
            p->held.cords.count = 1;

            const auto tree = p->makeStateTree();
            EXPECT_TRUE (tree.hasType ("VORN_TEMBRA"));
            EXPECT_EQ (tree["presetName"].toString(), "MINE");
            EXPECT_EQ (tree["selectedLine"].toString(), "6");
            EXPECT_FALSE (tree.hasProperty ("program"));
            EXPECT_FALSE (tree.hasProperty ("factory"));
            EXPECT_FALSE (tree.getChildWithName ("VAIVEN").isValid());
            EXPECT_FALSE (tree.getChildWithName ("MIDI_MAP").isValid());
            EXPECT_EQ (tree.getChildWithName ("CORDS")["cords"].toString(), "0.4>0.5=0.500");

            // readHeldTree takes pattern, cords and the two names, nothing else of the Held.
            auto other = newProcessor();
            // These differ from the tree's MINE and 6, so a reader that took too much would be
            // caught.
            other->held.presetName = "KEEP";
            other->held.selectedLine = 1;
            other->held.currentPattern = 8;
            other->readHeldTree (tree);
            EXPECT_TRUE (other->held.pattern == throughText (p->held.pattern));
            EXPECT_EQ (other->held.cords.count, 1);
            EXPECT_EQ (other->held.kitName, "K");
            EXPECT_EQ (other->held.sequenceName, "S");
            EXPECT_EQ (other->held.presetName, "KEEP");
            EXPECT_EQ (other->held.selectedLine, 1);
            EXPECT_EQ (other->held.currentPattern, 8);

            // Without the two children: a default pattern and no cords.
            other->readHeldTree (juce::ValueTree ("VORN_TEMBRA"));
            EXPECT_TRUE (other->held.pattern == tembra::Pattern());
            EXPECT_EQ (other->held.cords, tembra::Cords());
            // A tree without the name clears the K read before; it does not keep it.
            EXPECT_EQ (other->held.kitName, "");
        }
    }
}

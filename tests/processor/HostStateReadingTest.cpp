/*
 * Builds state blocks, some whole and some damaged, loads them into a processor and checks what it
 * then holds. A block is made either by saving a fresh processor, changing the tree and packing it
 * again, or from hand-written text passed to blockOf; it goes in through loadState or
 * setStateInformation. The result is compared area by area through Snapshot or field by field
 * against expected values. Tables of cases supply the damaged input, and several tests load into a
 * processor filled by fillRichState first, so that a value left standing or wrongly reset shows
 * up.
 */
#include "ProcessorProbe.h"
#include "StateRig.h"

#include "model/PatternText.h"
#include "presets/FactoryPresets.h"
#include "processor/CordWiring.h"

#include <cmath>
#include <functional>

namespace vorn::test
{
    namespace
    {
        using HostStateReading = StateTest;

        // The state of a fresh processor as a tree, changed by edit, back into a block.
        juce::MemoryBlock editedState (const std::function<void (juce::ValueTree&)>& edit)
        {
            // The processor is untouched, so whatever the edit leaves alone is loaded as a new
            // processor saves it. A test can then put down a difference to its own edit.
            Processor p;
            juce::MemoryBlock block;
            p.getStateInformation (block);
            auto tree = juce::ValueTree::fromXml (textOf (block));
            edit (tree);

            juce::MemoryBlock result;
            // copyXmlToBinary puts the magic word and the text length in front of the XML. The
            // pointer from createXml is dereferenced, so an edit must leave the tree valid.
            juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), result);
            return result;
        }

        // Looking ids up by index lets the texts below and the checks on values[index] name the
        // same parameter.
        juce::String idOf (int index) { return tembra::getParamSpec (index).id; }

        // The size is passed because the bytes contain zeros: "VC2!\x05\0\0\0" is eight bytes
        // long, but a length taken as for a C string would stop at five.
        juce::MemoryBlock rawBytes (const char* bytes, size_t size)
        {
            juce::MemoryBlock block;
            block.append (bytes, size);
            return block;
        }

        // A tree of another root type that carries every part such a tree may give.
        juce::String foreignTree (bool withMidiMap)
        {
            // presetName, selectedLine and factory, like PATTERNS and SEQUENCE further on, are
            // bait: under a foreign root they must be ignored. The other parts must be taken over.
            juce::String text ("<OTHER_PLUGIN presetName=\"X\" selectedLine=\"5\" factory=\"3\">"
                               "<MIDI_SETTINGS channel=\"3\" programChange=\"0\" thru=\"1\" outChannel=\"4\"/>"
                               "<VAIVEN><SHORE index=\"2\" name=\"FOREIGN\" values=\"");
            // One parameter is enough to show that the shore was read: 0.25 has an exact float
            // form, so the test can compare for equality.
            text << idOf (1) << "=0.25\"/></VAIVEN><OUTS own=\"3\"/><PATTERNS current=\"4\"/>"
                 << "<SEQUENCE steps=\"1x4 1x4 1x4 1x4 1x4 1x4 1x4 1x4 |\"/>";
            if (withMidiMap)
            {
                // A second processor produces the map, so the element has the form that toTree
                // writes. It is printed without the XML header because it lands in the middle of
                // another document.
                Processor other;
                other.midiMap->linkUser (MidiMap::controlChange, 16, 99, 0);
                text << other.midiMap->toTree().createXml()->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
            }
            return text + "</OTHER_PLUGIN>";
        }

        // One block that is not a proper state. make is called when its row runs, after the
        // fixture is set up and the first snapshot taken. The test compares changes for equality,
        // so an area listed here that stays the same fails just as an unlisted one that changes.
        struct BadBlock
        {
            const char* name;
            std::function<juce::MemoryBlock()> make;
            std::set<juce::String> changes; // the snapshot areas the block may change
        };

        const std::set<juce::String> nothing {};

        // The rows go from a damaged header, through damaged or refused text, to a foreign root
        // that may give some of its parts. Some share a good text and spoil one thing in it, which
        // leaves that one thing as the cause of the refusal.
        std::vector<BadBlock> badBlocks()
        {
            // The rows capture this by value because they are called after badBlocks has returned,
            // when a reference to the local would dangle.
            const auto own = []
            { return textOf (editedState ([] (juce::ValueTree&) {})); };

            // The header is a four-byte magic word and a little-endian length. "eight bytes"
            // announces five bytes of text and brings none, and 0x80000000 read as a signed 32-bit
            // number is -2147483648.
            return {
                { "empty", []
                  { return juce::MemoryBlock(); },
                  nothing },
                { "eight bytes", []
                  { return rawBytes ("VC2!\x05\0\0\0", 8); },
                  nothing },
                { "wrong magic", [own]
                  { return blockOf (own(), "VC3!"); },
                  nothing },
                { "zero length", [own]
                  { return blockOf (own(), "VC2!", 0u); },
                  nothing },
                { "negative length", [own]
                  { return blockOf (own(), "VC2!", 0x80000000u); },
                  nothing },
                { "not XML", []
                  { return blockOf ("this is no state at all"); },
                  nothing },
                { "binary noise", []
                  {
                      // The length bytes ff 00 00 00 announce 255 bytes and the loop delivers 255.
                      // The header therefore agrees with the size, and the refusal has to come
                      // from the contents.
                      juce::MemoryBlock block;
                      block.append ("VC2!\xff\0\0\0", 8);
                      // Appending one byte of the int takes its low byte on a little-endian
                      // machine, which gives the values 0 to 254, starting with a zero.
                      for (int i = 0; i < 255; ++i)
                          block.append (&i, 1);
                      return block;
                  },
                  nothing },
                { "cut short", [own]
                  { const auto t = own(); return blockOf (t.substring (0, t.length() / 2)); },
                  nothing },
                { "with a comment", [own]
                  { return blockOf (own().replace ("<SEQUENCE", "<!-- x --><SEQUENCE")); },
                  nothing },
                { "with entities", []
                  {
                      // Entity b stands for four times a, and a for ten letters, so an expanded
                      // presetName would have forty letters. The block must be refused as a whole,
                      // with presetName left as it was.
                      return blockOf ("<!DOCTYPE VORN_TEMBRA [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                                      "<VORN_TEMBRA presetName=\"&b;\"/>");
                  },
                  nothing },
                { "nested very deep", []
                  {
                      // The attribute value holds "/>" inside quotes. A depth count that ignored
                      // the quotes would take each A for closed at once and miss that 50000 of
                      // them are open together.
                      return blockOf ("<VORN_TEMBRA>" + juce::String::repeatedString ("<A x=\"/>\">", 50000)
                                      + juce::String::repeatedString ("</A>", 50000) + "</VORN_TEMBRA>");
                  },
                  nothing },
                { "another root type", []
                  { return blockOf (foreignTree (false)); },
                  { "midiSettings", "shores", "ferry", "outs" } },
                { "another root type with a MIDI map", []
                  { return blockOf (foreignTree (true)); },
                  { "midiSettings", "shores", "ferry", "outs", "links", "files" } },
            };
        }

        // Runs the rows of badBlocks against a processor with a rich state and compares everything
        // Snapshot records before and after.
        TEST_F (HostStateReading, ABlockChangesOnlyWhatItMayAndWritesNoFileItShouldNot)
        {
            for (const auto& bad : badBlocks())
            {
                SCOPED_TRACE (bad.name);
                // gtest has already run SetUp once before the body. It is repeated here ahead of
                // the row's processor, so the fixture's SetUp has to bear being called many times
                // within one test.
                SetUp();

                auto p = newProcessor();
                fillRichState (*p);
                // An edit made through heldStep can be undone, so the processor has an undo
                // history, and a pattern differing from the rich state, when the block arrives.
                p->heldStep ("AN EDIT", [] (Processor::Held& h)
                             { h.pattern.lines[0].steps[0].trig = true; });
                // Taken before make() runs, because some rows build further processors in there.
                // Whatever those do to the things Snapshot records counts as a change too.
                const auto before = Snapshot::of (*p);

                const auto block = bad.make();
                p->setStateInformation (block.getData(), (int) block.getSize());

                EXPECT_EQ (changedAreas (before, Snapshot::of (*p)), bad.changes);
            }
        }

        // The first child of parent whose type is type and whose index attribute is index.
        int childIndexOf (const juce::ValueTree& parent, const char* type, int index)
        {
            // The result serves as an insert position: addChild puts the new child in front of the
            // one found. With -1 JUCE appends instead, so a row that needs the earlier place
            // depends on the saved child being there. A child without an index attribute counts as
            // index 0.
            for (int i = 0; i < parent.getNumChildren(); ++i)
                if (parent.getChild (i).hasType (type) && (int) parent.getChild (i)["index"] == index)
                    return i;
            return -1;
        }

        // Setting a name twice in a tree overwrites the first value, so this cannot make an
        // element with a repeated attribute. The test on repeated attributes writes its text by
        // hand for that reason.
        juce::ValueTree childOf (const char* type, std::initializer_list<std::pair<const char*, juce::var>> properties)
        {
            juce::ValueTree child (type);
            for (const auto& [name, value] : properties)
                child.setProperty (name, value, nullptr);
            return child;
        }

        // One kind of damage to a good state. It must change the saved bytes and yet load into
        // exactly what the undamaged state gives.
        struct DamagedPart
        {
            const char* name;
            std::function<void (juce::ValueTree&)> damage;
        };

        // The rows are fitted to what fillRichState puts into the state: they rely on bank slot 5,
        // shore 3, three cords and certain settings being saved there. Changing that helper can
        // make a row fail or lose its point.
        std::vector<DamagedPart> damagedParts()
        {
            // The seeds give patterns meant to stand out from the saved ones, so a slot that was
            // wrongly accepted shows in the snapshot.
            const auto stepsOf = [] (int seed)
            { return tembra::patternToText (richPattern (seed)); };

            return {
                { "bank slots outside the bank and on the current slot", [stepsOf] (juce::ValueTree& tree)
                  {
                      auto patterns = tree.getChildWithName ("PATTERNS");
                      // The bank runs from 0 to 127, so 128 is the first index beyond it. Index 9
                      // is in range but names the current slot, whose pattern comes from SEQUENCE.
                      for (const char* index : { "200", "128", "-1", "9" })
                          patterns.appendChild (childOf ("P", { { "index", index }, { "steps", stepsOf (20) } }), nullptr);
                      // A slot without an index has to be skipped. Read as the number 0 it would
                      // put this pattern into slot 0.
                      patterns.appendChild (childOf ("P", { { "steps", stepsOf (21) } }), nullptr);
                  } },
                { "a bank slot named twice, the later as saved", [stepsOf] (juce::ValueTree& tree)
                  {
                      auto patterns = tree.getChildWithName ("PATTERNS");
                      // The damaged copy goes in front of the saved slot 5. Slots are read in
                      // order and the later one wins, so the saved pattern must remain.
                      patterns.addChild (childOf ("P", { { "index", 5 }, { "steps", stepsOf (22) } }),
                                         childIndexOf (patterns, "P", 5), nullptr);
                  } },
                { "shores outside B to H and children that are no shore", [] (juce::ValueTree& tree)
                  {
                      auto vaiven = tree.getChildWithName ("VAIVEN");
                      // Indices 1 to 7 are the ones a state may fill. 0 and 8 are the nearest
                      // values on either side.
                      for (const char* index : { "0", "8", "-1", "70000" })
                          vaiven.appendChild (childOf ("SHORE", { { "index", index }, { "name", "BAD" }, { "values", idOf (1) + "=0.1" } }), nullptr);
                      // A missing index must not lead to a shore, and the BANK child shows that
                      // the type is checked as well, since its index 2 would be a legal one.
                      vaiven.appendChild (childOf ("SHORE", { { "name", "NO INDEX" } }), nullptr);
                      vaiven.appendChild (childOf ("BANK", { { "index", 2 } }), nullptr);
                  } },
                { "a shore named twice, the later as saved", [] (juce::ValueTree& tree)
                  {
                      auto vaiven = tree.getChildWithName ("VAIVEN");
                      vaiven.addChild (childOf ("SHORE", { { "index", 3 }, { "name", "EARLIER" }, { "values", idOf (1) + "=0.9" } }),
                                       childIndexOf (vaiven, "SHORE", 3), nullptr);
                  } },
                { "shore pieces naming nothing or carrying no number before the saved ones", [] (juce::ValueTree& tree)
                  {
                      auto shore = tree.getChildWithName ("VAIVEN").getChild (0);
                      // The new pieces stand before the saved ones. An unknown or empty id and a
                      // value of nan or inf set no number, but -1e30 is clamped and a bare id
                      // reads as 0. For those two it is the saved pieces, read later, that must
                      // bring the right value back.
                      shore.setProperty ("values", "nobody=1 =2 " + idOf (1) + "=nan " + idOf (17) + "=inf " + idOf (2) + "=-1e30 " + idOf (40) + " " + shore["values"].toString(),
                                         nullptr);
                  } },
                { "cord pieces outside the tables or repeating a cord", [] (juce::ValueTree& tree)
                  {
                      auto cords = tree.getChildWithName ("CORDS");
                      // The first four pieces each break one bound, with 14, 8, 20 and -1. The
                      // last two keep within those bounds and stand for repeated cords: here the
                      // first one counts, unlike slots and shores, where the later one does.
                      cords.setProperty ("cords", cords["cords"].toString() + " 0.14>0.5=0.1 8.4>0.5=0.1 0.4>0.20=0.1 -1.4>0.5=0.1 0.4>2.5=-1.000 7.13>1.19=0.9a",
                                         nullptr);
                  } },
                { "parameter values that are no number on parameters at their default", [] (juce::ValueTree& tree)
                  {
                      for (auto child : tree)
                      {
                          // Children that are not parameters have no id and give an empty text, so
                          // they match none of the three ids.
                          const auto id = child["id"].toString();
                          // A value of nan or an infinity reads as the default. The result can
                          // only equal the clean state because these three parameters are at their
                          // default in it.
                          if (id == idOf (1) || id == idOf (2) || id == idOf (4))
                              child.setProperty ("value", id == idOf (1) ? "nan" : id == idOf (2) ? "-inf"
                                                                                                  : "inf",
                                                 nullptr);
                      }
                      tree.appendChild (childOf ("PARAM", { { "id", "noSuchParameter" }, { "value", "nan" } }), nullptr);
                  } },
                { "second copies of the parts after the first", [] (juce::ValueTree& tree)
                  {
                      // Of a repeated part the first one counts. Each copy here would do visible
                      // harm if read: the empty VAIVEN would clear the shores and PATTERNS would
                      // move the current slot to 0.
                      tree.appendChild (childOf ("MIDI_SETTINGS", { { "channel", 2 }, { "thru", 0 } }), nullptr);
                      tree.appendChild (childOf ("OUTS", { { "own", 1 } }), nullptr);
                      tree.appendChild (childOf ("PATTERNS", { { "current", 0 } }), nullptr);
                      tree.appendChild (juce::ValueTree ("VAIVEN"), nullptr);
                  } },
                { "numbers beyond their bits or followed by text", [] (juce::ValueTree& tree)
                  {
                      // The value is 165 + 768 = 933, and its low eight bits are 165 again.
                      // Clamping to 255 would give another mask, so this row tells cutting off the
                      // high bits from clamping.
                      tree.getChildWithName ("OUTS").setProperty ("own", 0b10100101 | 0x300, nullptr);
                      auto settings = tree.getChildWithName ("MIDI_SETTINGS");
                      // Text after the digits is dropped and leading spaces are skipped, so these
                      // read as 5 and 9, the numbers the rich state saves.
                      settings.setProperty ("channel", "5 channels", nullptr);
                      settings.setProperty ("outChannel", "  9th", nullptr);
                  } },
            };
        }

        // Damages one part at a time and expects the load to give the same snapshot as the clean
        // block.
        TEST_F (HostStateReading, ADamagedPartIsSkippedAndLosesNothingElse)
        {
            auto source = newProcessor();
            fillRichState (*source);
            const auto clean = saveState (*source);

            // The comparison is with a processor that loaded the clean block, not with the source
            // itself. Anything a save and load may alter is then on both sides and is not taken
            // for damage.
            auto reference = newProcessor();
            loadState (*reference, clean);
            const auto wanted = Snapshot::of (*reference);
            // Rows in damagedParts build on shore 3 and on the three cords, so the test stops here
            // if the rich state no longer has them.
            ASSERT_TRUE (reference->shores[3].has_value());
            ASSERT_EQ (reference->held.cords.count, 3);

            for (const auto& part : damagedParts())
            {
                SCOPED_TRACE (part.name);
                // Parsed anew for each row, so that the damage of one row does not pile up on the
                // next.
                auto tree = juce::ValueTree::fromXml (textOf (clean));
                part.damage (tree);
                juce::MemoryBlock damaged;
                juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), damaged);
                // A damage function that found nothing to change would pass the comparison without
                // testing anything.
                ASSERT_FALSE (damaged == clean);

                auto p = newProcessor();
                loadState (*p, damaged);
                EXPECT_EQ (changedAreas (wanted, Snapshot::of (*p)), nothing);
            }
        }

        // Checks value by value what a foreign tree hands over, where the table of bad blocks
        // compares whole areas.
        TEST_F (HostStateReading, ATreeOfAnotherTypeGivesOnlySettingsShoresOutputsAndTheMidiMap)
        {
            auto p = newProcessor();
            fillRichState (*p);
            const auto before = Snapshot::of (*p);
            loadState (*p, blockOf (foreignTree (true)));

            EXPECT_EQ (p->channel.load(), 3);
            EXPECT_FALSE (p->programChange.load());
            EXPECT_TRUE (p->thru.load());
            EXPECT_EQ (p->outChannel.load(), 4);
            EXPECT_EQ (p->outsMask.load(), 3);
            // Shore 2 is the one the foreign tree names. The shores of the rich state must be
            // gone, so the incoming set replaces the old one and is not merged into it.
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ (p->shores[(size_t) i].has_value(), i == 2) << i;
            EXPECT_EQ (p->shores[2]->values[1], 0.25f);

            const auto links = p->midiMap->getLinks();
            // The rich state has links of its own. A single link afterwards means that the
            // incoming map replaced them.
            ASSERT_EQ (links.size(), 1u);
            EXPECT_EQ (links[0].channel, 16);
            EXPECT_EQ (links[0].number, 99);
            EXPECT_TRUE (p->midiMap->defaultFile().existsAsFile());

            // The name, selected line, factory number and patterns of the foreign tree would land
            // in held, so its equality shows they were passed over.
            EXPECT_TRUE (sameHeld (p->held, before.held));
            EXPECT_EQ (Snapshot::of (*p).params, before.params);
        }

        // Puts numbers that are too large, too small or not finite into each kind of part. A
        // finite number goes to the nearest legal one, while nan and infinities fall back to a
        // default.
        TEST_F (HostStateReading, EveryNumberReadIsFiniteAndClamped)
        {
            const auto block = editedState ([] (juce::ValueTree& tree)
                                            {
                tree.setProperty ("selectedLine", "99", nullptr);
                tree.setProperty ("factory", "100000", nullptr);
                tree.setProperty ("program", "-5", nullptr);

                auto settings = tree.getChildWithName ("MIDI_SETTINGS");
                settings.setProperty ("channel", "40", nullptr);
                settings.setProperty ("outChannel", "0", nullptr);
                tree.getChildWithName ("OUTS").setProperty ("own", "511", nullptr);
                tree.getChildWithName ("PATTERNS").setProperty ("current", "500", nullptr);

                juce::ValueTree shore ("SHORE");
                shore.setProperty ("index", "1", nullptr);
                // 1e30 still fits a float and is clamped to the maximum, whereas inf takes the
                // default and not the maximum. Pieces with no known id are passed over.
                shore.setProperty ("values", idOf (1) + "=nan " + idOf (17) + "=1e30 " + idOf (2) + "=-1e30 "
                                                 + idOf (7) + "=inf nobody=3 =4 " + idOf (8),
                                   nullptr);
                tree.getChildWithName ("VAIVEN").appendChild (shore, nullptr);

                // A cord whose amount is no finite number is kept and gets the amount 0.5, while 7
                // is clamped to 1.
                tree.getChildWithName ("CORDS").setProperty ("cords", "0.4>2.5=nan 1.4>2.5=7 2.4>2.5=-inf", nullptr);

                for (auto child : tree)
                {
                    if (child["id"].toString() == idOf (17))
                        child.setProperty ("value", "nan", nullptr);
                    if (child["id"].toString() == idOf (1))
                        child.setProperty ("value", "1e30", nullptr);
                    if (child["id"].toString() == idOf (2))
                        child.setProperty ("value", "-inf", nullptr);
                    // -1e39 is finite as a double but overflows a float to minus infinity. The
                    // minimum is expected, so the number has to be judged and clamped before it is
                    // narrowed; otherwise the default would come out.
                    if (child["id"].toString() == idOf (18))
                        child.setProperty ("value", "-1e39", nullptr);
                } });

            auto p = newProcessor();
            loadState (*p, block);

            EXPECT_EQ (p->held.selectedLine, 7);
            EXPECT_EQ (p->held.factory, tembra::kFactoryPresetCount - 1);
            EXPECT_EQ (p->held.program, 0);
            EXPECT_EQ (p->channel.load(), 16);
            EXPECT_EQ (p->outChannel.load(), 1);
            EXPECT_EQ (p->outsMask.load(), 0xff);
            EXPECT_EQ (p->held.currentPattern, 127);

            ASSERT_TRUE (p->shores[1].has_value());
            const auto& values = p->shores[1]->values;
            EXPECT_EQ (values[1], tembra::getParamSpec (1).defaultValue);
            EXPECT_EQ (values[17], tembra::getParamSpec (17).max);
            EXPECT_EQ (values[2], tembra::getParamSpec (2).min);
            EXPECT_EQ (values[7], tembra::getParamSpec (7).defaultValue);
            EXPECT_EQ (values[8], tembra::getParamSpec (8).clamp (0.0f)); // an id alone reads the number 0
            // The ids the text does not name are covered here too.
            for (float v : values)
                EXPECT_TRUE (std::isfinite (v));

            ASSERT_EQ (p->held.cords.count, 3);
            EXPECT_EQ (p->held.cords.cords[0].amount, 0.5f);
            EXPECT_EQ (p->held.cords.cords[1].amount, 1.0f);
            EXPECT_EQ (p->held.cords.cords[2].amount, 0.5f);

            EXPECT_FLOAT_EQ (plainOf (*p, 17), tembra::getParamSpec (17).defaultValue);
            EXPECT_FLOAT_EQ (plainOf (*p, 1), tembra::getParamSpec (1).max);
            EXPECT_FLOAT_EQ (plainOf (*p, 2), tembra::getParamSpec (2).defaultValue);
            EXPECT_FLOAT_EQ (plainOf (*p, 18), tembra::getParamSpec (18).min);
            for (int i = 0; i < Processor::numParams; ++i)
                EXPECT_TRUE (std::isfinite (p->rawValues[(size_t) i]->load())) << idOf (i);
        }

        // One combination of attributes with the numbers it must give. A nullptr removes the
        // attribute, which is a different case from one that is there with unusable text.
        struct ProgramCase
        {
            const char* factory; // nullptr: absent
            const char* program;
            int presetOfName; // factory preset whose name the state carries, -1 another name
            int wantFactory;
            int wantProgram;
        };

        TEST_F (HostStateReading, FactoryAndProgramComeFromTheStateOrThePresetName)
        {
            // A factory attribute beats the preset name, and without one the name is looked up:
            // 12, or -1 if no preset has it. A missing program follows the factory number but is
            // at least 0. The last preset is 122, so 100000 and 999 end there; "-7" becomes -1,
            // and "abc" and "x" read as 0.
            const ProgramCase cases[] = {
                { nullptr, nullptr, 12, 12, 12 },
                { nullptr, nullptr, -1, -1, 0 },
                { "5", nullptr, -1, 5, 5 },
                { "0", nullptr, 12, 0, 0 },
                { "100000", nullptr, -1, 122, 122 },
                { "-7", "3", -1, -1, 3 },
                { nullptr, "999", 12, 12, 122 },
                { "abc", "x", -1, 0, 0 },
            };

            const auto& presets = tembra::getFactoryPresets();
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (c.factory != nullptr ? c.factory : "-") + " / "
                              + (c.program != nullptr ? c.program : "-") + " / " + juce::String (c.presetOfName));

                const auto block = editedState ([&c, &presets] (juce::ValueTree& tree)
                                                {
                    tree.setProperty ("presetName", c.presetOfName >= 0 ? presets[(size_t) c.presetOfName].name : "NO SUCH NAME", nullptr);
                    // Both are removed first because the saved state of a fresh processor may
                    // carry them, and the nullptr rows would then read those numbers.
                    tree.removeProperty ("factory", nullptr);
                    tree.removeProperty ("program", nullptr);
                    if (c.factory != nullptr)
                        tree.setProperty ("factory", c.factory, nullptr);
                    if (c.program != nullptr)
                        tree.setProperty ("program", c.program, nullptr); });

                auto p = newProcessor();
                loadState (*p, block);
                EXPECT_EQ (p->held.factory, c.wantFactory);
                EXPECT_EQ (p->held.program, c.wantProgram);
            }
        }

        // Fills the bank from seven slots of which three are skipped and one is overwritten. The
        // seeds tell which of them ended up where.
        TEST_F (HostStateReading, BankSlotsOutsideTheBankOrOnTheCurrentSlotAreSkippedAndTheLaterOfTwoWins)
        {
            const auto pattern = [] (int seed)
            { return tembra::patternToText (richPattern (seed)); };
            const auto block = editedState ([&pattern] (juce::ValueTree& tree)
                                            {
                auto patterns = tree.getChildWithName ("PATTERNS");
                patterns.setProperty ("current", "3", nullptr);
                // The indices are texts so that "nine" can be among them. 3 is the current slot
                // set just above, and 5 comes twice with seeds 4 and 5.
                for (const auto& [index, seed] : std::vector<std::pair<juce::String, int>> {
                         { "200", 1 }, { "-1", 2 }, { "3", 3 }, { "5", 4 }, { "5", 5 }, { "nine", 6 }, { "127", 7 } })
                {
                    juce::ValueTree child ("P");
                    child.setProperty ("index", index, nullptr);
                    child.setProperty ("steps", pattern (seed), nullptr);
                    patterns.appendChild (child, nullptr);
                }
                // SEQUENCE holds the pattern of the current slot. Seed 8 must therefore end up
                // both in held and in bank slot 3, and the slot entry with seed 3 must lose.
                tree.getChildWithName ("SEQUENCE").setProperty ("steps", pattern (8), nullptr); });

            auto p = newProcessor();
            p->patternBank[60] = richPattern (9); // a slot the state does not name comes back default
            loadState (*p, block);

            // The expected patterns take the same way through text as the loaded ones, so a detail
            // the text form does not keep cannot make them differ.
            const auto throughText = [] (int seed)
            { return tembra::patternFromText (tembra::patternToText (richPattern (seed))); };
            EXPECT_EQ (p->held.currentPattern, 3);
            EXPECT_TRUE (p->held.pattern == throughText (8));
            EXPECT_TRUE (p->patternBank[3] == throughText (8));
            EXPECT_TRUE (p->patternBank[5] == throughText (5));
            EXPECT_TRUE (p->patternBank[0] == throughText (6)); // "nine" reads as slot 0, as atoi reads it
            EXPECT_TRUE (p->patternBank[127] == throughText (7));
            EXPECT_TRUE (p->patternBank[60] == tembra::Pattern());
            EXPECT_EQ (p->currentSlot(), 3);
        }

        // A shore is read as a whole: whatever its own values text does not name is a default,
        // even if an earlier shore with the same index had named it.
        TEST_F (HostStateReading, ShoresOutsideBToHAreSkippedMissingIdsTakeDefaultsAndTheLaterOfTwoWins)
        {
            const auto block = editedState ([] (juce::ValueTree& tree)
                                            {
                auto vaiven = tree.getChildWithName ("VAIVEN");
                // FIRST sets parameter 1 and SECOND only parameter 2, so parameter 1 of shore 3
                // must be back at its default and not at 0.1. Shore 7 has an empty values text and
                // still counts as present.
                for (const auto& [index, name, values] : std::vector<std::tuple<const char*, const char*, juce::String>> {
                         { "0", "A", idOf (1) + "=0.1" }, { "8", "I", idOf (1) + "=0.1" }, { "3", "FIRST", idOf (1) + "=0.1" },
                         { "3", "SECOND", idOf (2) + "=0.75" }, { "7", "H", "" } })
                {
                    juce::ValueTree shore ("SHORE");
                    shore.setProperty ("index", index, nullptr);
                    shore.setProperty ("name", name, nullptr);
                    shore.setProperty ("values", values, nullptr);
                    vaiven.appendChild (shore, nullptr);
                }
                vaiven.appendChild (juce::ValueTree ("NOT_A_SHORE"), nullptr); });

            auto p = newProcessor();
            loadState (*p, block);

            for (int i = 0; i < 8; ++i)
                EXPECT_EQ (p->shores[(size_t) i].has_value(), i == 3 || i == 7) << i;
            EXPECT_EQ (p->shores[3]->name, "SECOND");
            EXPECT_EQ (p->shores[3]->values[2], 0.75f);
            EXPECT_EQ (p->shores[3]->values[1], tembra::getParamSpec (1).defaultValue);
            for (int j = 0; j < Processor::numParams; ++j)
                EXPECT_EQ (p->shores[7]->values[(size_t) j], tembra::getParamSpec (j).defaultValue);
            // ferry.present has to agree with the shores after a load: 3 and 7 are there, the
            // skipped 0 is not.
            EXPECT_FALSE (p->ferry.present[0]);
            EXPECT_TRUE (p->ferry.present[3]);
            EXPECT_TRUE (p->ferry.present[7]);
        }

        // An own root without children is a valid state in which everything is missing. It resets
        // the processor, where a foreign root would leave most of it alone.
        TEST_F (HostStateReading, AStateWithoutItsPartsTakesTheDefaults)
        {
            auto p = newProcessor();
            // Filled first, since on a fresh processor the defaults would be there without the
            // load doing anything.
            fillRichState (*p);
            loadState (*p, blockOf ("<VORN_TEMBRA/>"));

            EXPECT_EQ (p->channel.load(), 0);
            EXPECT_TRUE (p->programChange.load());
            EXPECT_FALSE (p->thru.load());
            EXPECT_EQ (p->outChannel.load(), 1);
            EXPECT_EQ (p->outsMask.load(), 0);
            for (const auto& shore : p->shores)
                EXPECT_FALSE (shore.has_value());
            EXPECT_EQ (p->held.presetName, "INIT");
            EXPECT_EQ (p->held.selectedLine, 0);
            EXPECT_EQ (p->held.currentPattern, 0);
            EXPECT_TRUE (p->held.pattern == tembra::Pattern());
            EXPECT_EQ (p->held.cords, tembra::Cords());
            for (const auto& slot : p->patternBank)
                EXPECT_TRUE (slot == tembra::Pattern());
            // Compared with a new processor, which has its parameters at their starting values.
            const auto fresh = newProcessor();
            for (int i = 0; i < (int) p->getParameters().size(); ++i)
                EXPECT_EQ (plainOf (*p, i), plainOf (*fresh, i)) << i;
            // The MIDI map is kept when the state carries none.
            EXPECT_EQ (p->midiMap->getLinks().size(), 3u);
        }

        // A load must end whatever was in progress, because a stroke, roll or undo step left over
        // would belong to values that no longer exist.
        TEST_F (HostStateReading, LoadingClosesStrokesForgetsTheRandomRollAndStartsMidiPickupOver)
        {
            auto p = newProcessor();
            // Saved before the edit, so loading it has to take the edit away again.
            const auto block = saveState (*p);

            p->heldStep ("AN EDIT", [] (Processor::Held& h)
                         { h.pattern.lines[1].steps[2].trig = true; });
            // The fields are set directly, without going through the gestures that would fill
            // them, so that each one has something to lose.
            p->strokeSnapshot = p->held;
            p->liveDragStart = p->held;
            p->rollOriginalValues = std::array<float, Processor::numParams> {};
            p->rollOriginalHeld = p->held;
            p->showingOriginal = true;
            p->liveRoll = Processor::LiveRoll();
            // The block carries the map the processor already has, and the counter must rise all
            // the same, as the start-over of the pickup hangs on the load and not on a new link.
            const int generation = p->midiMap->generation.load();
            // Makes sure there is an undo step, as the later check for none would otherwise prove
            // nothing.
            ASSERT_TRUE (p->undoManager.canUndo());

            loadState (*p, block);

            EXPECT_FALSE (p->strokeSnapshot.has_value());
            EXPECT_FALSE (p->liveDragStart.has_value());
            EXPECT_FALSE (p->rollOriginalValues.has_value());
            EXPECT_FALSE (p->rollOriginalHeld.has_value());
            EXPECT_FALSE (p->showingOriginal);
            EXPECT_FALSE (p->liveRoll.has_value());
            EXPECT_GT (p->midiMap->generation.load(), generation);
            EXPECT_FALSE (p->undoManager.canUndo());
            EXPECT_FALSE (p->undoManager.canRedo());
            EXPECT_TRUE (p->held.pattern == tembra::Pattern());
        }

        // A RANDOM live roll from the Held to the Held with other cords, as the RANDOM dock makes one.
        void rollToCords (Processor& p, const tembra::Cords& cords)
        {
            Processor::LiveRoll live;
            // Start, target and last values are the same, so the roll moves no parameter and the
            // cords are its only difference.
            live.fromValues = live.toValues = live.lastValues = p.currentValues();
            live.switchAt.fill (0.5f);
            for (auto& line : live.stepAt)
                line.fill (0.5f);
            // The cords change at 0.4 and the other switch points lie at 0.5, so a blend to 1.0 is
            // past them all.
            live.cordAt = 0.4f;
            live.fromHeld = live.lastHeld = live.toHeld = p.held;
            live.toHeld.cords = cords;
            p.liveRoll = live;
        }

        // Compares a processor that has already been through a roll with one that has not. If the
        // first kept patterns from before the load, its blend would start from those and its bank
        // slot 5 would end up different.
        TEST_F (HostStateReading, ABlendAfterALoadTreatsTheStoredPatternsAsInAFreshProcessor)
        {
            // Three cords, bank slot 5 locking each of them.
            auto p = newProcessor();
            p->held.cords.count = 3;
            p->held.cords.cords[0] = { 0, 4, 0, 5, 0.1f, false };
            p->held.cords.cords[1] = { 1, 3, 0, 1, 0.2f, false };
            p->held.cords.cords[2] = { 2, 12, 0, 2, 0.3f, false };
            p->publishHeld();
            const auto threeCords = p->held.cords;
            auto& locked = p->patternBank[5].lines[0].steps[3];
            // The locks name cords by position, 0 to 2. Pulling a cord therefore also concerns
            // stored patterns that are not playing.
            locked.lockTrig = true;
            locked.cableLockCount = 3;
            locked.cableLocks[0] = { 0, 0.5f };
            locked.cableLocks[1] = { 1, 0.625f };
            locked.cableLocks[2] = { 2, 0.75f };

            // A roll that pulls the middle cord; the stored patterns follow, then the state is saved.
            auto twoCords = threeCords;
            // pullCord changes a pattern along with the cords. The copy takes that change, so
            // held.pattern stays as it is until the blend.
            auto scratch = p->held.pattern;
            tembra::pullCord (twoCords, scratch, 1);
            rollToCords (*p, twoCords);
            p->blendLive (1.0f);
            // The lock on the pulled cord is gone, leaving two. This proves that the roll reached
            // the stored patterns before the state is saved.
            ASSERT_EQ (p->patternBank[5].lines[0].steps[3].cableLockCount, 2);
            const auto saved = saveState (*p);

            // The same state in this processor and in a fresh one, then a roll back to three cords.
            auto fresh = newProcessor();
            // Both get the same block and the same roll back to three cords, so what they did
            // earlier is the one thing that sets them apart.
            for (auto* target : { p.get(), fresh.get() })
            {
                loadState (*target, saved);
                rollToCords (*target, threeCords);
                target->blendLive (1.0f);
            }
            EXPECT_TRUE (VornTembraProcessor::sameCords (p->held.cords, fresh->held.cords));
            EXPECT_TRUE (p->patternBank[5] == fresh->patternBank[5]);
        }

        // The slot in a state takes effect at once. A switch still queued in the engine would
        // later move the processor away from it, so it has to be dropped.
        TEST_F (HostStateReading, AForcedSlotMakesTheEngineForgetAQueuedSwitch)
        {
            auto source = newProcessor();
            source->held.currentPattern = 6;
            const auto block = saveState (*source);

            auto p = newProcessor();
            // Stands for a switch to slot 11 that is waiting when the state with slot 6 arrives.
            // After the load, -1 means that nothing is requested.
            VornTembraProcessorProbe::engine (*p).requestedSlot.store (11);
            VornTembraProcessorProbe::engine (*p).switchArmed.store (true);
            loadState (*p, block);

            EXPECT_EQ (p->currentSlot(), 6);
            EXPECT_EQ (VornTembraProcessorProbe::engine (*p).requestedSlot.load(), -1);
            EXPECT_FALSE (VornTembraProcessorProbe::engine (*p).switchArmed.load());
        }

        // A damaged state may repeat an attribute or give a switch or a choice a value between
        // its legal ones. Each parameter reads the first of the repeated values, taken to the
        // legal value the parameter holds, and a state saved afterwards carries that value and
        // reads back into the same bytes.
        TEST_F (HostStateReading, ASwitchOrChoiceReadsALegalValueThatTheNextSaveKeeps)
        {
            struct Case
            {
                const char* id;
                const char* attributes;
                float want;
            };
            // Legal values are whole numbers here, and the first attribute is rounded to the
            // nearest: 3.4 gives 3 and 2.6 gives 3. A switch at 0.5 goes up to 1.
            const Case cases[] = {
                { "l3ColOn", "value=\"city\" value=\"0.5\"", 0.0f }, // the first holds no number
                { "l1ColOn", "value=\"0.5\"", 1.0f },
                { "l2LlaOn", "value=\"0\" value=\"1\"", 0.0f },
                { "l1BocType", "value=\"3.4\"", 3.0f },
                { "l2ColMode", "value=\"1.0\" value=\"2.0\"", 1.0f },
                { "echoType", "value=\"2.6\" value=\"0\"", 3.0f },
            };

            // Written as text because a ValueTree holds one value per name and could not carry the
            // repeated attributes.
            juce::String text ("<VORN_TEMBRA presetName=\"FIRST\" presetName=\"SECOND\">");
            for (const auto& c : cases)
                text << "<PARAM id=\"" << c.id << "\" " << c.attributes << "/>";
            text << "</VORN_TEMBRA>";

            auto p = newProcessor();
            loadState (*p, blockOf (text));
            const auto saved = saveState (*p);
            const auto tree = juce::ValueTree::fromXml (textOf (saved));
            ASSERT_TRUE (tree.isValid());

            EXPECT_EQ (p->held.presetName, "FIRST");
            EXPECT_EQ (tree["presetName"].toString(), "FIRST");
            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.id);
                const int index = tembra::paramIndexOf (c.id);
                ASSERT_GE (index, 0);
                EXPECT_EQ (plainOf (*p, index), c.want);
                const auto child = tree.getChildWithProperty ("id", c.id);
                // Checked first, since a missing property would convert to 0 and pass for the
                // cases that want 0.
                ASSERT_TRUE (child.hasProperty ("value"));
                EXPECT_EQ ((float) child["value"], c.want);
            }

            // One load and save may tidy the damaged text, but a second one must change nothing
            // more.
            loadState (*p, saved);
            EXPECT_TRUE (saveState (*p) == saved) << "the saved state read back saves other bytes";
        }

        // Covers the two ways a parameter can lack a value: no PARAM at all, and a PARAM with an
        // id but no value attribute. Either way the default is read and then written out in full
        // by the next save.
        TEST_F (HostStateReading, AParameterTheStateLeavesOutOrGivesNoValueReadsItsDefaultAndIsSaved)
        {
            const int leftOut = tembra::paramIndexOf ("l2TimLevel");
            const int noValue = tembra::paramIndexOf ("echoLevel");
            ASSERT_GE (leftOut, 0);
            ASSERT_GE (noValue, 0);
            // getDefaultValue is on the 0 to 1 scale, so it is converted to the plain units that
            // plainOf and the saved text use.
            const auto defaultOf = [] (Processor& p, int index)
            {
                auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index]);
                return parameter->convertFrom0to1 (parameter->getDefaultValue());
            };

            auto p = newProcessor();
            // Both are moved off their defaults first, so that a load that simply left them alone
            // would be noticed.
            setPlain (*p, leftOut, 0.123f);
            setPlain (*p, noValue, 0.321f);
            ASSERT_NE (plainOf (*p, leftOut), defaultOf (*p, leftOut));

            loadState (*p, blockOf ("<VORN_TEMBRA presetName=\"GAPS\"><PARAM id=\"echoLevel\"/></VORN_TEMBRA>"));
            EXPECT_EQ (plainOf (*p, leftOut), defaultOf (*p, leftOut));
            EXPECT_EQ (plainOf (*p, noValue), defaultOf (*p, noValue));

            const auto saved = saveState (*p);
            const auto tree = juce::ValueTree::fromXml (textOf (saved));
            ASSERT_TRUE (tree.isValid());
            for (const char* id : { "l2TimLevel", "echoLevel" })
            {
                SCOPED_TRACE (id);
                const auto child = tree.getChildWithProperty ("id", id);
                ASSERT_TRUE (child.hasProperty ("value"));
                EXPECT_EQ ((float) child["value"], defaultOf (*p, tembra::paramIndexOf (id)));
            }

            // The new instance never had the two changed values, so equal bytes show that the save
            // alone carries the whole state.
            auto fresh = newProcessor();
            loadState (*fresh, saved);
            EXPECT_TRUE (saveState (*fresh) == saved) << "a fresh instance reads the save as something else";
        }

        // Ignoring a second copy on load is not enough: if it stayed in a tree that is saved
        // again, it could be read as the real part later on.
        TEST_F (HostStateReading, NoSecondCopyOfAPartStaysBehindToComeBackInALaterSave)
        {
            const auto block = editedState ([] (juce::ValueTree& tree)
                                            {
                // The stale VAIVEN is appended after the first and alone names shore 5, which
                // makes any use of it visible.
                juce::ValueTree stale ("VAIVEN");
                juce::ValueTree shore ("SHORE");
                shore.setProperty ("index", "5", nullptr);
                stale.appendChild (shore, nullptr);
                tree.appendChild (stale, nullptr);
                tree.appendChild (juce::ValueTree ("OUTS"), nullptr); });

            auto p = newProcessor();
            loadState (*p, block);
            EXPECT_FALSE (p->shores[5].has_value());

            // The elements are counted in the tree itself, because another load would read the
            // first of each and hide a second.
            const auto saved = juce::ValueTree::fromXml (textOf (saveState (*p)));
            int vaivens = 0, outs = 0;
            for (const auto& child : saved)
            {
                vaivens += child.hasType ("VAIVEN") ? 1 : 0;
                outs += child.hasType ("OUTS") ? 1 : 0;
            }
            EXPECT_EQ (vaivens, 1);
            EXPECT_EQ (outs, 1);
        }
    }
}

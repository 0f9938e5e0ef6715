/*
 * Checks how a MidiMap turns its MIDI links into a MIDI_MAP tree and an XML file and reads them
 * back, including what the reader makes of bad numbers, damaged bytes and files it has to refuse.
 * Most tests fill the map, pass it through fromTree or the default file, and compare getLinks()
 * with the expected links. The file tests use one map to find or write the default file and then
 * open a second one on the same path, so the write must come before the open. Where a file must
 * stay untouched, its size or modification time is compared as well.
 */
#include "TestProcessor.h"

#include "model/UserXml.h"

#include "support/HostileBytes.h"

#include <gtest/gtest.h>

namespace vorn::test
{
    namespace
    {
        // The tree as it comes back from its file: every property as text.
        juce::ValueTree throughXmlText (const juce::ValueTree& tree)
        {
            // The tree must be valid: createXml() returns null for an invalid one, and the result
            // is dereferenced unchecked.
            const auto text = tree.createXml()->toString();
            const auto xml = juce::parseXML (text);
            // Text that does not parse gives an invalid tree, which fromTree refuses, so a broken
            // round trip shows up as a failed fromTree in the caller.
            return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
        }

        juce::ValueTree treeOf (const juce::String& xmlText)
        {
            const auto xml = juce::parseXML (xmlText);
            return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
        }

        // Order counts as well as content, because the links are compared index by index.
        void expectSameLinks (const std::vector<MidiMap::Link>& a, const std::vector<MidiMap::Link>& b)
        {
            // The fatal check keeps the loop from indexing past the shorter list. It returns from
            // this helper only, so the calling test goes on after a size mismatch.
            ASSERT_EQ (a.size(), b.size());
            for (size_t i = 0; i < a.size(); ++i)
            {
                SCOPED_TRACE (testing::Message() << "link " << i);
                EXPECT_EQ (a[i].channel, b[i].channel);
                EXPECT_EQ (a[i].number, b[i].number);
                EXPECT_EQ (a[i].target, b[i].target);
                EXPECT_EQ (a[i].source, b[i].source);
                EXPECT_EQ (a[i].mode, b[i].mode);
                // Both lists have normally passed through the same 12-bit rounding, so a range
                // such as 0.1 to 0.9 matches here although neither list holds exactly those
                // values.
                EXPECT_FLOAT_EQ (a[i].min, b[i].min);
                EXPECT_FLOAT_EQ (a[i].max, b[i].max);
                EXPECT_EQ (a[i].invert, b[i].invert);
                EXPECT_EQ (a[i].pickup, b[i].pickup);
                // Tells the two layers apart: a link that came back in the wrong layer would match
                // in all the fields above and fail here.
                EXPECT_EQ (a[i].fromMap, b[i].fromMap);
            }
        }

        // A map holding one link of every kind in both layers.
        void fillEveryKind (MidiMap& map)
        {
            // The layers hold the target number plus one, hence the "+ 1" in each store, while
            // getLinks() reports the plain number. Target 0 is therefore stored as 1 and stays
            // distinct from a stored 0. Numbers from 100000 up stand for actions: 100006 is
            // written to the tree as action 6.
            auto& u = map.userLayer;
            u.storeCc (MidiMap::cellIndex (1, 1), 17 + 1, 0);                                                // defaults
            u.storeCc (MidiMap::cellIndex (2, 7), 10 + 1, MidiMap::packFlags (4, 0.25f, 0.75f, true, true)); // 14-bit, range
            u.storeCc (MidiMap::cellIndex (3, 20), 100006 + 1, MidiMap::packFlags (1, 0.0f, 1.0f, false, false));
            // A minimum above the maximum is a legal range and has to survive in that order.
            u.storeCc (MidiMap::cellIndex (16, 127), 443 + 1, MidiMap::packFlags (3, 1.0f, 0.0f, false, false));
            u.noteTarget[(size_t) MidiMap::cellIndex (10, 36)].store (0 + 1);
            u.storeNrpn (4, 16000, 435 + 1, MidiMap::packFlags (0, 0.1f, 0.9f, false, true));

            auto& m = map.mapLayer;
            m.storeCc (MidiMap::cellIndex (5, 74), 18 + 1, MidiMap::packFlags (2, 0.0f, 0.5f, false, false));
            m.noteTarget[(size_t) MidiMap::cellIndex (1, 40)].store (100001 + 1);
            m.storeNrpn (6, 3, 440 + 1, 0);
            // The name is written with the map layer's links and is dropped on reading when none
            // of those links is usable, so the stores above are needed for it to survive.
            map.controllerMapName = "PAD KNOBS";
        }
    }

    //==============================================================================
    TEST (MidiMapFile, EveryLinkKindSurvivesTreeTextAndFile)
    {
        TestProcessor proc;
        auto map = proc.makeMap();
        fillEveryKind (*map);
        const auto links = map->getLinks();
        // Six links from the user layer and three from the map layer.
        ASSERT_EQ (links.size(), 9u);

        // The same links take three routes, each adding a step: the tree in memory with typed
        // properties, the tree as text where every property is a string, and the real file.
        auto fromTree = proc.openMap (false);
        ASSERT_TRUE (fromTree->fromTree (map->toTree(), false));
        expectSameLinks (fromTree->getLinks(), links);
        EXPECT_EQ (fromTree->controllerMapName, "PAD KNOBS");
        // The count spans both layers: one NRPN link from the user layer and one from the map
        // layer.
        EXPECT_EQ (fromTree->nrpnLinkCount.load(), 2);

        auto fromText = proc.openMap (false);
        ASSERT_TRUE (fromText->fromTree (throughXmlText (map->toTree()), false));
        expectSameLinks (fromText->getLinks(), links);

        // Saving comes last, so the links in the two maps above come from the trees handed to them
        // and not from this file.
        ASSERT_TRUE (map->saveDefault());
        auto fromFile = proc.openMap();
        expectSameLinks (fromFile->getLinks(), links);
        EXPECT_EQ (fromFile->controllerMapName, "PAD KNOBS");
    }

    TEST (MidiMapFile, TreeShape)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);

        const auto empty = map->toTree();
        EXPECT_TRUE (empty.hasType ("MIDI_MAP"));
        // An empty map still writes its version, but no empty NOTES, NRPNS or CONTROLLER_MAP
        // groups.
        EXPECT_EQ (empty.getNumProperties(), 1);
        EXPECT_EQ ((int) empty["version"], 2);
        EXPECT_EQ (empty.getNumChildren(), 0);

        fillEveryKind (*map);
        const auto tree = map->toTree();
        // Four CC links stand directly under the root as children 0 to 3, then come one NOTES
        // group, one NRPNS group and one CONTROLLER_MAP, which makes seven. The user layer is
        // split by kind, while the map layer keeps its three links together in one group.
        ASSERT_EQ (tree.getNumChildren(), 7);
        EXPECT_TRUE (tree.getChild (3).hasType ("LINK"));
        EXPECT_TRUE (tree.getChild (4).hasType ("NOTES"));
        EXPECT_TRUE (tree.getChild (5).hasType ("NRPNS"));
        const auto cm = tree.getChild (6);
        EXPECT_TRUE (cm.hasType ("CONTROLLER_MAP"));
        EXPECT_EQ (cm["name"].toString(), "PAD KNOBS");
        ASSERT_EQ (cm.getNumChildren(), 3);
        // Inside CONTROLLER_MAP the kind can't be told from the parent element, so note and NRPN
        // links carry a source word. A CC link is the default and carries none.
        EXPECT_FALSE (cm.getChild (0).hasProperty ("source"));
        EXPECT_EQ (cm.getChild (1)["source"].toString(), "note");
        EXPECT_EQ (cm.getChild (2)["source"].toString(), "nrpn");
        EXPECT_EQ (cm.getChild (2)["param"].toString(), "padX");

        // A CC link with defaults writes only channel, cc and param.
        const auto plain = tree.getChild (0);
        EXPECT_EQ (plain.getNumProperties(), 3);
        EXPECT_EQ (plain["param"].toString(), "l1BocCutoff");

        const auto ranged = tree.getChild (1);
        EXPECT_EQ (ranged["mode"].toString(), "14bit");
        EXPECT_TRUE ((bool) ranged["invert"]);
        EXPECT_TRUE ((bool) ranged["pickup"]);
        // Target 100006 less the action base of 100000. A link holds either an action or a param,
        // not both.
        EXPECT_EQ (tree.getChild (2)["action"].toString(), "6");
        EXPECT_FALSE (tree.getChild (2).hasProperty ("param"));
    }

    TEST (MidiMapFile, ARangeOfAQuarterToThreeQuartersStoresItsTwelveBitFields)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        ASSERT_TRUE (map->fromTree (treeOf (R"(<MIDI_MAP version="2"><LINK channel="1" cc="7" param="l1TimColor" min="0.25" max="0.75"/></MIDI_MAP>)"), false));
        // Each end of the range is scaled by 4095 and rounded: 0.25 gives 1023.75 and becomes
        // 1024, 0.75 gives 3071.25 and becomes 3071. The minimum starts at bit 8 and the maximum
        // at bit 20, so the maximum reaches bit 31 and the arithmetic must be unsigned. Channel 1,
        // CC 7 is cell 7. The bits below 8 are zero because mode, invert and pickup are at their
        // defaults.
        EXPECT_EQ (map->userLayer.ccFlags[7].load(), 1024u << 8 | 3071u << 20);
        const auto links = map->getLinks();
        ASSERT_EQ (links.size(), 1u);
        // Reading divides by 4095 again, so 0.25 comes back as about 0.25006. Comparing with 0.25
        // itself would fail.
        EXPECT_FLOAT_EQ (links[0].min, 1024.0f / 4095.0f);
        EXPECT_FLOAT_EQ (links[0].max, 3071.0f / 4095.0f);
    }

    TEST (MidiMapFile, ModeWords)
    {
        // Case and surrounding spaces don't matter, several spellings share a mode, and an empty
        // or unknown word falls back to 0 rather than failing.
        const std::pair<const char*, int> cases[] = {
            { "absolute", 0 },
            { "", 0 },
            { "knob", 0 },
            { "relative", 1 },
            { " RELATIVE ", 1 },
            { "relative-twos", 1 },
            { "twos", 1 },
            { "relative-offset", 2 },
            { "offset", 2 },
            { "BinOffset", 2 },
            { "relative-signbit", 3 },
            { "signbit", 3 },
            { "signed", 3 },
            { "14bit", 4 },
            { "14-bit", 4 },
            { "fine", 4 },
        };
        for (const auto& [word, mode] : cases)
            EXPECT_EQ (MidiMap::parseMode (word), mode) << "'" << word << "'";

        // The word written for a mode must be one that the parser reads as that same mode, or
        // saved files would change meaning when loaded.
        for (int mode = 0; mode <= 4; ++mode)
            EXPECT_EQ (MidiMap::parseMode (MidiMap::modeWord (mode)), mode);
    }

    //==============================================================================
    // One LINK read from text, as a file would hold it, and what the map keeps of it.
    TEST (MidiMapFileReader, ClampsMapsNonFiniteNumbersToDefaultsAndSkipsWhatItCannotUse)
    {
        struct Case
        {
            const char* group; // "" for a LINK under the root
            const char* attributes;
            // When false, the link is dropped and the expected values after it are not looked at.
            bool kept;
            // The source is 0 for a CC, 1 for a note and 2 for an NRPN.
            int channel, number, target, source;
            float min, max;
            bool invert;
        };
        // Finite numbers are clamped: channel 17 with cc 200 becomes 16 and 127, while under NRPNS
        // 200 stays, since numbers there run to 16383. Text that is no number, or overflows like
        // 1e400, gives the default instead, so that cc becomes 0 and not 127. A range of 0.5 to
        // 0.25 keeps its order as 2048 and 1024 over 4095. An action beats a param, a source word
        // beats the enclosing group, and note links lose mode and range. An unknown param or an
        // unusable action drops the whole link, as no default target exists.
        const Case cases[] = {
            { "", R"(channel="0" cc="5" param="l1Level")", true, 1, 5, 1, 0, 0.0f, 1.0f, false },
            { "", R"(channel="17" cc="200" param="l1Level")", true, 16, 127, 1, 0, 0.0f, 1.0f, false },
            { "NRPNS", R"(channel="2" cc="200" param="l1Level")", true, 2, 200, 1, 2, 0.0f, 1.0f, false },
            { "NRPNS", R"(channel="2" cc="99999999999999" param="l1Level")", true, 2, 16383, 1, 2, 0.0f, 1.0f, false },
            { "", R"(channel="inf" cc="nan" param="l1Level")", true, 1, 0, 1, 0, 0.0f, 1.0f, false },
            { "", R"(channel="-1e400" cc="1e400" param="l1Level")", true, 1, 0, 1, 0, 0.0f, 1.0f, false },
            { "", R"(channel="x" cc="seven" param="l1Level")", true, 1, 0, 1, 0, 0.0f, 1.0f, false },
            { "", R"(cc="3" param="l1Level" min="nan" max="-inf")", true, 1, 3, 1, 0, 0.0f, 1.0f, false },
            { "", R"(cc="3" param="l1Level" min="-2" max="7")", true, 1, 3, 1, 0, 0.0f, 1.0f, false },
            { "", R"(cc="3" param="l1Level" min="0.5" max="0.25" invert="true")", true, 1, 3, 1, 0, 2048.0f / 4095.0f, 1024.0f / 4095.0f, true },
            { "", R"(cc="3" param="l1Level" invert="nan")", true, 1, 3, 1, 0, 0.0f, 1.0f, false },
            { "", R"(cc="3" param="padW")", true, 1, 3, 443, 0, 0.0f, 1.0f, false },
            { "", R"(cc="3" action="3")", true, 1, 3, 100003, 0, 0.0f, 1.0f, false },
            { "", R"(cc="3" action="2" param="l1Level")", true, 1, 3, 100002, 0, 0.0f, 1.0f, false },
            { "NOTES", R"(channel="4" cc="64" param="l1On" mode="14bit" min="0.5")", true, 4, 64, 0, 1, 0.0f, 1.0f, false },
            { "NOTES", R"(cc="64" param="l1On" source="nrpn")", true, 1, 64, 0, 2, 0.0f, 1.0f, false },
            { "CONTROLLER_MAP", R"(cc="64" param="l1On" source="NOTE")", true, 1, 64, 0, 1, 0.0f, 1.0f, false },
            { "", R"(cc="3" param="noSuchId")", false, 0, 0, 0, 0, 0.0f, 0.0f, false },
            { "", R"(cc="3")", false, 0, 0, 0, 0, 0.0f, 0.0f, false },
            { "", R"(cc="3" action="-5")", false, 0, 0, 0, 0, 0.0f, 0.0f, false },
            { "", R"(cc="3" action="9")", false, 0, 0, 0, 0, 0.0f, 0.0f, false },
            { "", R"(cc="3" action="nan")", false, 0, 0, 0, 0, 0.0f, 0.0f, false },
            { "", R"(cc="3" action="RANDOM")", false, 0, 0, 0, 0, 0.0f, 0.0f, false },
            { "", R"(cc="3" action="-99999999999")", false, 0, 0, 0, 0, 0.0f, 0.0f, false },
        };

        TestProcessor proc;
        auto map = proc.makeMap (false);

        for (const auto& c : cases)
        {
            const juce::String link = juce::String ("<LINK ") + c.attributes + "/>";
            const juce::String group (c.group);
            // A CC link goes straight under the root; the other cases are wrapped in their group
            // element, and only CONTROLLER_MAP gets a name.
            const auto body = group.isEmpty()             ? link
                              : group == "CONTROLLER_MAP" ? "<CONTROLLER_MAP name=\"X\">" + link + "</CONTROLLER_MAP>"
                                                          : "<" + group + ">" + link + "</" + group + ">";
            SCOPED_TRACE (body.toStdString());

            // One map serves all cases because fromTree replaces everything the previous case
            // left. It returns true even when the only link is dropped: the root type decides, not
            // the links.
            ASSERT_TRUE (map->fromTree (treeOf ("<MIDI_MAP version=\"2\">" + body + "</MIDI_MAP>"), false));
            const auto links = map->getLinks();
            // Must be fatal, since the checks below read links[0].
            ASSERT_EQ (links.size(), c.kept ? 1u : 0u);
            if (! c.kept)
                continue;
            EXPECT_EQ (links[0].channel, c.channel);
            EXPECT_EQ (links[0].number, c.number);
            EXPECT_EQ (links[0].target, c.target);
            EXPECT_EQ (links[0].source, c.source);
            EXPECT_FLOAT_EQ (links[0].min, c.min);
            EXPECT_FLOAT_EQ (links[0].max, c.max);
            EXPECT_EQ (links[0].invert, c.invert);
        }
    }

    TEST (MidiMapFileReader, NumbersOfATreeBuiltInMemoryAreCheckedToo)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        juce::ValueTree root ("MIDI_MAP");
        juce::ValueTree link ("LINK");
        // These properties hold real doubles, so no text parsing stands between them and the
        // reader. Converting NaN or 1e300 straight to int is undefined in C++, so the range has to
        // be checked before the conversion.
        link.setProperty ("channel", std::numeric_limits<double>::quiet_NaN(), nullptr);
        link.setProperty ("cc", 1.0e300, nullptr);
        link.setProperty ("param", "l1Level", nullptr);
        link.setProperty ("max", std::numeric_limits<double>::infinity(), nullptr);
        // NaN compares unequal to zero, so a plain conversion to bool would turn pickup on. The
        // reader has to give false.
        link.setProperty ("pickup", std::numeric_limits<double>::quiet_NaN(), nullptr);
        root.appendChild (link, nullptr);

        ASSERT_TRUE (map->fromTree (root, false));
        const auto links = map->getLinks();
        ASSERT_EQ (links.size(), 1u);
        EXPECT_EQ (links[0].channel, 1);
        // 1e300 is huge but finite, so it is clamped to 127 rather than replaced by the default 0.
        EXPECT_EQ (links[0].number, 127);
        EXPECT_FLOAT_EQ (links[0].max, 1.0f);
        EXPECT_FALSE (links[0].pickup);
    }

    TEST (MidiMapFileReader, TheLaterOfTwoLinksOnOneCcWinsAndBothLinksToOneTargetStay)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        ASSERT_TRUE (map->fromTree (treeOf (R"(<MIDI_MAP version="2">
            <LINK channel="1" cc="7" param="l1Level"/>
            <LINK channel="1" cc="7" param="l1Pan"/>
            <LINK channel="1" cc="8" param="l1Pan"/>
            <BOGUS channel="1" cc="9" param="l1Pan"/>
            </MIDI_MAP>)"),
                                    false));
        const auto links = map->getLinks();
        // A cell holds one link, so the second line for CC 7 overwrites l1Level (1) with l1Pan
        // (2). CC 8 is another cell and may share that target. The BOGUS element is skipped
        // without spoiling the rest.
        ASSERT_EQ (links.size(), 2u);
        EXPECT_EQ (links[0].target, 2);
        EXPECT_EQ (links[1].target, 2);
    }

    TEST (MidiMapFileReader, AControllerMapWithoutUsableLinksLeavesNoName)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        // The root has no version here and is still accepted.
        ASSERT_TRUE (map->fromTree (treeOf (R"(<MIDI_MAP><CONTROLLER_MAP name="GHOST"><LINK cc="1" param="nope"/></CONTROLLER_MAP></MIDI_MAP>)"), false));
        EXPECT_TRUE (map->getLinks().empty());
        EXPECT_TRUE (map->controllerMapName.isEmpty());
    }

    TEST (MidiMapFileReader, AnotherTreeChangesNothingAMapTreeReplacesEverythingAndResetsPickup)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        // Writes straight into cell 5, where a stored 3 means target 2.
        map->userLayer.storeCc (5, 3, 0);
        // Read after the direct store, so that only the fromTree calls below can account for a
        // change.
        const auto generation = map->generation.load();

        EXPECT_FALSE (map->fromTree (treeOf (R"(<VORN_TEMBRA><LINK cc="1" param="l1Level"/></VORN_TEMBRA>)"), false));
        // An invalid tree is refused just like one with another root type, and both leave links
        // and generation alone.
        EXPECT_FALSE (map->fromTree ({}, false));
        EXPECT_EQ (map->getLinks().size(), 1u);
        EXPECT_EQ (map->generation.load(), generation);

        // A childless MIDI_MAP is a valid map with no links, so it clears everything, and the
        // generation moves by exactly one.
        EXPECT_TRUE (map->fromTree (juce::ValueTree ("MIDI_MAP"), false));
        EXPECT_TRUE (map->getLinks().empty());
        EXPECT_EQ (map->generation.load(), generation + 1);
    }

    //==============================================================================
    TEST (MidiMapFileReader, BadFilesLeaveTheMapEmptyAndTheFileAsItWas)
    {
        // These tags are opened and never closed. A reader that recurses once per level would need
        // 200000 nested calls, so the depth has to be limited before parsing.
        const juce::String tooDeep = juce::String::repeatedString ("<a>", 200000);
        // Well-formed and with a usable link, so an empty map shows that the file was refused for
        // its size: the padding alone is 9437184 bytes.
        const juce::String tooLarge = "<MIDI_MAP><LINK channel=\"1\" cc=\"1\" param=\"l1Level\"/>"
                                      + juce::String::repeatedString (" ", 9 * 1024 * 1024) + "</MIDI_MAP>";
        // Nesting that a count of tags alone misses: "/>" inside values and text.
        const juce::String hiddenDeep = juce::String::repeatedString ("<a x=\"/>\">/>", 200000);
        // Raw bytes: a juce::String cannot hold the broken UTF-8 of the garbage case safely.
        const std::string cases[] = {
            "",
            "not xml at all",
            bytesOf (hiddenDeep),
            "<!DOCTYPE M [<!ENTITY a \"x&a;\">]><MIDI_MAP name=\"&a;\"/>",
            "<MIDI_MAP><LINK channel=\"1\" cc=\"1\" param=\"l1Level\"",
            "<OTHER><LINK channel=\"1\" cc=\"1\" param=\"l1Level\"/></OTHER>",
            "<!DOCTYPE x SYSTEM \"/etc/passwd\"><MIDI_MAP>&x;</MIDI_MAP>",
            bytesOf (tooDeep),
            bytesOf (tooLarge),
            std::string ("\xff\xfe\x00\x01\x80\x81garbage", 13),
            "<MIDI_MAP><?x?>t</MIDI_MAP>",
        };

        TestProcessor proc;
        for (const auto& text : cases)
        {
            // Cut to 60 characters because some cases run to megabytes.
            SCOPED_TRACE (text.substr (0, 60));
            auto first = proc.makeMap();
            const auto file = first->defaultFile();
            ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
            // (Writing no data removes the file, so the empty case is written as text.)
            ASSERT_TRUE (text.empty() ? file.replaceWithText ({}) : file.replaceWithData (text.data(), text.size()));
            // 1 January 2001, as months count from 0. With a time far in the past, any rewrite
            // shows; a rewrite right after creation could otherwise carry the same time stamp.
            const auto old = juce::Time (2001, 0, 1, 0, 0);
            ASSERT_TRUE (file.setLastModificationTime (old));
            // Taken before the map opens the file. Together with the time it shows that a refused
            // file is neither emptied nor replaced, so its owner can still repair it.
            const auto size = file.getSize();

            auto map = proc.openMap();
            EXPECT_TRUE (map->getLinks().empty());
            EXPECT_EQ (file.getSize(), size);
            EXPECT_EQ (file.getLastModificationTime(), old);
        }
    }

    TEST (MidiMapFileReader, BrokenUtf8InTheFileIsReplacedAndTheGoodTextAroundItIsKept)
    {
        // The UTF-8 bytes of U+FFFD, the replacement character. One is expected for each unusable
        // byte: a lone F0 gives one, the overlong pair C0 80 gives two, and the encoded surrogate
        // ED A0 80 gives three. The valid C3 89 beside them must come through unchanged.
        const std::string R = "\xef\xbf\xbd";
        const std::pair<const char*, std::string> cases[] = {
            { "VAIV\xc3\x89N", "VAIV\xc3\x89N" },
            { "VAIV\xc3\x89N \xf0", "VAIV\xc3\x89N " + R },
            { "\xc3\x89 \xc0\x80", "\xc3\x89 " + R + R },
            { "\xc3\x89 \xed\xa0\x80", "\xc3\x89 " + R + R + R },
        };

        TestProcessor proc;
        for (const auto& [name, expected] : cases)
        {
            SCOPED_TRACE (name);
            // Needed only for its default path; the bytes are written by hand because saving would
            // produce valid text.
            auto first = proc.makeMap();
            const std::string bytes = std::string ("<MIDI_MAP version=\"2\"><CONTROLLER_MAP name=\"") + name
                                      + "\"><LINK channel=\"1\" cc=\"7\" param=\"l1Level\"/></CONTROLLER_MAP></MIDI_MAP>";
            ASSERT_TRUE (first->defaultFile().getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (first->defaultFile().replaceWithData (bytes.data(), bytes.size()));

            auto map = proc.openMap (false);
            ASSERT_EQ (map->getLinks().size(), 1u);
            // Compared as bytes, so that a wrongly decoded character can't look equal.
            EXPECT_EQ (bytesOf (map->controllerMapName), expected);
        }
    }

    TEST (MidiMapFileReader, DamagedBytesNeverCrashTheReaderAndAGoodFileStillReadsTheSame)
    {
        TestProcessor proc;
        auto source = proc.makeMap();
        fillEveryKind (*source);
        // Holds a two-byte and a three-byte character, so that damage can split sequences of both
        // lengths.
        source->controllerMapName = juce::String::fromUTF8 ("VAIV\xc3\x89N \xe2\x82\xac");
        ASSERT_TRUE (source->saveDefault());
        juce::MemoryBlock saved;
        ASSERT_TRUE (source->defaultFile().loadFileAsData (saved));
        const auto good = withRawCharacters (std::string (static_cast<const char*> (saved.getData()), saved.getSize()));
        // Makes sure the characters stand in the file as raw bytes. As numeric references the file
        // would be plain ASCII, and mangling it could not cut through a multi-byte sequence.
        ASSERT_NE (good.find ("VAIV\xc3\x89N \xe2\x82\xac"), std::string::npos);

        // The fixed seed makes a failing round repeatable by its number.
        juce::Random random (3);
        int read = 0;
        for (int round = 0; round < 600; ++round)
        {
            // Every fourth round, 150 in all, uses pure noise; the other 450 damage the good file,
            // which gets further into the reader.
            const auto bytes = round % 4 == 0 ? randomBytes (random, 300) : mangled (good, random);
            ASSERT_TRUE (source->defaultFile().replaceWithData (bytes.data(), bytes.size()));
            auto map = proc.openMap (false);
            ASSERT_TRUE (holdsWellFormedUtf8 (map->controllerMapName)) << round;
            // Covers the text that a later save would write, not only the name.
            ASSERT_TRUE (holdsWellFormedUtf8 (map->toTree().createXml()->toString())) << round;
            read += map->getLinks().empty() ? 0 : 1;
        }
        // Without this the loop would also pass if the reader refused every file, since an empty
        // map meets the checks above.
        EXPECT_GT (read, 50); // many mangled files are still maps

        ASSERT_TRUE (source->defaultFile().replaceWithData (good.data(), good.size()));
        // The source map kept its links in memory while its file was overwritten, so it still
        // serves as the reference.
        auto again = proc.openMap (false);
        expectSameLinks (again->getLinks(), source->getLinks());
        EXPECT_EQ (again->controllerMapName, source->controllerMapName);
    }

    TEST (MidiMapFileReader, StartingReadsTheFileWithoutRewritingIt)
    {
        TestProcessor proc;
        auto first = proc.makeMap();
        // linkUser takes the plain target number, unlike the layer stores, which take it plus one.
        first->linkUser (MidiMap::controlChange, 1, 21, 17);
        ASSERT_TRUE (first->saveDefault());
        const auto file = first->defaultFile();
        const auto old = juce::Time (2001, 0, 1, 0, 0);
        ASSERT_TRUE (file.setLastModificationTime (old));

        auto second = proc.openMap();
        ASSERT_EQ (second->getLinks().size(), 1u);
        EXPECT_EQ (second->getLinks()[0].target, 17);
        EXPECT_EQ (file.getLastModificationTime(), old);
    }

    //==============================================================================
    TEST (MidiMapFile, TheFileLiesInTheMusicFolderUnderTheProductName)
    {
        TestProcessor proc;
        auto map = proc.makeMap();
        const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        EXPECT_EQ (map->defaultFile(), music.getChildFile ("Karvolab/VORN TEMBRA/MIDI Map.xml"));
        EXPECT_EQ (MidiMap::controllersFolder(), music.getChildFile ("Karvolab/Controllers"));
        EXPECT_TRUE (music.isAChildOf (juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}))));
    }

    TEST (MidiMapFile, SavingWritesUtf8XmlWithCrLfLines)
    {
        TestProcessor proc;
        auto map = proc.makeMap();
        fillEveryKind (*map);
        ASSERT_TRUE (map->saveDefault());
        const auto text = map->defaultFile().loadFileAsString();
        // The byte order and line ends are part of the check: the text must start with the
        // declaration itself, followed by CR LF.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
        EXPECT_TRUE (text.contains ("\r\n"));
        // With all CR LF pairs removed, any line feed left over stood alone: "a\r\nb\nc" would
        // become "ab\nc" and fail.
        EXPECT_FALSE (text.replace ("\r\n", "").contains ("\n"));
    }

    TEST (MidiMapFile, AFailedSaveIsReportedAndLeavesNoFile)
    {
        TestProcessor proc;
        {
            auto map = proc.makeMap();
            // A plain file where the product folder should be: the folder cannot be made.
            const auto folder = map->defaultFile().getParentDirectory();
            // Only the parent is created, which leaves the product folder's own name free for the
            // blocking file.
            ASSERT_TRUE (folder.getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (folder.replaceWithText ("in the way"));
            map->linkUser (MidiMap::controlChange, 1, 1, 1);
            EXPECT_FALSE (map->saveDefault());
            EXPECT_FALSE (map->forget (1));
            // toTree() yields a valid map tree, so false here comes from the save and not from the
            // tree. With saving on, a caller can't read false as "nothing was loaded".
            EXPECT_FALSE (map->fromTree (map->toTree(), true));
            // A failed save must not remove what stands in its way.
            EXPECT_TRUE (folder.existsAsFile());
        }
        {
            auto map = proc.makeMap (false);
            EXPECT_FALSE (map->saveDefault()) << "a map that writes no files reports that nothing was written";
            EXPECT_FALSE (map->defaultFile().exists());
        }
    }

    TEST (MidiMapFile, RestoringATreeWithSavingRewritesTheFile)
    {
        TestProcessor proc;
        auto map = proc.makeMap();
        // The true asks for a save after loading. The link names no channel and takes the default
        // 1.
        ASSERT_TRUE (map->fromTree (treeOf (R"(<MIDI_MAP><LINK cc="9" param="l2Level"/></MIDI_MAP>)"), true));
        // A second map shows that the link reached the file and not only the first map's memory.
        auto reread = proc.openMap();
        ASSERT_EQ (reread->getLinks().size(), 1u);
        EXPECT_EQ (reread->getLinks()[0].target, 51);
    }

    TEST (MidiMapFile, DestroyingTheMapWritesNothing)
    {
        TestProcessor proc;
        auto map = proc.makeMap();
        map->linkUser (MidiMap::controlChange, 1, 1, 1);
        map->setJobs (MidiMap::buildJobTable());
        // Destroys the map before the check; left to the end of the scope, its destructor would
        // run too late to be tested.
        map.reset();
        // Checks the outer folder, so even an empty directory left behind by linking, setting jobs
        // or destruction would fail. Changes reach the disk only through a call that saves.
        EXPECT_FALSE (karvolabFolder().exists());
    }
}

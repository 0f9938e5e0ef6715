/*
 * Checks the parts of MidiMap that need no MIDI block: packing of link flags, table positions,
 * target numbers, and how links are learned, forgotten, listed and described. A link sits in one
 * of two layers, userLayer or mapLayer, and is stored as target + 1, so that 0 can mean an
 * unlinked cell. Tests that fill a layer directly therefore write 18 for target 17, while
 * linkUser, forget and getLinks work with the plain target.
 */
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn::test
{
    namespace
    {
        // Counts through getLinks, so a link is found in either layer, whether it comes from a CC,
        // a note or an NRPN.
        int linksTo (const MidiMap& map, int target)
        {
            int n = 0;
            for (const auto& l : map.getLinks())
                if (l.target == target)
                    ++n;
            return n;
        }
    }

    //==============================================================================
    TEST (MidiMapFlags, PackAndUnpackAsTheTableSays)
    {
        // The word holds the mode in bits 0 to 2, invert in bit 3, pickup in bit 4, min in bits 8
        // to 19 and max in bits 20 to 31. With 12 bits for each end, a range comes back in steps
        // of 1/4095: 0.25 is 1023.75 steps, is stored as 1024 and reads as about 0.25006.
        struct Case
        {
            int mode;
            float min, max;
            bool invert, pickup;
            std::uint32_t word;
            int modeBack;
            float minBack, maxBack;
        };
        const float nan = std::nanf ("");
        // A word of 0 has to read as the full range, because links are stored with flags 0 to mean
        // absolute over 0..1. The price is that a plain 0..0 range cannot be kept.
        const Case cases[] = {
            { 0, 0.0f, 1.0f, false, false, 0xFFF00000u, 0, 0.0f, 1.0f },
            { 0, 0.5f, 1.0f, false, false, 0xFFF00000u | 2048u << 8, 0, 2048.0f / 4095.0f, 1.0f }, // 2047.5 to even
            { 0, 0.25f, 0.75f, false, false, 1024u << 8 | 3071u << 20, 0, 1024.0f / 4095.0f, 3071.0f / 4095.0f },
            { 4, 0.0f, 1.0f, true, true, 0xFFF00000u | 4u | 8u | 16u, 4, 0.0f, 1.0f },
            { 3, 1.0f, 0.0f, false, false, 3u | 4095u << 8, 3, 1.0f, 0.0f },   // a range running backwards
            { 1, -0.5f, 2.0f, false, false, 1u | 0xFFF00000u, 1, 0.0f, 1.0f }, // clamped
            { 2, nan, nan, false, false, 2u | 0xFFF00000u, 2, 0.0f, 1.0f },    // non-finite: defaults
            { 9, 0.0f, 1.0f, false, false, 4u | 0xFFF00000u, 4, 0.0f, 1.0f },  // mode clamped to 0..4
            { 0, 0.0f, 0.0f, false, false, 0u, 0, 0.0f, 1.0f },                // packs to 0: reads as 0..1
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "mode " << c.mode << " min " << c.min << " max " << c.max);
            const auto word = MidiMap::packFlags (c.mode, c.min, c.max, c.invert, c.pickup);
            // The word itself is compared too, since a layout change made alike in both functions
            // would still survive the round trip.
            EXPECT_EQ (word, c.word);

            MidiMap::Link l;
            MidiMap::unpackFlags (word, l);
            EXPECT_EQ (l.mode, c.modeBack);
            EXPECT_FLOAT_EQ (l.min, c.minBack);
            EXPECT_FLOAT_EQ (l.max, c.maxBack);
            EXPECT_EQ (l.invert, c.invert);
            EXPECT_EQ (l.pickup, c.pickup);
        }
    }

    TEST (MidiMapFlags, ModeBitsReadBackWithBitTwoMeaningFourteenBit)
    {
        // Bit 2 wins over the two bits below it. packFlags clamps the mode to 0..4, so the words
        // with 5 and 7 have to be written by hand.
        const std::pair<std::uint32_t, int> cases[] = { { 1u, 1 }, { 2u, 2 }, { 3u, 3 }, { 4u, 4 }, { 7u, 4 }, { 5u, 4 } };
        for (const auto& [bits, mode] : cases)
        {
            MidiMap::Link l;
            MidiMap::unpackFlags (bits | 0xFFF00000u, l);
            EXPECT_EQ (l.mode, mode) << "bits " << bits;
        }
    }

    TEST (MidiMapIndices, CellsAndNrpnKeysStayInsideTheTables)
    {
        struct Case
        {
            int channel, number, cell;
        };
        // The cell is (channel - 1) * 128 + number, 2048 cells in all. The channel is clamped but
        // the number is masked: 17 and 200 become channel 16 and 200 & 127 = 72, so 15 * 128 + 72
        // = 1992, and number -1 turns into 127, not 0.
        const Case cells[] = {
            { 1, 0, 0 },
            { 1, 127, 127 },
            { 2, 0, 128 },
            { 16, 127, 2047 },
            { 0, 5, 5 },       // channel clamped to 1
            { 17, 200, 1992 }, // channel clamped to 16, number masked to 72
            { -40, -1, 127 },
        };
        for (const auto& c : cells)
            EXPECT_EQ (MidiMap::cellIndex (c.channel, c.number), c.cell) << c.channel << "/" << c.number;

        // The channel sits above a 14-bit number and 1 is added: 16384 + 300 + 1 = 16685. Unlike
        // in cellIndex, the channel is not lowered by one first.
        EXPECT_EQ (MidiMap::nrpnKey (1, 300), (1 << 14 | 300) + 1);
        EXPECT_EQ (MidiMap::nrpnKey (16, 16383), (16 << 14 | 16383) + 1);
        EXPECT_EQ (MidiMap::nrpnKey (99, 20000), MidiMap::nrpnKey (16, 20000 & 16383));
    }

    //==============================================================================
    TEST (MidiMapTargets, KindsFollowTheParameterClasses)
    {
        TestProcessor proc;
        auto map = proc.makeMap();

        EXPECT_TRUE (map->isOnOffTarget (0));   // 1 LINE, a switch
        EXPECT_TRUE (map->isOnOffTarget (402)); // MIDI IN, a two-way choice
        EXPECT_FALSE (map->isOnOffTarget (7));  // TIMBRE MODEL, seven choices
        EXPECT_TRUE (map->isSteppedTarget (7));
        EXPECT_FALSE (map->isOnOffTarget (440)); // the pad parameters are never on/off
        // Targets form two ranges, parameters 0 to 443 and actions 100000 to 100008. These checks
        // sit on the edges, so a new parameter or action at the end of its range moves them.
        EXPECT_TRUE (map->isParameterTarget (443));
        EXPECT_FALSE (map->isTarget (444));
        EXPECT_FALSE (map->isTarget (99999));
        EXPECT_TRUE (map->isTarget (100000));
        EXPECT_TRUE (map->isTarget (100008));
        EXPECT_FALSE (map->isTarget (100009));
        EXPECT_FALSE (map->isTarget (-1));
    }

    TEST (MidiMapTargets, AnEmptyParameterSlotIsNoTarget)
    {
        TestProcessor proc;
        auto params = proc.targets();
        // A target is a position in this list. Emptying entry 5 leaves a gap and moves nothing, so
        // 6 keeps its number.
        params[5] = nullptr;
        MidiMap map (params, "VORN TEMBRA", false);
        EXPECT_FALSE (map.isParameterTarget (5));
        EXPECT_TRUE (map.isParameterTarget (6));
    }

    //==============================================================================
    TEST (MidiMapLearn, LearningACcLeavesExactlyOneLinkToTheTarget)
    {
        TestProcessor proc;
        const int target = 17;
        const auto t = target + 1;

        // Where the target was linked before the learn.
        const std::function<void (MidiMap&)> before[] = {
            [&] (MidiMap& m)
            { m.userLayer.storeCc (MidiMap::cellIndex (2, 10), t, 0); },
            [&] (MidiMap& m)
            { m.userLayer.noteTarget[(size_t) MidiMap::cellIndex (1, 60)].store (t); },
            [&] (MidiMap& m)
            { m.userLayer.storeNrpn (1, 300, t, 0); },
            [&] (MidiMap& m)
            { m.mapLayer.storeCc (MidiMap::cellIndex (3, 1), t, 0); },
            [&] (MidiMap& m)
            { m.mapLayer.noteTarget[(size_t) MidiMap::cellIndex (4, 64)].store (t); },
            [&] (MidiMap& m)
            { m.mapLayer.storeNrpn (5, 1000, t, 0); },
        };

        for (size_t k = 0; k < std::size (before); ++k)
        {
            SCOPED_TRACE (testing::Message() << "case " << k);
            auto map = proc.makeMap (false);
            before[k](*map);
            // The stored 12 is target 11. Its survival shows that the learn removes links by
            // target and does not empty the layer.
            map->userLayer.storeCc (MidiMap::cellIndex (1, 2), 12, 0); // another target stays
            map->linkUser (MidiMap::controlChange, 1, 21, target);

            EXPECT_EQ (linksTo (*map, target), 1);
            EXPECT_EQ (linksTo (*map, 11), 1);
            const auto& cell = map->userLayer.ccTarget[(size_t) MidiMap::cellIndex (1, 21)];
            EXPECT_EQ (cell.load(), t);
            EXPECT_EQ (map->userLayer.ccFlags[(size_t) MidiMap::cellIndex (1, 21)].load(), MidiMap::kLearnedFlags);
        }
    }

    TEST (MidiMapLearn, ACcTakenFromTheControllerMapNoLongerDrivesItsOldTarget)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        const int cell = MidiMap::cellIndex (1, 21);
        // The controller map already uses this CC for target 30. If its entry were not cleared,
        // the CC would have a link in both layers, with two different targets.
        map->mapLayer.storeCc (cell, 30 + 1, 0);
        map->mapLayer.noteTarget[(size_t) MidiMap::cellIndex (1, 60)].store (31 + 1);

        map->linkUser (MidiMap::controlChange, 1, 21, 17);
        EXPECT_EQ (map->mapLayer.ccTarget[(size_t) cell].load(), 0);

        // Notes are handled differently: the user link to target 0 is stored as 1, and the
        // controller map keeps its 32, which is target 31.
        map->linkUser (MidiMap::note, 1, 60, 0);
        EXPECT_EQ (map->mapLayer.noteTarget[(size_t) MidiMap::cellIndex (1, 60)].load(), 32)
            << "learning a note leaves the controller map's note links alone";
        EXPECT_EQ (map->userLayer.noteTarget[(size_t) MidiMap::cellIndex (1, 60)].load(), 1);
    }

    TEST (MidiMapLearn, AnNrpnFindsItsOwnSlotAndIsDroppedWhenTheLayerIsFull)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        map->userLayer.storeNrpn (1, 300, 5 + 1, 0);
        map->linkUser (MidiMap::nrpn, 1, 300, 6);
        EXPECT_EQ (map->userLayer.countNrpnLinks(), 1) << "the same NRPN reuses its slot";
        // The slot now holds target 6 instead of 5, so a slot is matched by channel and number,
        // not by target.
        EXPECT_EQ (map->userLayer.nrpnSlots[0].target.load(), 7);
        EXPECT_EQ (map->userLayer.nrpnSlots[0].flags.load(), MidiMap::kLearnedFlags);

        // One slot is already taken by channel 1, number 300, so this offers one NRPN more than
        // the layer can hold. The last store finds no room and the count stops at kNrpnSlots.
        for (int n = 0; n < MidiMap::kNrpnSlots; ++n)
            map->userLayer.storeNrpn (2, n, 20 + 1, 0);
        EXPECT_EQ (map->userLayer.countNrpnLinks(), MidiMap::kNrpnSlots);

        map->linkUser (MidiMap::nrpn, 3, 5000, 40);
        EXPECT_EQ (linksTo (*map, 40), 0);
        EXPECT_FALSE (map->userLayer.storeNrpn (3, 5001, 41, 0));
    }

    TEST (MidiMapLearn, ArmingTakesBaselinesAndRefusesTargetsOutsideTheSpace)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        // The two counters get different values, so the baselines below show which counter each
        // was copied from. The hints start as true to make their reset visible.
        map->midiBlocks = 7;
        map->learnKeys = 3;
        map->keyHintShown = map->timeoutHintShown = true;

        EXPECT_TRUE (map->armLearn (17, 1234u));
        EXPECT_EQ (map->learnTarget.load(), 17);
        EXPECT_EQ (map->learnStartMs, 1234u);
        EXPECT_EQ (map->midiBlocksAtArm, 7);
        EXPECT_EQ (map->learnKeysAtArm, 3);
        EXPECT_FALSE (map->keyHintShown);
        EXPECT_FALSE (map->timeoutHintShown);

        // These are the numbers just outside both target ranges. A refused call must leave the
        // learn already in progress alone.
        for (int bad : { -1, 444, 99999, 100009 })
        {
            EXPECT_FALSE (map->armLearn (bad, 0u)) << bad;
            EXPECT_EQ (map->learnTarget.load(), 17);
        }

        map->cancelLearn();
        EXPECT_EQ (map->learnTarget.load(), -1);
    }

    TEST (MidiMapLearn, TheTimeOutSurvivesAWrapOfTheMillisecondCounter)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        struct Case
        {
            std::uint32_t start, now;
            bool timedOut;
        };
        // The limit is 4000 ms, and an age of exactly 4000 counts as timed out. The age has to
        // come from unsigned subtraction, which holds across the wrap. Comparing now with start +
        // 4000 would put the third row's deadline at 0xFFFFFFA0, and 0x100 would look earlier than
        // that.
        const Case cases[] = {
            { 1000u, 4999u, false },
            { 1000u, 5000u, true },
            { 0xFFFFF000u, 0x00000100u, true },  // 4352 ms across the wrap
            { 0xFFFFFF00u, 0x00000100u, false }, // 512 ms across the wrap
        };
        for (const auto& c : cases)
        {
            map->armLearn (3, c.start);
            EXPECT_EQ (map->learnTimedOut (c.now), c.timedOut) << c.start << " -> " << c.now;
        }
    }

    //==============================================================================
    TEST (MidiMapForget, DropsTheTargetFromBothLayersKeepsTheMapBeforeAndSaves)
    {
        TestProcessor proc;
        auto map = proc.makeMap();
        // Target 17 is planted as 18 in both layers, through a CC, a note and two NRPNs. The 19 is
        // target 18, which has to survive.
        map->userLayer.storeCc (MidiMap::cellIndex (1, 1), 18, 0);
        map->userLayer.storeNrpn (1, 300, 18, 0);
        map->mapLayer.noteTarget[(size_t) MidiMap::cellIndex (2, 60)].store (18);
        map->mapLayer.storeNrpn (2, 301, 18, 0);
        map->userLayer.storeCc (MidiMap::cellIndex (1, 2), 19, 0);
        // Set by hand to match the two NRPN links written straight into the layers.
        map->nrpnLinkCount = 2;

        EXPECT_TRUE (map->forget (17));
        EXPECT_EQ (linksTo (*map, 17), 0);
        EXPECT_EQ (linksTo (*map, 18), 1);
        EXPECT_EQ (map->nrpnLinkCount.load(), 0);
        EXPECT_EQ (map->userLayer.ccFlags[(size_t) MidiMap::cellIndex (1, 1)].load(), 0u);
        // The undo copy has to be taken before the links are dropped, as only one CC link is left
        // afterwards. The controller map's note link adds no child to it.
        ASSERT_TRUE (map->undoTree.isValid());
        EXPECT_EQ (map->undoTree.getNumChildren(), 3); // two CC links and the NRPNS group
        EXPECT_TRUE (map->defaultFile().existsAsFile());
    }

    TEST (MidiMapForget, ATargetWithNoLinkStillReplacesTheUndoCopyAndRewritesTheFile)
    {
        TestProcessor proc;
        auto map = proc.makeMap();
        // Removed first, so that finding the file afterwards proves this call wrote it. The true
        // that forget returns is no sign that a link was found.
        map->defaultFile().deleteFile();
        EXPECT_TRUE (map->forget (100));
        EXPECT_TRUE (map->undoTree.hasType ("MIDI_MAP"));
        EXPECT_TRUE (map->defaultFile().existsAsFile());
        map->defaultFile().deleteFile();
    }

    //==============================================================================
    TEST (MidiMapLinks, ListsTheUserLayerFirstNotesAfterCcs)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        EXPECT_TRUE (map->getLinks().empty());

        // Stored first but listed last: the layer decides the order, not the time of linking.
        // Within the user layer the note comes ahead of the NRPN.
        map->mapLayer.storeCc (MidiMap::cellIndex (1, 7), 11, MidiMap::packFlags (2, 0.0f, 0.5f, true, false));
        map->linkUser (MidiMap::note, 3, 61, 0);
        map->userLayer.storeNrpn (4, 1000, 100003 + 1, 0);

        const auto links = map->getLinks();
        ASSERT_EQ (links.size(), 3u);
        EXPECT_EQ (links[0].source, (int) MidiMap::note);
        EXPECT_EQ (links[0].channel, 3);
        EXPECT_EQ (links[0].number, 61);
        EXPECT_EQ (links[0].target, 0);
        EXPECT_FALSE (links[0].fromMap);
        EXPECT_EQ (links[1].source, (int) MidiMap::nrpn);
        EXPECT_EQ (links[1].channel, 4);
        EXPECT_EQ (links[1].number, 1000);
        EXPECT_EQ (links[1].target, 100003);
        EXPECT_EQ (links[2].source, (int) MidiMap::controlChange);
        EXPECT_TRUE (links[2].fromMap);
        EXPECT_EQ (links[2].target, 10);
        EXPECT_EQ (links[2].mode, 2);
        EXPECT_TRUE (links[2].invert);
        EXPECT_FLOAT_EQ (links[2].max, 2048.0f / 4095.0f);
    }

    //==============================================================================
    TEST (MidiMapDescriptions, ControlTexts)
    {
        struct Case
        {
            int source, channel, number, mode;
            const char* text;
        };
        // Modes 1 to 3 all read ENDLESS, and mode 4 adds 14-BIT to a CC but nothing to an NRPN.
        // Note 60 is C3, which puts note 0 at C-2. Number 200 has no note name, so three spaces
        // are left in its text.
        const Case cases[] = {
            { 0, 1, 21, 1, "CC 21  ch 1  ENDLESS" },
            { 0, 2, 21, 2, "CC 21  ch 2  ENDLESS" },
            { 0, 2, 21, 3, "CC 21  ch 2  ENDLESS" },
            { 0, 3, 7, 4, "CC 7  ch 3  14-BIT" },
            { 0, 16, 127, 0, "CC 127  ch 16" },
            { 1, 1, 60, 0, "NOTE C3  ch 1" },
            { 1, 10, 0, 0, "NOTE C-2  ch 10" },
            { 1, 1, 61, 0, "NOTE C#3  ch 1" },
            { 1, 1, 200, 0, "NOTE   ch 1" },
            { 2, 2, 300, 4, "NRPN 300  ch 2" },
        };
        for (const auto& c : cases)
        {
            MidiMap::Link l;
            l.source = c.source;
            l.channel = c.channel;
            l.number = c.number;
            l.mode = c.mode;
            EXPECT_EQ (MidiMap::describeControl (l), juce::String (c.text));
        }
    }

    TEST (MidiMapDescriptions, TargetTexts)
    {
        // A number that is no target gives an empty text. The accented letter is written as its
        // two UTF-8 bytes and decoded with fromUTF8, because a juce::String built from a plain
        // char literal expects ASCII.
        const std::pair<int, juce::String> cases[] = {
            { 100000, "RANDOM" },
            { 100004, "PLAY / STOP (STANDALONE)" },
            { 100008, "REDO" },
            { 100009, "" },
            { 444, "" },
            { 99999, "" },
            { -1, "" },
            { 440, "PAD X" },
            { 443, "PAD W" },
            { 17, "1 CUTOFF" },
            { 416, juce::String::fromUTF8 ("VAIV\xc3\x89N POSITION") },
        };
        for (const auto& [target, text] : cases)
            EXPECT_EQ (MidiMap::describeTarget (target), text) << target;

        // actionName takes the position of an action, not its target number: 5 stands for target
        // 100005.
        EXPECT_EQ (MidiMap::actionName (5), "TIDE ON / OFF");
        EXPECT_EQ (MidiMap::actionName (-1), "");
        EXPECT_EQ (MidiMap::actionName (9), "");
    }

    //==============================================================================
    TEST (MidiMapJobs, TheTableHas48JobsInOrder)
    {
        const auto jobs = MidiMap::buildJobTable();
        ASSERT_EQ (jobs.size(), 48u);

        // The rows include the first and last entries of the numbered groups, so an entry added or
        // lost before them shows up as a shift. Two names may share a target: VAIVEN gives 416
        // with or without the accent, and MAIN 16 and LEVEL both give 413.
        const std::tuple<size_t, juce::String, int> spots[] = {
            { 0, "MAIN 1", 17 },
            { 1, "MAIN 2", 18 },
            { 10, "MAIN 11", 49 },
            { 11, "MAIN 12", 406 },
            { 15, "MAIN 16", 413 },
            { 16, "SWITCH 1", 400 },
            { 22, "SWITCH 7", 415 },
            { 23, "SWITCH 8", 41 },
            { 24, "PAD X", 440 },
            { 27, "PAD W", 443 },
            { 28, "STRIP 1 LEVEL", 1 },
            { 35, "STRIP 8 LEVEL", 351 },
            { 36, "LEVEL", 413 },
            { 37, "VAIVEN", 416 },
            { 38, juce::String::fromUTF8 ("VAIV\xc3\x89N"), 416 },
            { 39, "RANDOM", 100000 },
            { 43, "PLAY", 100004 },
            { 47, "REDO", 100008 },
        };
        for (const auto& [i, name, target] : spots)
        {
            EXPECT_EQ (jobs[i].name, name) << i;
            EXPECT_EQ (jobs[i].target, target) << i;
        }
    }

    TEST (MidiMapJobs, StoredNamesAreTrimmedAndUpperCased)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);
        // The outer spaces go, while the one inside "main x" stays.
        map->setJobs ({ { "  main x ", 5 }, { "Tide", 100005 } });
        ASSERT_EQ (map->jobs.size(), 2u);
        EXPECT_EQ (map->jobs[0].name, "MAIN X");
        EXPECT_EQ (map->jobs[1].name, "TIDE");
    }
}

/*
 * Checks the pad's template menu from its listing to what a choice does: applying, saving,
 * deleting and drawing random targets. The tests call the panel's methods with item ids or typed
 * names, with no menu or dialog opened, and compare the engine's state, the last notice, the undo
 * label and the template file. An id has a meaning only together with the list of user templates
 * passed beside it, so both have to come from the same reading of the file.
 */
#include "PanelRig.h"

#include "midi/ui/MenuLines.h"
#include "model/ParamTable.h"
#include "pad/PadTemplateFile.h"

#include <set>

namespace
{
    using namespace vorn::pad;
    using vorn::pad::test::PanelRig;
    using vorn::test::menuLines;

    // Makes a user template in which only the name and the first target vary; the other three
    // targets are fixed because these tests don't look at them.
    Template named (juce::String const& name, int x)
    {
        return axesTemplate (name, x, 18, 19, 22);
    }

    // The ids fall into ranges that templateChosen relies on: the factory templates from 1, yours
    // from 1000, their deletions from 2000, and 3000 for saving. The tick goes by name, so two
    // entries of the same name are both ticked.
    TEST (PadTemplateMenu, listsTheFactoryTemplatesYoursTheirDeletionsAndTheSaveItem)
    {
        PanelRig rig;
        const juce::StringArray factory {
            "# PAD TEMPLATES",
            "1 THE MOUTHPIECE [tick]",
            "2 THE RING",
            "3 HANG UP",
            "4 THE CALL",
            "5 HOLD MUSIC",
            "6 LONG DISTANCE",
            "7 SENDS",
            "8 FOUR LINES DOWN   (CORNERS)",
            "9 OPEN AND CLOSE   (CORNERS)",
        };
        // With no templates of yours, the heading and the delete submenu are left out altogether
        // rather than shown empty.
        auto none = factory;
        none.addArray ({ "-", "3000 SAVE THIS PAD AS A TEMPLATE..." });
        EXPECT_EQ (menuLines (rig.panel->templateMenu ({})), none);

        // A template of yours named like a factory one is ticked with it.
        auto yours = factory;
        yours.addArray ({ "# YOURS", "1000 DUSK", "1001 THE MOUTHPIECE [tick]", "> DELETE ONE OF YOURS", "  2000 DUSK", "  2001 THE MOUTHPIECE",
                          "-", "3000 SAVE THIS PAD AS A TEMPLATE..." });
        EXPECT_EQ (menuLines (rig.panel->templateMenu ({ named ("DUSK", 10), named ("THE MOUTHPIECE", 11) })), yours);
    }

    // Applies a factory template for each mode and one of yours, and checks that the name, the
    // mode, the notice, the undo label and the menu's tick agree. Each is then undone, so the next
    // case starts from the template of the beginning.
    TEST (PadTemplateMenu, aTemplateChosenIsAppliedAsItsOwnNamedUndoStep)
    {
        PanelRig rig;
        auto& e = rig.engine;
        const std::vector<Template> yours { named ("DUSK", 10) };

        struct Case
        {
            int id;
            juce::String name;
            bool corners;
        };
        for (const auto& c : { Case { 2, "THE RING", false }, Case { 8, "FOUR LINES DOWN", true }, Case { 1000, "DUSK", false } })
        {
            // An unnamed step still open from before: the template does not join it.
            rig.processor->undoManager.beginNewTransaction();
            // Flipping HOLD makes a real change in the open step in each round. If the template
            // joined that step, the undo below would take HOLD back as well.
            const bool hold = ! e.isHold();
            e.set (props::hold(), hold);

            rig.panel->templateChosen (c.id, yours);
            EXPECT_EQ (e.templateName(), c.name);
            EXPECT_EQ (e.isCorners(), c.corners) << c.name;
            EXPECT_EQ (rig.notices[rig.notices.size() - 1], "PAD  |  " + c.name);
            EXPECT_EQ (rig.lastUndoLabel(), "WXYZ  TEMPLATE  " + c.name);
            EXPECT_TRUE (menuLines (rig.panel->templateMenu (yours)).contains ((c.id < 1000 ? juce::String (c.id) : "1000") + " " + c.name + (c.corners ? "   (CORNERS)" : "") + " [tick]")) << c.name;

            rig.processor->undoManager.undo();
            EXPECT_NE (e.templateName(), c.name) << "one undo takes the template back";
            EXPECT_EQ (e.isHold(), hold) << "and only the template";
        }

        const auto before = e.templateName();
        const int notices = rig.notices.size();
        // With nine factory templates 10 is one too many, and with a single one of yours 1001 is
        // too. An id out of range must leave the pad alone and give no notice.
        for (const int id : { 0, -1, 10, 1001 }) // dismissed, or past the lists
            rig.panel->templateChosen (id, yours);
        EXPECT_EQ (e.templateName(), before);
        EXPECT_EQ (rig.notices.size(), notices);
    }

    TEST (PadTemplateMenu, theDialogsSaveWritesYourFileUnderTheCleanedNameAndTheMenuListsIt)
    {
        PanelRig rig;
        auto& e = rig.engine;
        const auto file = e.setup.userFile;
        // 31 times AB is 62 characters, and C with a space makes 64. The cut thus falls right
        // behind a space, and the saved name has 63 characters: trimming has to happen after the
        // cut as well.
        const juce::String sixtyFour = juce::String::repeatedString ("AB", 31) + "C ";

        struct Case
        {
            const char* what;
            juce::String typed, saved;
        };
        // The cases build on each other in one rig. After the third the file holds the long name
        // first and MY PAD last, since saving a name again moves it to the end.
        const Case cases[] {
            { "trimmed and upper-cased", "  my pad  ", "MY PAD" },
            { "cut to the 64 characters the reader keeps", (sixtyFour + "TAIL").toLowerCase(), sixtyFour.trimEnd() },
            { "the same name again replaces it at the end", "My Pad", "MY PAD" },
        };
        for (const auto& c : cases)
        {
            rig.panel->saveTemplate (c.typed);
            EXPECT_EQ (e.templateName(), c.saved) << c.what;
            EXPECT_EQ (rig.notices[rig.notices.size() - 1], "PAD  |  SAVED AS " + c.saved) << c.what;
            EXPECT_EQ (rig.lastUndoLabel(), "WXYZ  SAVED AS  " + c.saved) << c.what;

            // Read back from the file, so the check covers writing and parsing and not just what
            // the engine has in memory.
            const auto read = e.userTemplates();
            ASSERT_FALSE (read.empty()) << c.what;
            EXPECT_EQ (read.back().name, c.saved) << c.what << ": it reads back as saved";
            // The file keeps a target by its parameter id and not by its position in the pad's
            // list.
            EXPECT_EQ (read.back().t[0], vorn::tembra::getParamSpec (17).id) << c.what;
            EXPECT_TRUE (menuLines (rig.panel->templateMenu (read)).contains (juce::String (1000 + (int) read.size() - 1) + " " + c.saved + " [tick]")) << c.what;
        }
        EXPECT_EQ (e.userTemplates().size(), 2u) << "one of each name";

        // Blank: nothing saved, nothing said.
        const auto bytes = file.loadFileAsString();
        const int notices = rig.notices.size();
        rig.panel->saveTemplate ("   ");
        EXPECT_EQ (file.loadFileAsString(), bytes);
        EXPECT_EQ (rig.notices.size(), notices);

        // Deleting one leaves the other; the pad's template name stays.
        rig.panel->templateChosen (Panel::kDeleteBase, e.userTemplates());
        EXPECT_EQ (rig.notices[rig.notices.size() - 1], "PAD  |  TEMPLATE DELETED");
        ASSERT_EQ (e.userTemplates().size(), 1u);
        EXPECT_EQ (e.userTemplates()[0].name, "MY PAD");
        EXPECT_EQ (e.templateName(), "MY PAD");
    }

    // A template file that cannot be written keeps what it holds, the pad keeps its name, and
    // the notice says so instead of "SAVED AS" or "TEMPLATE DELETED".
    TEST (PadTemplateMenu, aFileThatCannotBeWrittenKeepsTheOldOneAndSaysSo)
    {
        struct Case
        {
            const char* what;
            // The ASSERT in a spoiler needs a function that returns void, and when it fails it
            // leaves the lambda only; the test itself goes on.
            std::function<void (juce::File const&)> spoil;
        };
        const Case cases[] {
            { "the file is not a template file", [] (juce::File const& f)
              { ASSERT_TRUE (f.replaceWithText ("<PADTEMPLATES><TEMPLATE name=\"OLD\"")); } },
            { "its folder is a file", [] (juce::File const& f)
              { ASSERT_TRUE (f.getParentDirectory().deleteRecursively());
                ASSERT_TRUE (f.getParentDirectory().replaceWithText ("in the way")); } },
        };
        for (const auto& c : cases)
        {
            PanelRig rig;
            auto& e = rig.engine;
            const auto file = e.setup.userFile;
            ASSERT_TRUE (e.writeUserTemplates ({ named ("KEEP", 10) }));
            // Read while the file is still good, as a menu opened before the trouble would have
            // done. The deletion below needs this list to find its entry.
            const auto yours = e.userTemplates();
            c.spoil (file);
            // When the folder has become a file, the template file does not exist and this is
            // empty. The check at the end uses the same expression, so both cases can be compared
            // alike.
            const auto spoilt = file.exists() ? file.loadFileAsString() : juce::String();
            const auto name = e.templateName();
            const auto steps = rig.processor->undoManager.getUndoDescriptions().size();

            rig.panel->saveTemplate ("new one");
            EXPECT_EQ (rig.notices[rig.notices.size() - 1], "PAD  |  COULD NOT WRITE THE TEMPLATE FILE  |  NEW ONE NOT SAVED") << c.what;
            EXPECT_EQ (e.templateName(), name) << c.what;
            // A save that fails must not leave a step behind either, or the next UNDO would seem
            // to do nothing.
            EXPECT_EQ (rig.processor->undoManager.getUndoDescriptions().size(), steps) << c.what;

            rig.panel->templateChosen (Panel::kDeleteBase, yours);
            EXPECT_EQ (rig.notices[rig.notices.size() - 1], "PAD  |  COULD NOT WRITE THE TEMPLATE FILE  |  NOTHING DELETED") << c.what;
            EXPECT_EQ (file.exists() ? file.loadFileAsString() : juce::String(), spoilt) << c.what << ": the file is as it was";
            // Clears away the folder, or the file put in its place, so nothing spoilt stays on the
            // disk.
            file.getParentDirectory().deleteRecursively();
            file.getParentDirectory().deleteFile();
        }
    }

    // Rolls twice from the same seed with a factory template applied in between, so the equal
    // result comes from the seed and not from targets that were simply left in place.
    TEST (PadTemplateMenu, randomGivesFourDistinctTargetsTheSameForTheSameSeed)
    {
        for (const bool corners : { false, true })
        {
            PanelRig rig;
            auto& e = rig.engine;
            if (corners)
                rig.panel->toggleMode();
            const std::array<bool, 4> downBefore { e.cornerDown (0), e.cornerDown (1), e.cornerDown (2), e.cornerDown (3) };

            const auto roll = [&]
            {
                // The seed is set before each roll because a draw moves the generator on; without
                // it the second roll would continue the sequence.
                rig.panel->randomSource.setSeed (2026);
                rig.panel->randomTargets();
                std::array<int, 4> targets {};
                std::array<bool, 4> down {};
                for (int i = 0; i < 4; ++i)
                {
                    targets[(size_t) i] = e.target (i);
                    down[(size_t) i] = e.cornerDown (i);
                }
                return std::pair { targets, down };
            };
            const auto first = roll();
            // Index 7 is the eighth factory template, a CORNERS one, and index 0 an AXES one, so
            // the mode stays the same between the two rolls.
            e.applyTemplate (padTemplates()[corners ? 7 : 0], false);
            const auto second = roll();
            EXPECT_EQ (first, second) << "corners " << corners;

            // A set drops duplicates, so a size of 4 means that no target was drawn twice.
            std::set<int> distinct (first.first.begin(), first.first.end());
            EXPECT_EQ (distinct.size(), 4u);
            EXPECT_FALSE (distinct.contains (-1));
            EXPECT_TRUE (e.templateName().isEmpty());

            // The notice names the targets in slot order, so the names are collected from the
            // first roll's array and not from the sorted set.
            juce::StringArray names;
            for (const int p : first.first)
                names.add (e.setup.targets[(size_t) p]->getName (40).toUpperCase());
            EXPECT_EQ (rig.notices[rig.notices.size() - 1], "PAD  |  RANDOM  |  " + names.joinIntoString (" / "));
            if (! corners)
            {
                std::array<bool, 4> down {};
                for (int i = 0; i < 4; ++i)
                    down[(size_t) i] = e.cornerDown (i);
                EXPECT_EQ (down, downBefore) << "AXES: the down flags stay";
            }
        }

        // With a different seed the draw differs somewhere in some of a few tries.
        PanelRig rig;
        std::set<std::array<int, 4>> draws;
        for (int seed = 1; seed <= 4; ++seed)
        {
            rig.panel->randomSource.setSeed (seed);
            rig.panel->randomTargets();
            draws.insert ({ rig.engine.target (0), rig.engine.target (1), rig.engine.target (2), rig.engine.target (3) });
        }
        // A single pair of seeds might happen to draw the same four targets, so one difference
        // among the four draws is enough.
        EXPECT_GT (draws.size(), 1u);
    }

    // With random switched off in the engine's setup, the call must leave no trace: the target,
    // the notices and the template name stay as they were.
    TEST (PadTemplateMenu, randomDoesNothingWhenNotAllowedAndTheDownFlagsComeWithCorners)
    {
        PanelRig rig (false);
        const auto before = rig.engine.axisTarget (0);
        rig.panel->randomTargets();
        EXPECT_EQ (rig.engine.axisTarget (0), before);
        EXPECT_TRUE (rig.notices.isEmpty());
        EXPECT_EQ (rig.engine.templateName(), "THE MOUTHPIECE");

        // CORNERS with many seeds: some corner pulls down, some up.
        PanelRig corners;
        corners.panel->toggleMode();
        int downs = 0;
        for (int seed = 1; seed <= 8; ++seed)
        {
            corners.panel->randomSource.setSeed (seed);
            corners.panel->randomTargets();
            for (int i = 0; i < 4; ++i)
                downs += corners.engine.cornerDown (i) ? 1 : 0;
        }
        // 8 seeds with 4 corners make 32 flags. A count strictly between 0 and 32 shows that both
        // directions occur, without fixing how often.
        EXPECT_GT (downs, 0);
        EXPECT_LT (downs, 32);
    }
}

/*
 * Checks the editor's view menu (skins and sizes) and the menu that sends drum lines to separate
 * outputs, without showing either on screen. Menus are built, flattened to text and compared line
 * by line, while choices are made by passing result ids straight to the code that handles them.
 * Those ids tie both halves together, so renumbering an item means changing the expected text and
 * the choices. The view tests also close the rig and read the settings file again, to prove that a
 * choice outlives the window.
 */
#include "EditorRig.h"
#include "midi/ui/MenuLines.h"

#include "editor/OutsMenu.h"
#include "editor/WindowFit.h"

#include <cmath>

using vorn::test::EditorRig;

namespace
{
    // In the text a heading starts with "# ", a submenu with "> " and its items with two spaces.
    // Other lines start with the item's id, and [off] and [tick] mark disabled and ticked items.
    juce::StringArray snapshot (juce::PopupMenu const& menu) { return vorn::test::menuLines (menu); }

    // A component that counts the look-and-feel changes it hears of.
    struct LookProbe : juce::Component
    {
        // JUCE passes a look change down from parent to child, so a count here shows that the
        // change reached the bottom of the tree.
        void lookAndFeelChanged() override { ++changes; }
        int changes = 0;
    };
}

TEST (ViewMenu, onAScreenOf1400By900TheSizesAbove85AreTooBig)
{
    const juce::Rectangle<int> free (0, 0, 1400, 900);
    // Height is the limit: (900 - 64) / 900 = 0.929, while the width would allow 1400 / 1240 =
    // 1.129. So 85 % fits and 100 % does not.
    EXPECT_NEAR (vorn::fit::largestScale (free), 0.929f, 0.0005f);
    EXPECT_EQ (vorn::fit::largestScale ({}), 1.75f);
    EXPECT_EQ (vorn::fit::largestScale ({ 0, 0, 400, 300 }), 0.5f);

    EditorRig rig;
    auto& e = *rig.editor;
    // The skin is shared state outside the editor, so it is set here rather than taken from
    // whichever test ran before.
    vorn::tembra::currentSkin() = vorn::tembra::Skin::noche;
    e.setSize (1240, 900);
    const juce::String big = "  (BIGGER THAN THIS SCREEN)";
    const juce::StringArray wanted { "# SKIN",
                                     "1 NOCHE [tick]",
                                     "2 VORN",
                                     "# SIZE  (or drag the bottom-right corner)",
                                     "10 50 %",
                                     "11 60 %",
                                     "12 70 %",
                                     "13 85 %",
                                     "14 100 %" + big + " [off] [tick]",
                                     "15 115 %" + big + " [off]",
                                     "16 130 %" + big + " [off]",
                                     "17 150 %" + big + " [off]",
                                     "18 175 %" + big + " [off]" };
    // At 1240 x 900 the scale is exactly 1, so 100 % is ticked even though it is disabled: the
    // tick shows the present size, not what may be chosen.
    EXPECT_EQ (snapshot (e.viewMenu (free)).joinIntoString ("\n"), wanted.joinIntoString ("\n"));

    // Without a free area every size is offered.
    for (const auto& line : snapshot (e.viewMenu ({})))
        EXPECT_FALSE (line.contains ("[off]") || line.contains ("BIGGER")) << line;

    // 1300 wide is 1.048: no size is within 0.02 of it.
    e.setSize (1300, 943);
    // The skin line ends in a tick as well, so only lines with a percent sign are looked at.
    for (const auto& line : snapshot (e.viewMenu (free)))
        EXPECT_FALSE (line.contains (" %") && line.endsWith ("[tick]")) << line;
    e.setSize (1054, 765); // 0.85
    EXPECT_TRUE (snapshot (e.viewMenu (free)).contains ("13 85 % [tick]"));
}

TEST (ViewMenu, choosingASizeResizesAndStoresIt)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const juce::Point<int> at (e.getX(), e.getY());
    e.viewMenuChosen (13); // 85 %
    // The expected size goes through the same fitting as the editor, because the screen running
    // the test may be too small for 85 %.
    const auto size = vorn::fit::sizeAt (vorn::fit::fittedScale (0.85f, vorn::fit::freeArea (&e)));
    EXPECT_EQ (e.getWidth(), size.x);
    EXPECT_EQ (e.getHeight(), size.y);
    EXPECT_EQ (e.getPosition(), at);
    // What is stored is the scale asked for, not the one fitted to this screen. The cast from
    // float matters, since 0.85f widened to double is not equal to 0.85.
    EXPECT_DOUBLE_EQ ((double) e.settings->getDoubleValue ("scale"), (double) 0.85f);

    // Stored in the file: the next window opens at that scale.
    rig.close();
    // A second PropertiesFile reads from disk, so this fails if the value stayed in the memory of
    // the closed editor.
    juce::PropertiesFile stored (vorn::tembra::editorSettingsOptions());
    EXPECT_NEAR (stored.getDoubleValue ("scale"), 0.85, 1e-6);

    rig.open();
    // Reopening makes a new editor, so the earlier reference must not be used from here on.
    auto& again = *rig.editor;
    // Ids that belong to no item: 0 is what JUCE returns for a dismissed menu, 3 and 9 fall
    // between the skins (1 and 2) and the sizes (10 to 18), and 19 is past the end.
    for (const int nothing : { 0, -1, 3, 9, 19 })
        again.viewMenuChosen (nothing);
    EXPECT_EQ (again.getWidth(), size.x);
}

TEST (ViewMenu, choosingASkinRepaintsEverythingAndRebuildsThePadPanel)
{
    EditorRig rig;
    auto& e = *rig.editor;
    LookProbe probe;
    // The probe is added as a hidden child, so the count also covers components that are not on
    // show.
    e.boardView.addChildComponent (probe);

    e.viewMenuChosen (2);
    EXPECT_EQ (vorn::tembra::currentSkin(), vorn::tembra::Skin::vorn);
    // The stored number is not the menu id: VORN is item 2 and stored as 0, NOCHE is item 1 and
    // stored as 1. The default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ (e.settings->getIntValue ("skin", -1), 0);
    EXPECT_GE (probe.changes, 1) << "every child hears of the new look";

    e.toggleWxyz();
    const auto* panel = e.padPanel.get();
    ASSERT_NE (panel, nullptr);
    // Counted after the pad panel has opened, so that only the two choices below can add to it.
    const int heard = probe.changes;
    // NOCHE, then NOCHE again: each time the colours again, a new pad panel and "skin" = 1.
    for (int i = 0; i < 2; ++i)
    {
        e.viewMenuChosen (1);
        EXPECT_EQ (vorn::tembra::currentSkin(), vorn::tembra::Skin::noche);
        EXPECT_EQ (e.settings->getIntValue ("skin", -1), 1);
        EXPECT_NE (e.padPanel, nullptr);
        // The key must stay lit through the rebuild, as the panel it stands for is still open.
        EXPECT_TRUE (e.wxyzKey.getToggleState());
    }
    EXPECT_GE (probe.changes, heard + 2);
    // A JUCE popup menu with no look of its own uses the default look, so that one has to follow
    // the skin along with the editor's.
    EXPECT_EQ (e.lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::PopupMenu::backgroundColourId));
    // The probe lives on this test's stack, so it is taken off the board before the editor closes.
    e.boardView.removeChildComponent (&probe);
    rig.close();
    EXPECT_EQ (juce::PropertiesFile (vorn::tembra::editorSettingsOptions()).getIntValue ("skin", -1), 1);
}

TEST (OutsMenu, resultsMakeMasksFromTheMaskAtOpening)
{
    const auto names = VornTembraProcessor::lineNames();
    struct Case
    {
        int result, mask;
        std::optional<std::pair<int, const char*>> chosen;
    };
    const Case cases[] = {
        { 101, 0, std::pair { 1, "OUTS  Line 1 > OUT 2" } },
        { 1, 5, std::pair { 0, "OUTS  ALL ON MAIN" } },
        { 2, 3, std::pair { 255, "OUTS  EACH ITS OWN" } },
        { 100, 0, std::nullopt }, // line 1 on MAIN already
        { 100, 1, std::pair { 0, "OUTS  Line 1 > MAIN" } },
        { 115, 0x0f, std::pair { 0x8f, "OUTS  Line 8 > OUT 9" } },
        { 114, 0x80, std::pair { 0, "OUTS  Line 8 > MAIN" } },
        { 105, 4, std::nullopt },
        { 116, 0, std::nullopt },
        { 99, 0, std::nullopt },
        { 3, 0, std::nullopt },
        { 0, 7, std::nullopt },
        { -1, 7, std::nullopt },
    };
    for (const auto& c : cases)
    {
        const auto chosen = vorn::multiout::choose (c.result, c.mask, names);
        // ASSERT, because the checks below read through both optionals and must not run when only
        // one holds a value.
        ASSERT_EQ (chosen.has_value(), c.chosen.has_value()) << c.result << " from " << c.mask;
        if (chosen)
        {
            EXPECT_EQ (chosen->mask, c.chosen->first) << c.result;
            EXPECT_EQ (chosen->label, c.chosen->second) << c.result;
        }
    }
}

TEST (OutsMenu, showsEachLinesRoutingAndWhatTheHostOpened)
{
    const auto names = VornTembraProcessor::lineNames();
    // JUCE reads this type while a processor is being constructed, so it is set just before and
    // put back right after, or later processors would also take themselves for VST3.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto hosted = std::make_unique<VornTembraProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    const auto lines = snapshot (vorn::multiout::buildMenu (*hosted, names, 0));
    EXPECT_EQ (lines[0], "# OUTS: each drum on MAIN or on its own out");
    EXPECT_EQ (lines[1], "> Line 1   >   MAIN");
    EXPECT_EQ (lines[2], "  100 MAIN  (1-2) [tick]");
    EXPECT_EQ (lines[3], "  101 OUT 2  (3-4)  - leaves the main mix");
    EXPECT_EQ (lines[22], "> Line 8   >   MAIN");
    EXPECT_EQ (lines[24], "  115 OUT 9  (17-18)  - leaves the main mix");
    EXPECT_TRUE (lines.contains ("1 ALL ON MAIN [off]"));
    EXPECT_TRUE (lines.contains ("2 EACH ITS OWN OUT"));
    EXPECT_EQ (lines[lines.size() - 3], "-1 The host opens the outs: Logic, the MULTI OUTPUT version + the mixer's +; [off]");
    EXPECT_EQ (lines[lines.size() - 2], "-1 Ableton, another track's AUDIO FROM; Bitwig / Reaper, the plug-in's outputs [off]");
    EXPECT_EQ (lines[lines.size() - 1], "-1 An out the host has not opened plays on MAIN. Saved with the project, never with a preset [off]");

    // A routed line whose bus the host opened shows no note; one it did not open does.
    auto layout = hosted->getBusesLayout();
    layout.outputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (hosted->setBusesLayout (layout));
    const auto routed = snapshot (vorn::multiout::buildMenu (*hosted, names, 0x03));
    EXPECT_TRUE (routed.contains ("> Line 1   >   OUT 2"));
    EXPECT_TRUE (routed.contains ("> Line 2   >   OUT 3   (not open in the host: on MAIN)"));
    EXPECT_TRUE (routed.contains ("  101 OUT 2  (3-4)  - leaves the main mix [tick]"));
    EXPECT_TRUE (routed.contains ("1 ALL ON MAIN"));
    // With all eight bits set there is nothing left for this item to do, so it is disabled, just
    // as ALL ON MAIN is at mask 0.
    EXPECT_TRUE (snapshot (vorn::multiout::buildMenu (*hosted, names, 255)).contains ("2 EACH ITS OWN OUT [off]"));

    // The standalone opens only MAIN: every routed line has the note.
    EditorRig standalone (true);
    for (const auto& line : snapshot (vorn::multiout::buildMenu (*standalone.processor, names, 255)))
        if (line.startsWith ("> "))
        {
            EXPECT_TRUE (line.endsWith ("   (not open in the host: on MAIN)")) << line;
        }
}

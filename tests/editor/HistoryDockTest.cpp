/*
 * Drives the history panel through its key, a click on a row and Escape, and checks that the key's
 * light follows the panel. It also checks how the docks and the thanks page close one another.
 * Messages have to be pumped before a close asked for by Escape takes effect.
 */
#include "DockRig.h"
#include "WindowRig.h"

using vorn::test::DockRig;

TEST (HistoryDock, theKeyOpensThePanelOnTheHistoryAndItsJumpsAreTold)
{
    DockRig rig;
    auto& e = rig.e();
    rig.p().toggleTrig (0, 0);
    rig.p().toggleTrig (0, 1);
    e.historyKey.onClick();
    ASSERT_NE (e.historyPanel, nullptr);
    EXPECT_TRUE (e.historyKey.getToggleState());
    EXPECT_EQ (e.historyPanel->getBounds(), juce::Rectangle<int> (896, 64, 320, 400));
    // Two toggles give three rows, newest first: row 0 is the present, so a click on row 2 goes
    // back two steps.
    EXPECT_EQ (e.historyPanel->getNumRows(), 3);

    e.historyPanel->listBoxItemClicked (2, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                             e.historyPanel.get(), e.historyPanel.get(), juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_EQ (e.statusText(), "UNDO  |  BACK 2 STEPS");
    EXPECT_FALSE (rig.p().held.pattern.lines[0].steps[0].trig);

    // Escape asks for a close that runs from the message loop, and the key goes dark.
    EXPECT_TRUE (e.historyPanel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // The panel is still handling the key here, so it must outlive the call.
    EXPECT_NE (e.historyPanel, nullptr);
    vorn::test::pumpMessages (50);
    EXPECT_EQ (e.historyPanel, nullptr);
    EXPECT_FALSE (e.historyKey.getToggleState());

    // Opening another dock closes it; the thanks page closes every dock.
    e.toggleHistory();
    rig.random();
    EXPECT_EQ (e.historyPanel, nullptr);
    EXPECT_FALSE (e.historyKey.getToggleState());
    e.showThanks();
    EXPECT_EQ (e.randomDock, nullptr);
    EXPECT_FALSE (e.randomKey.getToggleState());
    rig.random();
    EXPECT_FALSE (e.thanksPage.isVisible()) << "RANDOM opening hides the thanks page";
}

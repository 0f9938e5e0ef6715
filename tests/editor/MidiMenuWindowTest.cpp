/*
 * Checks that a right click on a control opens its MIDI learn menu on a real window, and that the
 * menu's first item arms the control's own target. An ordinary test starts the on-screen suite in
 * a process of its own, and those tests skip themselves unless the environment variable is set.
 * Each one puts a fresh editor on screen, hands it a mouse event made by hand and delivers
 * messages until the menu shows. The result is read from learnTarget, which is -1 while no learn
 * is armed.
 */
#include "EditorRig.h"
#include "ScreenTesting.h"

#include <cstdlib>

using vorn::test::EditorRig;
using vorn::test::menuWindow;
using vorn::test::pumpFor;
using vorn::test::pumpUntil;
using vorn::test::xdotool;

namespace
{
    // The tests on screen run in a process of their own, started by the first test below.
    constexpr const char* kOnScreen = "VORN_MIDI_MENU_ON_SCREEN";

    bool onScreen() { return std::getenv (kOnScreen) != nullptr; }

    // Clicks the open menu's first item and waits for the learn it arms.
    bool chooseFirstItem (EditorRig& rig)
    {
        // Target numbers start at 0, so the wait ends once learnTarget leaves -1. A learn armed
        // beforehand would satisfy it at once.
        return vorn::test::chooseFirstMenuItem (rig.editor.get(), [&rig]
                                                { return rig.processor->midiMap->learnTarget.load() >= 0; });
    }

    // The event goes straight to the editor's mouseDown, so no pointer has to move. It names c as
    // its component, with the position in c's own coordinates, and that is how the editor can tell
    // which control was meant.
    juce::MouseEvent rightClickOn (juce::Component& c)
    {
        const juce::Point<float> centre = c.getLocalBounds().getCentre().toFloat();
        return { juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys::rightButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                 juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1, false };
    }
}

TEST (MidiMenuWindow, theLearnMenusUnderAVirtualScreen)
{
    if (onScreen())
        GTEST_SKIP() << "the tests on screen run in their own process";
    // The 3 is the number of MidiMenuOnScreen tests below and has to change with them.
    vorn::test::runOnScreen (kOnScreen, "MidiMenuOnScreen.*", 3);
}

TEST (MidiMenuOnScreen, aPopupClickOnAnEncoderOpensItsMenuAndMidiLearnArmsIt)
{
    if (! onScreen())
        GTEST_SKIP() << "run by MidiMenuWindow.theLearnMenusUnderAVirtualScreen";

    EditorRig rig;
    vorn::test::putOnScreen (*rig.editor);
    auto& e = *rig.editor;
    auto& encoder = *e.encoders[0]; // SRC, no step held: line 1's TIMBRE MODEL
    ASSERT_EQ ((int) encoder.getProperties()["midiTarget"], 7);

    // The TRIG page's encoders have no learn: no menu.
    e.selectPage (0);
    e.mouseDown (rightClickOn (encoder));
    // A menu that must not come cannot be waited for, so a late one gets 300 ms to show itself.
    pumpFor (300);
    EXPECT_EQ (menuWindow (&e), nullptr);
    e.selectPage (1);

    const auto gestures = e.gestureCount;
    e.mouseDown (rightClickOn (encoder));
    ASSERT_TRUE (pumpUntil ([&e]
                            { return menuWindow (&e) != nullptr; },
                            10000))
        << "the menu opened";
    EXPECT_EQ (e.gestureCount, gestures) << "a menu, not a gesture";

    ASSERT_TRUE (chooseFirstItem (rig));
    EXPECT_EQ (rig.processor->midiMap->learnTarget.load(), 7);
    EXPECT_EQ (e.message, "MIDI LEARN  |  1 TIMBRE MODEL  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
    // Called by hand so that the MIDI key shows the armed learn without waiting for the timer.
    e.timerCallback();
    EXPECT_TRUE (e.midiKey.getToggleState());
}

TEST (MidiMenuOnScreen, closingTheWindowWithALearnMenuOpenRunsNoHandler)
{
    if (! onScreen())
        GTEST_SKIP() << "run by MidiMenuWindow.theLearnMenusUnderAVirtualScreen";

    EditorRig rig;
    vorn::test::putOnScreen (*rig.editor);
    auto& e = *rig.editor;
    e.mouseDown (rightClickOn (*e.lineFaders[2]));
    ASSERT_TRUE (pumpUntil ([&e]
                            { return menuWindow (&e) != nullptr; },
                            10000))
        << "the menu opened";

    rig.close();
    // Gives a handler left over from the closed menu time to run. A learnTarget still at -1 then
    // shows that none did.
    pumpFor (400);
    EXPECT_EQ (menuWindow (nullptr), nullptr) << "the menu went with the window";
    EXPECT_EQ (rig.processor->midiMap->learnTarget.load(), -1);
}

TEST (MidiMenuOnScreen, aPartOfAControlOpensTheControlsMenu)
{
    if (! onScreen())
        GTEST_SKIP() << "run by MidiMenuWindow.theLearnMenusUnderAVirtualScreen";

    EditorRig rig;
    vorn::test::putOnScreen (*rig.editor);
    auto& e = *rig.editor;
    // A part without a target of its own inside line 3's fader (target 101).
    juce::Component part;
    e.lineFaders[2]->addAndMakeVisible (part);
    part.setBounds (0, 0, 16, 20);
    // The event names the part, so 101 can only be found by going up to the fader that holds it.
    e.mouseDown (rightClickOn (part));
    ASSERT_TRUE (pumpUntil ([&e]
                            { return menuWindow (&e) != nullptr; },
                            10000))
        << "the fader's menu opened";
    ASSERT_TRUE (chooseFirstItem (rig));
    EXPECT_EQ (rig.processor->midiMap->learnTarget.load(), 101);
    e.lineFaders[2]->removeChildComponent (&part);
}

#include "EditorRig.h"

#include <cstdlib>

// JUCE's own step of its Linux message loop; the build forbids the modal loops whose public
// form would pump messages for a test.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using vorn::test::EditorRig;

namespace
{
    // The tests on screen run in a process of their own, started by the first test below.
    constexpr const char* kOnScreen = "VORN_MIDI_MENU_ON_SCREEN";

    bool onScreen() { return std::getenv (kOnScreen) != nullptr; }

    template <typename Done>
    bool pumpUntil (Done done, int ms = 4000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (! done() && juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
        return done();
    }

    void pumpFor (int ms)
    {
        pumpUntil ([]
                   { return false; },
                   ms);
    }

    // The editor as a window of its own at the screen's top-left corner, at the canvas's size.
    void putOnScreen (EditorRig& rig)
    {
        auto& e = *rig.editor;
        e.setSize (1240, 900);
        e.setTopLeftPosition (0, 0);
        e.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        e.setVisible (true);
        e.toFront (true);
        pumpFor (300);
    }

    // A popup menu's window: a window on the desktop that is not the editor's.
    juce::Component* menuWindow (juce::Component const* editor)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != editor && c->isShowing() && c->getNumChildComponents() > 0)
                return c;
        return nullptr;
    }

    bool xdotool (juce::String const& arguments)
    {
        juce::ChildProcess tool;
        if (! tool.start ("xdotool " + arguments))
            return false;
        pumpUntil ([&tool]
                   { return ! tool.isRunning(); },
                   10000);
        return tool.getExitCode() == 0;
    }

    // Clicks the open menu's first item, under its header, and waits for the learn it arms.
    bool chooseFirstItem (EditorRig& rig)
    {
        auto* menu = menuWindow (rig.editor.get());
        if (menu == nullptr || menu->getNumChildComponents() < 2)
            return false;
        const auto item = menu->getChildComponent (1)->getScreenBounds().getCentre();
        return xdotool ("mousemove " + juce::String (item.x) + " " + juce::String (item.y) + " sleep 0.3 click 1")
               && pumpUntil ([&rig]
                             { return rig.processor->midiMap->learnTarget.load() >= 0; });
    }

    juce::MouseEvent rightClickOn (juce::Component& c)
    {
        const juce::Point<float> centre = c.getLocalBounds().getCentre().toFloat();
        return { juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys::rightButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                 juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1, false };
    }
}

TEST (MidiMenuWindow, theLearnMenusUnderAVirtualScreen)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (make test runs under Xvfb)";
    if (onScreen())
        GTEST_SKIP() << "the tests on screen run in their own process";

    // The atoms JUCE reads once when it opens the display, which a window manager would have made.
    ASSERT_GT (juce::Desktop::getInstance().getDisplays().displays.size(), 0);
    for (const char* atom : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE" })
    {
        juce::ChildProcess xprop;
        ASSERT_TRUE (xprop.start (juce::String ("xprop -root -f VORN_TEST_ATOM 32a -set VORN_TEST_ATOM ") + atom));
        xprop.waitForProcessToFinish (10000);
        ASSERT_EQ (xprop.getExitCode(), 0u) << atom;
    }

    ::setenv (kOnScreen, "1", 1);
    juce::ChildProcess tests;
    ASSERT_TRUE (tests.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                  "--gtest_filter=MidiMenuOnScreen.*" }));
    const auto output = tests.readAllProcessOutput();
    ::unsetenv (kOnScreen);
    EXPECT_EQ (tests.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 3 tests.")) << output;
}

TEST (MidiMenuOnScreen, aPopupClickOnAnEncoderOpensItsMenuAndMidiLearnArmsIt)
{
    if (! onScreen())
        GTEST_SKIP() << "run by MidiMenuWindow.theLearnMenusUnderAVirtualScreen";

    EditorRig rig;
    putOnScreen (rig);
    auto& e = *rig.editor;
    auto& encoder = *e.encoders[0]; // SRC, no step held: line 1's TIMBRE MODEL
    ASSERT_EQ ((int) encoder.getProperties()["midiTarget"], 7);

    // The TRIG page's encoders have no learn: no menu.
    e.selectPage (0);
    e.mouseDown (rightClickOn (encoder));
    pumpFor (300);
    EXPECT_EQ (menuWindow (&e), nullptr);
    e.selectPage (1);

    const auto gestures = e.gestureCount;
    e.mouseDown (rightClickOn (encoder));
    ASSERT_TRUE (pumpUntil ([&e]
                            { return menuWindow (&e) != nullptr; }))
        << "the menu opened";
    EXPECT_EQ (e.gestureCount, gestures) << "a menu, not a gesture";

    ASSERT_TRUE (chooseFirstItem (rig));
    EXPECT_EQ (rig.processor->midiMap->learnTarget.load(), 7);
    EXPECT_EQ (e.message, "MIDI LEARN  |  1 TIMBRE MODEL  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
    e.timerCallback();
    EXPECT_TRUE (e.midiKey.getToggleState());
}

TEST (MidiMenuOnScreen, closingTheWindowWithALearnMenuOpenRunsNoHandler)
{
    if (! onScreen())
        GTEST_SKIP() << "run by MidiMenuWindow.theLearnMenusUnderAVirtualScreen";

    EditorRig rig;
    putOnScreen (rig);
    auto& e = *rig.editor;
    e.mouseDown (rightClickOn (*e.lineFaders[2]));
    ASSERT_TRUE (pumpUntil ([&e]
                            { return menuWindow (&e) != nullptr; }))
        << "the menu opened";

    rig.close();
    pumpFor (400);
    EXPECT_EQ (menuWindow (nullptr), nullptr) << "the menu went with the window";
    EXPECT_EQ (rig.processor->midiMap->learnTarget.load(), -1);
}

TEST (MidiMenuOnScreen, aPartOfAControlOpensTheControlsMenu)
{
    if (! onScreen())
        GTEST_SKIP() << "run by MidiMenuWindow.theLearnMenusUnderAVirtualScreen";

    EditorRig rig;
    putOnScreen (rig);
    auto& e = *rig.editor;
    // A part without a target of its own inside line 3's fader (target 101).
    juce::Component part;
    e.lineFaders[2]->addAndMakeVisible (part);
    part.setBounds (0, 0, 16, 20);
    e.mouseDown (rightClickOn (part));
    ASSERT_TRUE (pumpUntil ([&e]
                            { return menuWindow (&e) != nullptr; }))
        << "the fader's menu opened";
    ASSERT_TRUE (chooseFirstItem (rig));
    EXPECT_EQ (rig.processor->midiMap->learnTarget.load(), 101);
    e.lineFaders[2]->removeChildComponent (&part);
}

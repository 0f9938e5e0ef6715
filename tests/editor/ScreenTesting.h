#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

// JUCE's own step of its Linux message loop; the build forbids the modal loops whose public
// form would pump messages for a test.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace vorn::test
{
    // Delivers messages until done says so or the time is up.
    template <typename Done>
    bool pumpUntil (Done done, int ms = 4000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (! done() && juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
        return done();
    }

    inline void pumpFor (int ms)
    {
        pumpUntil ([]
                   { return false; },
                   ms);
    }

    // Runs a program to its end while the messages keep flowing; true when it exits with 0.
    inline bool runTool (juce::String const& command)
    {
        juce::ChildProcess tool;
        if (! tool.start (command))
            return false;
        pumpUntil ([&tool]
                   { return ! tool.isRunning(); },
                   10000);
        return tool.getExitCode() == 0;
    }

    inline bool xdotool (juce::String const& arguments) { return runTool ("xdotool " + arguments); }

    // Runs the tests of filter in a process of their own, with the variable onScreen set, on a
    // virtual screen of their own (with the window manager's atoms JUCE looks for), so they move
    // the pointer and open windows where no other test's window is in their way; expected is how
    // many must pass there. The tests are skipped when the virtual screen cannot start here.
    inline void runOnScreen (const char* onScreen, juce::String const& filter, int expected, juce::String const& screen = "1600x1200x24")
    {
        ::setenv (onScreen, "1", 1);
        juce::ChildProcess tests;
        const bool started = tests.start (juce::StringArray { "bash", VORN_OWN_SCREEN, "--atoms", screen,
                                                              juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                              "--gtest_filter=" + filter });
        ::unsetenv (onScreen);
        if (! started)
            GTEST_SKIP() << "bash cannot be started here: the tests of " << filter << " need a virtual screen";
        const auto output = tests.readAllProcessOutput();
        if (output.contains ("Xvfb failed to start"))
            GTEST_SKIP() << "the virtual screen did not start: " << output;
        EXPECT_EQ (tests.getExitCode(), 0u) << output;
        EXPECT_TRUE (output.contains ("[  PASSED  ] " + juce::String (expected) + (expected == 1 ? " test." : " tests."))) << output;
    }

    // Clicks the first item, under its header, of the menu open over editor until done says so. A
    // click that comes before the menu is ready to take it is given again while the menu stays.
    template <typename Done>
    bool chooseFirstMenuItem (juce::Component const* editor, Done done);

    // The editor as a window of its own at the screen's top-left corner, at the canvas's size.
    inline void putOnScreen (juce::Component& editor)
    {
        editor.setSize (1240, 900);
        editor.setTopLeftPosition (0, 0);
        editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor.setVisible (true);
        editor.toFront (true);
        pumpFor (300);
    }

    // An open popup menu's window: a window on the desktop that is not the editor's.
    inline juce::Component* menuWindow (juce::Component const* editor)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != editor && c->isShowing() && c->getNumChildComponents() > 0)
                return c;
        return nullptr;
    }

    template <typename Done>
    bool chooseFirstMenuItem (juce::Component const* editor, Done done)
    {
        for (int attempt = 0; attempt < 5 && ! done(); ++attempt)
        {
            auto* menu = menuWindow (editor);
            if (menu == nullptr || menu->getNumChildComponents() < 2)
                break;
            const auto item = menu->getChildComponent (1)->getScreenBounds().getCentre();
            if (! xdotool ("mousemove " + juce::String (item.x) + " " + juce::String (item.y) + " sleep 0.5 click 1"))
                return false;
            pumpUntil (done, 3000);
        }
        return done();
    }
}

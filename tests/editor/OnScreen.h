#pragma once

#include "EditorRig.h"

#include <gtest/gtest.h>

#include <cstdlib>

// JUCE's own step of its Linux message loop; the build forbids the modal loops whose public
// form would pump messages for a test.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Tests that need real windows, menus and pointer moves: a suite of them runs in a process of its
// own on a virtual screen of its own, started by one ordinary test.
namespace vorn::test::onscreen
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

    // The editor as a window of its own at the screen's top-left corner, at the canvas's size.
    inline void putOnScreen (EditorRig& rig)
    {
        auto& e = *rig.editor;
        e.setSize (1240, 900);
        e.setTopLeftPosition (0, 0);
        e.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        e.setVisible (true);
        e.toFront (true);
        pumpFor (300);
    }

    // The popup menu's window: a window on the desktop that is not the editor's.
    inline juce::Component* menuWindow (juce::Component const* editor)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != editor && c->isShowing() && c->getNumChildComponents() > 0)
                return c;
        return nullptr;
    }

    inline bool xdotool (juce::String const& arguments)
    {
        juce::ChildProcess tool;
        if (! tool.start ("xdotool " + arguments))
            return false;
        pumpUntil ([&tool]
                   { return ! tool.isRunning(); },
                   10000);
        return tool.getExitCode() == 0;
    }

    // Whether this process is the one that runs the suite on screen (the variable is set).
    inline bool running (const char* variable) { return std::getenv (variable) != nullptr; }

    // Runs this test binary's tests matching filter on a virtual screen of their own, with the
    // variable set, and expects all of them, passed tests in number, to pass. JUCE takes a window
    // manager's atoms for granted and reads them once when it opens the display; a bare server has
    // none until a client asks for them, and -noreset keeps them there for the next client.
    inline void runSuite (const char* variable, juce::String const& filter, int passed)
    {
        const juce::String script = "for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE "
                                    "_NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_STATE; do "
                                    "xprop -root -f VORN_TEST_ATOM 32a -set VORN_TEST_ATOM $atom || exit 3; done; "
                                    "exec \"$0\" --gtest_filter="
                                    + filter;
        ::setenv (variable, "1", 1);
        juce::ChildProcess tests;
        const bool started = tests.start (juce::StringArray { "xvfb-run", "-a", "-s", "-screen 0 1600x1200x24 -noreset", "sh", "-c", script,
                                                              juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName() });
        ::unsetenv (variable);
        ASSERT_TRUE (started);
        const auto output = tests.readAllProcessOutput();
        EXPECT_EQ (tests.getExitCode(), 0u) << output;
        EXPECT_TRUE (output.contains ("[  PASSED  ] " + juce::String (passed) + " tests.")) << output;
    }
}

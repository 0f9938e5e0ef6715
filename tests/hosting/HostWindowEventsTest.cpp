#include "PluginHost.h"

#include "editor/DisplayQueue.h"
#include "editor/ScreenTesting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

using vorn::hosting::PluginHost;

namespace
{
    constexpr const char* kOnScreen = "VORN_HOST_WINDOW_EVENTS_ON_SCREEN";
    bool onScreen() { return std::getenv (kOnScreen) != nullptr; }
}

// The resize comes from the window system: it runs under a virtual screen of its own.
TEST (HostWindowEvents, underAVirtualScreen)
{
    if (onScreen())
        GTEST_SKIP() << "the test on screen runs in its own process";

    vorn::test::runOnScreen (kOnScreen, "HostWindowEventsOnScreen.*", 1);
}

// A change to one of the host's windows that a round trip took off the connection into the
// display's queue, with nothing more to come from the server, still reaches the window. This is
// how an LV2 editor's window stayed black: the host's view of the editor's window kept a size of
// 1 x 1 while the news of the size it was given waited in the queue.
TEST (HostWindowEventsOnScreen, aResizeTheDisplayQueuedUnseenReachesTheWindow)
{
    if (! onScreen())
        GTEST_SKIP() << "run by HostWindowEvents.underAVirtualScreen";

    auto& host = PluginHost::of ("LV2");
    ASSERT_TRUE (host.problem().isEmpty()) << host.problem();

    juce::Component window;
    window.setSize (300, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    vorn::test::pumpFor (500);
    ASSERT_EQ (window.getWidth(), 300);

    // The window is resized from outside while the program delivers nothing, then the news is
    // read into the queue.
    const auto id = juce::String ((juce::uint64) (juce::pointer_sized_uint) window.getWindowHandle());
    juce::ChildProcess resize;
    ASSERT_TRUE (resize.start ("xdotool windowsize " + id + " 500 400"));
    ASSERT_TRUE (resize.waitForProcessToFinish (10000));
    ASSERT_EQ (resize.getExitCode(), 0u);
    ASSERT_GE (vorn::test::awaitEventsInQueue (1), 1) << "the news of the resize waits in the queue";

    EXPECT_TRUE (vorn::test::pumpUntil ([&window]
                                        { return window.getWidth() == 500 && window.getHeight() == 400; },
                                        3000))
        << "the window is " << window.getWidth() << " x " << window.getHeight();
}

#include "DisplayQueue.h"
#include "EditorRig.h"
#include "ScreenTesting.h"

#include <cstdlib>

using vorn::test::EditorRig;
using vorn::test::pumpUntil;

namespace
{
    constexpr const char* kOnScreen = "VORN_WINDOW_EVENTS_ON_SCREEN";
    bool onScreen() { return std::getenv (kOnScreen) != nullptr; }
}

// The click comes from the window system: it runs under a virtual screen of its own.
TEST (WindowEvents, aClickUnderAVirtualScreen)
{
    if (onScreen())
        GTEST_SKIP() << "the test on screen runs in its own process";

    vorn::test::runOnScreen (kOnScreen, "WindowEventsOnScreen.*", 1);
}

// A click that a round trip took off the connection into the display's queue, with nothing more
// to come from the server, still reaches the trig key it was made on.
TEST (WindowEventsOnScreen, aClickTheDisplayQueuedUnseenStillSetsTheTrig)
{
    if (! onScreen())
        GTEST_SKIP() << "run by WindowEvents.aClickUnderAVirtualScreen";

    EditorRig rig;
    auto& e = *rig.editor;
    vorn::test::putOnScreen (e);
    pumpUntil ([]
               { return false; },
               500);

    const auto& step = rig.processor->held.pattern.lines[(size_t) rig.processor->held.selectedLine].steps[0];
    ASSERT_FALSE (step.trig);
    const auto key = e.trigKeys[0]->getScreenBounds().getCentre();

    // The click is made while the program delivers nothing, then read into the queue.
    juce::ChildProcess click;
    ASSERT_TRUE (click.start ("xdotool mousemove " + juce::String (key.x) + " " + juce::String (key.y) + " click 1"));
    ASSERT_TRUE (click.waitForProcessToFinish (10000));
    ASSERT_EQ (click.getExitCode(), 0u);
    ASSERT_GE (vorn::test::awaitEventsInQueue (2), 2) << "the press and the release wait in the queue";

    EXPECT_TRUE (pumpUntil ([&step]
                            { return step.trig; },
                            3000))
        << "the queued click reached the trig key";
}

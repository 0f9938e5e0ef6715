#include <gtest/gtest.h>

#include "support/StandaloneApplication.h"

#include <juce_core/juce_core.h>

namespace
{
    // Starts the application on a virtual X server of its own, waits up to 20 s for its window,
    // then checks that it is still running a second later. HOME is the test's temporary folder,
    // so the wrapper's settings land there; the server has no audio device.
    const juce::String script = juce::String (vorn::test::startApplicationScript) + R"(
echo "WINDOW ${window:-none}"
sleep 1
if kill -0 "$pid" 2>/dev/null; then echo "RUNNING"; else echo "EXITED"; fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
)";
}

TEST (StandaloneWindow, theApplicationOpensItsWindowWithoutAnAudioDeviceAndStaysUp)
{
    const auto app = vorn::test::standaloneApplication();
    ASSERT_TRUE (app.existsAsFile()) << "the standalone application is not built";

    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { "bash", VORN_OWN_SCREEN, "1280x1024x24",
                                                  "bash", "-c", script, "window-check", app.getFullPathName() }));
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (60000));

    EXPECT_TRUE (output.contains ("WINDOW ") && ! output.contains ("WINDOW none")) << output;
    EXPECT_TRUE (output.contains ("RUNNING")) << output;
}

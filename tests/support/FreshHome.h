#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

namespace vorn::test
{
    // Runs every test of the process with HOME in a fresh temporary folder, so the Music folder,
    // the settings and every user file a test touches live there and are removed afterwards, and
    // with JUCE's message thread on this one.
    inline int runTestsInFreshHome (int argc, char** argv)
    {
        char pattern[] = "/tmp/vorn-test-home-XXXXXX";
        const char* home = ::mkdtemp (pattern);
        if (home == nullptr)
            return 2;
        ::setenv ("HOME", home, 1);
        ::unsetenv ("XDG_MUSIC_DIR");
        ::unsetenv ("XDG_CONFIG_HOME");

        testing::InitGoogleTest (&argc, argv);
        int result = 0;
        {
            juce::ScopedJuceInitialiser_GUI juce;
            result = RUN_ALL_TESTS();
        }
        juce::File (home).deleteRecursively();
        return result;
    }
}

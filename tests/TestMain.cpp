#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// Every test process gets a fresh HOME, so the Music folder, the settings and every user file a
// test touches live in a temporary folder that is removed afterwards.
int main (int argc, char** argv)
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

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The lilv copy inside JUCE's LV2 hosting keeps the plug-in classes of every search and the
// previous search path when the world is asked to search again; those are the host library's, not
// the plug-in's, and the leak check of the sanitizer build leaves them out.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:lilv_world_load_plugin_classes\n"
           "leak:lilv_world_set_option\n";
}

// The host program's tests run like every other test binary: HOME in a fresh temporary folder, so
// the plug-in's settings and user files never touch the real ones, and JUCE's message thread is
// this one.
int main (int argc, char** argv)
{
    char pattern[] = "/tmp/vorn-host-home-XXXXXX";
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

#include "support/FreshHome.h"

// The lilv copy inside JUCE's LV2 hosting keeps the plug-in classes of every search and the
// previous search path when the world is asked to search again; those are the host library's, not
// the plug-in's, and the leak check of the sanitizer build leaves them out.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:lilv_world_load_plugin_classes\n"
           "leak:lilv_world_set_option\n";
}

// The host program's tests run like every other test binary, in a fresh HOME, so the plug-in's
// settings and user files never touch the real ones.
int main (int argc, char** argv)
{
    return vorn::test::runTestsInFreshHome (argc, argv);
}

// The entry points of one libFuzzer executable; the build names its target in VORN_FUZZ_TARGET
// (a name of kTargets).
// Without it (the corpus replay test) this file holds nothing.
#ifdef VORN_FUZZ_TARGET

#include "FuzzTargets.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
    char fuzzHome[] = "/tmp/vorn-fuzz-home-XXXXXX";
    vorn::fuzz::Target fuzzed = nullptr;

    void removeFuzzHome()
    {
        juce::File (fuzzHome).deleteRecursively();
    }
}

// The readers look for their files under HOME: give the process a fresh one, as the tests do,
// removed again when the run ends.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    if (::mkdtemp (fuzzHome) == nullptr)
        std::abort();
    std::atexit (removeFuzzHome);
    ::setenv ("HOME", fuzzHome, 1);
    ::unsetenv ("XDG_MUSIC_DIR");
    ::unsetenv ("XDG_CONFIG_HOME");

    for (const auto& target : vorn::fuzz::kTargets)
        if (target.name == VORN_FUZZ_TARGET)
            fuzzed = target.run;
    vorn::fuzz::expect (fuzzed != nullptr, "the executable's target is one of kTargets");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return fuzzed (data, size);
}

#endif

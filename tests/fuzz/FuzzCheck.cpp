/*
 * Ends the process on a broken promise, writing it to unbuffered stderr before abort.
 */
#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

namespace vorn::fuzz
{
    void expect (bool holds, const char* promise)
    {
        if (holds)
            return;
        std::fprintf (stderr, "fuzz check failed: %s\n", promise);
        std::abort();
    }
}

#pragma once

#include <ctime>

namespace vorn::tembra::bench
{
    // CPU seconds the calling thread has used: what the benchmarks time, so other work on the
    // machine does not count.
    inline double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }
}

#pragma once

#include "processor/VornTembraProcessor.h"

namespace vorn::fuzz
{
    // The one processor of a fuzz process, made on first use and kept to the end (made anew for
    // every input it would make a run a thousand times slower). Its message thread is the
    // caller's.
    VornTembraProcessor& fuzzedProcessor();

    // Every table parameter of the processor finite and within its range.
    void expectParametersInRange (const VornTembraProcessor& processor);
}

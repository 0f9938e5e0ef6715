#pragma once

#include "processor/VornTembraProcessor.h"

// The tests' way into what only the audio thread touches, which the window cannot reach: the
// engine's hand-off slots and clocks, the controls a block rendered from, the crossing's work
// space and the side-chain buffer.
struct VornTembraProcessorProbe
{
    static vorn::tembra::Engine& engine (VornTembraProcessor& p) { return p.engine; }
    static VornTembraProcessor::Controls& controls (VornTembraProcessor& p) { return p.controls; }
    static std::vector<float>& morphIn (VornTembraProcessor& p) { return p.morphIn; }
    static std::vector<float>& morphOut (VornTembraProcessor& p) { return p.morphOut; }
    static std::vector<float>& sideChain (VornTembraProcessor& p) { return p.sideChain; }
};

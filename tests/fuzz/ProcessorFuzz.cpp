#include "ProcessorFuzz.h"
#include "FuzzTargets.h"

#include "model/ParamTable.h"

#include <cmath>
#include <memory>

namespace vorn::fuzz
{
    VornTembraProcessor& fuzzedProcessor()
    {
        static const auto* const juce = new juce::ScopedJuceInitialiser_GUI();
        static auto* const processor = new VornTembraProcessor();
        (void) juce;
        return *processor;
    }

    void expectParametersInRange (const VornTembraProcessor& processor)
    {
        const auto values = processor.currentValues();
        for (int i = 0; i < VornTembraProcessor::numParams; ++i)
        {
            const auto& spec = tembra::getParamSpec (i);
            const float v = values[(size_t) i];
            expect (std::isfinite (v) && v >= spec.min && v <= spec.max, "a parameter read is within its range");
        }
    }
}

#include "ProcessorFuzz.h"
#include "FuzzTargets.h"

#include "model/ParamTable.h"

#include <cmath>
#include <memory>

namespace vorn::fuzz
{
    // JUCE stays set up for the processor kept to the end; held where the leak check sees it.
    juce::ScopedJuceInitialiser_GUI* keptJuceInitialiser = nullptr;

    VornTembraProcessor& fuzzedProcessor()
    {
        static auto* const processor = []
        {
            keptJuceInitialiser = new juce::ScopedJuceInitialiser_GUI();
            return new VornTembraProcessor();
        }();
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

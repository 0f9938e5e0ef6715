#include "FuzzTargets.h"
#include "ProcessorFuzz.h"

#include "model/ParamTable.h"

#include <cmath>

namespace vorn::fuzz
{
    // Any bytes in a preset, kit or sequence file read without harm and without touching the
    // live state; every value read is in range, and a file that reads loads as a preset.
    int presetFile (const std::uint8_t* data, std::size_t size)
    {
        auto& processor = fuzzedProcessor();
        const auto folder = VornTembraProcessor::getUserPresetFolder();
        expect (folder.createDirectory().wasOk(), "the fuzz HOME takes the preset folder");
        const auto file = folder.getChildFile ("Fuzzed.tembra");
        expect (file.replaceWithData (data, size), "the fuzz HOME takes the preset file");

        VornTembraProcessor::Controls values {};
        auto held = processor.held;
        const auto before = processor.currentValues();
        if (! processor.readPresetFile (file, values, held))
            return 0;
        expect (processor.currentValues() == before, "reading a file leaves the live state alone");
        for (int i = 0; i < VornTembraProcessor::numParams; ++i)
        {
            const auto& spec = tembra::getParamSpec (i);
            const float v = values[(size_t) i];
            expect (std::isfinite (v) && v >= spec.min && v <= spec.max, "a value read is within its range");
        }

        expect (processor.loadPresetFile (file), "a file that reads loads");
        expectParametersInRange (processor);
        return 0;
    }
}

#include "FuzzTargets.h"
#include "ProcessorFuzz.h"

#include <cmath>

namespace vorn::fuzz
{
    // Any bytes in a preset, kit or sequence file read without harm and without touching the
    // live state; every value read is finite, and a file that reads loads as a preset with every
    // parameter in range.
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
        // The reader leaves range limits to the parameters: every value read is a finite number,
        // and once loaded every parameter is within its range.
        for (const float v : values)
            expect (std::isfinite (v), "a value read is a finite number");

        expect (processor.loadPresetFile (file), "a file that reads loads");
        expectParametersInRange (processor);
        return 0;
    }
}

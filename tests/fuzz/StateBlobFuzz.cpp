#include "FuzzTargets.h"
#include "ProcessorFuzz.h"

namespace vorn::fuzz
{
    // Any bytes given as the host state read without harm: every parameter stays in range, and
    // the state saved afterwards, read again, saves as the same bytes.
    int stateBlob (const std::uint8_t* data, std::size_t size)
    {
        auto& processor = fuzzedProcessor();
        processor.setStateInformation (data, (int) juce::jmin (size, (std::size_t) 1 << 24));
        expectParametersInRange (processor);

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        expect (saved.getSize() > 0, "a state is saved after any read");
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        juce::MemoryBlock again;
        processor.getStateInformation (again);
        expect (again == saved, "the saved state reads back into the same state");
        return 0;
    }
}

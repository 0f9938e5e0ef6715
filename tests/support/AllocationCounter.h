#pragma once

// A test binary that uses this counter gets replaced global allocation functions (operator new in
// all its forms, and malloc, calloc and realloc, which JUCE's containers such as MidiBuffer call
// directly). Only a thread inside an AllocationCounter's lifetime is counted, so every other test
// of the binary and every other thread is unaffected.
namespace vorn::test
{
    class AllocationCounter
    {
    public:
        AllocationCounter() noexcept;
        ~AllocationCounter();

        AllocationCounter (const AllocationCounter&) = delete;
        AllocationCounter& operator= (const AllocationCounter&) = delete;

        // Allocations the calling thread made since construction.
        long count() const noexcept;

        // False in sanitizer builds, whose runtime owns malloc: there only operator new is counted.
        static bool countsMalloc() noexcept;
    };
}

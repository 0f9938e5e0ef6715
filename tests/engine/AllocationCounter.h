#pragma once

// The test binary replaces the global allocation functions (AllocationCounter.cpp) so that a
// test can count the heap allocations one thread makes while it measures. Only a thread that has
// switched counting on is counted, so every other test is unaffected.
namespace vorn::tembra::test
{
    // Counts the heap allocations of the calling thread inside its lifetime.
    struct AllocationCounter
    {
        AllocationCounter();
        ~AllocationCounter();

        AllocationCounter (const AllocationCounter&) = delete;
        AllocationCounter& operator= (const AllocationCounter&) = delete;

        long count() const;
    };
}

#pragma once

// A test binary that uses this counter gets replaced global allocation functions (operator new in
// all its forms, and malloc, calloc and realloc, which JUCE's containers such as MidiBuffer call
// directly) and a replaced pthread_mutex_lock, which JUCE's CriticalSection and std::mutex enter
// through. Only a thread inside an AllocationCounter's lifetime is counted, so every other test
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

        // Waiting mutex locks the calling thread entered since construction, and of those the
        // ones it found held by another thread, so that it waited. Try-locks, which never wait,
        // are not counted.
        long locks() const noexcept;
        long lockWaits() const noexcept;

        // False in sanitizer builds, whose runtime owns malloc: there only operator new is counted.
        static bool countsMalloc() noexcept;
        // False in sanitizer builds, whose runtime owns the mutex functions: no lock is counted.
        static bool countsLocks() noexcept;
    };
}

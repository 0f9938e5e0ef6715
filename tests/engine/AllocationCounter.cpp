/*
 * Replaces the global new and delete operators so that heap allocations can be counted while an
 * AllocationCounter is alive. Each form of new goes through allocate or allocateAligned, which add
 * to a program-wide total only when the calling thread's own flag is set. The constructor clears
 * that total and raises the flag and the destructor lowers it, so counters must not overlap,
 * whether nested or on two threads.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
    thread_local bool countingHere = false;
    std::atomic<long> allocationCount { 0 };

    void* allocate (std::size_t size)
    {
        if (countingHere)
            ++allocationCount;
        // malloc may return null for zero bytes, which would be taken for running out of memory
        // here, so an empty request asks for one byte.
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        std::abort();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (countingHere)
            ++allocationCount;
        const auto align = static_cast<std::size_t> (alignment);
        // aligned_alloc expects a multiple of the alignment, so the size is rounded up: 100 bytes
        // at alignment 64 give 163 / 64 * 64 = 128, and 0 bytes give 64.
        const auto rounded = (std::max<std::size_t> (size, 1) + align - 1) / align * align;
        if (void* p = std::aligned_alloc (align, rounded))
            return p;
        std::abort();
    }
}

namespace vorn::tembra::test
{
    AllocationCounter::AllocationCounter()
    {
        allocationCount = 0;
        countingHere = true;
    }

    AllocationCounter::~AllocationCounter()
    {
        countingHere = false;
    }

    long AllocationCounter::count() const
    {
        return allocationCount.load();
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }

// free takes back memory from both malloc and aligned_alloc, so the sized and aligned forms can
// ignore their extra arguments.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

/*
 * Replaces the allocation functions and the blocking mutex lock of the whole binary at link time,
 * so calls made inside libraries are tallied too. Each replacement adds to thread-local tallies
 * while its thread's flag is set, then passes the request on to the C library. An
 * AllocationCounter holds no data: its constructor clears the calling thread's tallies and raises
 * the flag, and its destructor lowers it. Use one counter at a time per thread, and read it on the
 * thread that made it.
 */
#include "support/AllocationCounter.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VORN_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// This test is nested because a preprocessor without __has_feature could not parse the call in the
// #elif line itself.
#define VORN_COUNT_MALLOC 0
#endif
#endif
#ifndef VORN_COUNT_MALLOC
#define VORN_COUNT_MALLOC 1
#endif

namespace
{
    thread_local bool counting = false;
    thread_local long allocations = 0;
    thread_local long lockCount = 0;
    thread_local long waitCount = 0;

    inline void noteAllocation() noexcept
    {
        if (counting)
            ++allocations;
    }
}

#if VORN_COUNT_MALLOC
// These glibc entry points lie beneath the public names. Calling malloc from the replacements
// would come straight back into them.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t n, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (n, size);
    }

    // One call counts as one allocation, even when the block shrinks or grows in place.
    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void free (void* p) { __libc_free (p); }

    // A lock that cannot be had at once is a wait. The C library's own lock is found once;
    // the dynamic linker's look-up takes its locks without coming back here.
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        using Lock = int (*) (pthread_mutex_t*);
        static const Lock real = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

        if (counting)
        {
            ++lockCount;
            // Success means the mutex is already held, so calling the real lock as well would lock
            // it twice. Three locks of which one is found held give lockCount 3 and waitCount 1.
            if (pthread_mutex_trylock (mutex) == 0)
                return 0;
            ++waitCount;
        }
        return real (mutex);
    }
}

namespace
{
    // Going beneath malloc keeps one operator new from being counted twice, since allocate has
    // already noted it.
    void* rawAllocate (std::size_t size) noexcept { return __libc_malloc (size); }
    void* rawAllocateAligned (std::size_t size, std::size_t align) noexcept { return __libc_memalign (align, size); }
    void rawFree (void* p) noexcept { __libc_free (p); }
}
#else
namespace
{
    void* rawAllocate (std::size_t size) noexcept { return std::malloc (size); }
    void* rawAllocateAligned (std::size_t size, std::size_t align) noexcept
    {
        // The size is rounded up to a multiple of the alignment: 20 bytes at 16 become 35 / 16 *
        // 16 = 32, and 32 stays 32.
        return std::aligned_alloc (align, (size + align - 1) / align * align);
    }
    void rawFree (void* p) noexcept { std::free (p); }
}
#endif

namespace
{
    // A request for 0 bytes asks for 1, so a null result can only mean failure. Failure aborts
    // instead of throwing, which lets this be noexcept; the nothrow forms of operator new abort as
    // well.
    void* allocate (std::size_t size) noexcept
    {
        noteAllocation();
        if (void* p = rawAllocate (std::max<std::size_t> (size, 1)))
            return p;
        std::abort();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
    {
        noteAllocation();
        if (void* p = rawAllocateAligned (std::max<std::size_t> (size, 1), static_cast<std::size_t> (alignment)))
            return p;
        std::abort();
    }
}

namespace vorn::test
{
    AllocationCounter::AllocationCounter() noexcept
    {
        allocations = 0;
        lockCount = 0;
        waitCount = 0;
        // Raised last, after the tallies are cleared.
        counting = true;
    }

    AllocationCounter::~AllocationCounter() { counting = false; }

    long AllocationCounter::count() const noexcept { return allocations; }

    long AllocationCounter::locks() const noexcept { return lockCount; }

    long AllocationCounter::lockWaits() const noexcept { return waitCount; }

    bool AllocationCounter::countsMalloc() noexcept { return VORN_COUNT_MALLOC != 0; }

    bool AllocationCounter::countsLocks() noexcept { return VORN_COUNT_MALLOC != 0; }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, a);
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, a);
}

// Both allocation helpers take their blocks from the malloc family, so one free serves every form
// and the size and alignment can be ignored.
void operator delete (void* p) noexcept { rawFree (p); }
void operator delete[] (void* p) noexcept { rawFree (p); }
void operator delete (void* p, std::size_t) noexcept { rawFree (p); }
void operator delete[] (void* p, std::size_t) noexcept { rawFree (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { rawFree (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { rawFree (p); }
void operator delete (void* p, std::align_val_t) noexcept { rawFree (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { rawFree (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { rawFree (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { rawFree (p); }

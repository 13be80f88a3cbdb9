// The audit of AudioThreadAudit.h: this file replaces the global allocation functions
// (operator new/delete and the C allocator) and pthread_mutex_lock/trylock for the whole
// test binary that links it with versions that count, on a thread marked as audited only,
// the allocations, frees and the mutexes taken. Everything is forwarded to glibc unchanged.

#include "AudioThreadAudit.h"

// ThreadSanitizer and AddressSanitizer own the allocator and the mutex functions,
// so the audit is compiled only where it can replace them.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
 #define QUILLFOLD_UNDER_SANITIZER_RUNTIME 1
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
  #define QUILLFOLD_UNDER_SANITIZER_RUNTIME 1
 #endif
#endif

#ifndef QUILLFOLD_UNDER_SANITIZER_RUNTIME

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

// glibc's own entry points, under names this file does not replace, so the functions below can
// call them without calling themselves.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
    using MutexFunction = int (*) (pthread_mutex_t*);

    // Per thread, so begin marks only its caller; other threads pass through the same functions
    // uncounted.
    thread_local bool audited = false;

    // One set of totals for the whole process: two threads audited at once would add to the same
    // counts.
    std::atomic<long> allocations { 0 };
    std::atomic<long> frees { 0 };

    // A fixed array, because recording happens inside the lock functions: a growing container
    // would allocate there and be counted itself.
    constexpr int maxRecordedLocks = 1 << 16;
    std::atomic<const void*> lockedMutexes[maxRecordedLocks];
    std::atomic<int> locks { 0 };

    // Counts the request before it is made, so one that fails counts too.
    void countAllocation() noexcept
    {
        if (audited)
            allocations.fetch_add (1, std::memory_order_relaxed);
    }

    void countFree (void* p) noexcept
    {
        // Freeing null releases nothing, so it is not a free.
        if (audited && p != nullptr)
            frees.fetch_add (1, std::memory_order_relaxed);
    }

    void countLock (const void* mutex) noexcept
    {
        if (! audited)
            return;

        // fetch_add returns the old value, so each lock gets its own slot. The 65,537th gets index
        // 65,536: it is counted but not stored.
        const int index = locks.fetch_add (1, std::memory_order_relaxed);
        if (index < maxRecordedLocks)
            lockedMutexes[index].store (mutex, std::memory_order_relaxed);
    }

    // Calls __libc_malloc rather than malloc, so that one new counts once. A size of 0 becomes 1,
    // because malloc may answer 0 with null, which would be taken here for a failure.
    void* allocateOrThrow (std::size_t size)
    {
        countAllocation();
        if (void* p = __libc_malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
    {
        countAllocation();
        if (void* p = __libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    // Serves plain and aligned blocks alike, since __libc_free accepts both. Going through free
    // instead would count each delete twice.
    void release (void* p) noexcept
    {
        countFree (p);
        __libc_free (p);
    }
}

extern "C"
{
    void* malloc (size_t size) noexcept { countAllocation(); return __libc_malloc (size); }
    void* calloc (size_t n, size_t size) noexcept { countAllocation(); return __libc_calloc (n, size); }
    // Counts as one allocation and no free, even when the block moves.
    void* realloc (void* p, size_t size) noexcept { countAllocation(); return __libc_realloc (p, size); }
    void free (void* p) noexcept { countFree (p); __libc_free (p); }

    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        // RTLD_NEXT finds the next definition after this one in the search order; calling the
        // function by its name would recurse for ever. The static keeps the result, so the lookup
        // is done once.
        static const auto real = reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        countLock (mutex);
        return real (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
    {
        static const auto real = reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, "pthread_mutex_trylock"));
        // Counted before the attempt, so a trylock that finds the mutex busy counts as well.
        countLock (mutex);
        return real (mutex);
    }
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }
// The nothrow forms report failure by returning null, so they bypass allocateOrThrow.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { countAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { countAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { countAllocation(); return __libc_memalign ((std::size_t) a, size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { countAllocation(); return __libc_memalign ((std::size_t) a, size == 0 ? 1 : size); }

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
// The size and alignment passed to these forms are not needed: the pointer alone identifies the
// block.
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }

namespace audioThreadAudit
{
    bool isAvailable() noexcept { return true; }

    void begin() noexcept
    {
        allocations = 0;
        frees = 0;
        locks = 0;
        // Set last, once the counts are zero. The recorded addresses are not cleared, so slots
        // from Result::locks upwards may hold an earlier audit's.
        audited = true;
    }

    Result end() noexcept
    {
        audited = false;
        // The limit keeps a loop up to Result::locks inside the array: 70,000 locks are reported
        // as 65,536.
        return { allocations.load(), frees.load(), std::min (locks.load(), maxRecordedLocks) };
    }

    // The index is not checked. Read the addresses before the next audit, which fills the slots
    // again from 0.
    const void* lockedMutex (int index) noexcept { return lockedMutexes[index].load(); }
}

#else

namespace audioThreadAudit
{
    bool isAvailable() noexcept { return false; }
    void begin() noexcept {}
    Result end() noexcept { return { 0, 0, 0 }; }
    const void* lockedMutex (int) noexcept { return nullptr; }
}

#endif

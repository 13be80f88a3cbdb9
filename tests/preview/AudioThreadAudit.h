#pragma once

// The allocation and lock audit of the tests of work done on the audio thread
// (AudioThreadAudit.cpp, linked into the engine's and the plug-in's tests): between begin
// and end it counts, on the calling thread only, every allocation and free and every mutex
// taken (pthread_mutex_lock and trylock), and records the first 65,536 mutexes' addresses. Where a sanitizer owns the allocator the
// audit is not compiled in and isAvailable is false.

namespace audioThreadAudit
{
    struct Result
    {
        long allocations;
        long frees;
        int locks;   // recorded ones, at most 65,536
    };

    bool isAvailable() noexcept;
    void begin() noexcept;
    Result end() noexcept;

    // The address of the index-th mutex taken, for index < Result::locks.
    const void* lockedMutex (int index) noexcept;
}

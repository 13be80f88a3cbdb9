// Audits what the audio thread does inside PreviewPlayer::process: this file
// replaces the global allocation functions (operator new/delete and the C
// allocator) and pthread_mutex_lock/trylock for the whole test binary with
// versions that count, on a thread marked as audited only, the allocations,
// frees and the mutexes taken. Everything is forwarded to glibc unchanged.
// Other tests of audio-thread work use the audit through AudioThreadAudit.h.

#include "AudioThreadAudit.h"
#include "PreviewTestSupport.h"

#include <gtest/gtest.h>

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
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>
#include <thread>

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

    thread_local bool audited = false;

    std::atomic<long> allocations { 0 };
    std::atomic<long> frees { 0 };

    constexpr int maxRecordedLocks = 1 << 16;
    std::atomic<const void*> lockedMutexes[maxRecordedLocks];
    std::atomic<int> locks { 0 };

    void countAllocation() noexcept
    {
        if (audited)
            allocations.fetch_add (1, std::memory_order_relaxed);
    }

    void countFree (void* p) noexcept
    {
        if (audited && p != nullptr)
            frees.fetch_add (1, std::memory_order_relaxed);
    }

    void countLock (const void* mutex) noexcept
    {
        if (! audited)
            return;

        const int index = locks.fetch_add (1, std::memory_order_relaxed);
        if (index < maxRecordedLocks)
            lockedMutexes[index].store (mutex, std::memory_order_relaxed);
    }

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
    void* realloc (void* p, size_t size) noexcept { countAllocation(); return __libc_realloc (p, size); }
    void free (void* p) noexcept { countFree (p); __libc_free (p); }

    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        static const auto real = reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        countLock (mutex);
        return real (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
    {
        static const auto real = reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, "pthread_mutex_trylock"));
        countLock (mutex);
        return real (mutex);
    }
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { countAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { countAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { countAllocation(); return __libc_memalign ((std::size_t) a, size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { countAllocation(); return __libc_memalign ((std::size_t) a, size == 0 ? 1 : size); }

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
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

using namespace previewtest;

namespace
{
    struct AuditResult
    {
        long allocations, frees;
        int locks;
    };

    void resetAudit()
    {
        allocations = 0;
        frees = 0;
        locks = 0;
    }

    bool belongsToASynthesiser (PreviewPlayer& player, const void* mutex)
    {
        const auto* address = static_cast<const char*> (mutex);
        for (int sound = 0; sound < numPreviewSounds; ++sound)
        {
            const auto* synth = reinterpret_cast<const char*> (&player.getSynthesiser (sound));
            if (address >= synth && address < synth + sizeof (juce::Synthesiser))
                return true;
        }
        return false;
    }
}

namespace audioThreadAudit
{
    bool isAvailable() noexcept { return true; }

    void begin() noexcept
    {
        resetAudit();
        audited = true;
    }

    Result end() noexcept
    {
        audited = false;
        return { allocations.load(), frees.load(), std::min (locks.load(), maxRecordedLocks) };
    }

    const void* lockedMutex (int index) noexcept { return lockedMutexes[index].load(); }
}

TEST (PreviewRealtime, TheAuditSeesAllocationsAndLocks)
{
    static void* volatile escape = nullptr;   // keeps the compiler from eliding the pairs below
    juce::ignoreUnused (escape);

    resetAudit();
    audited = true;
    auto* p = new int (3);
    escape = p;
    delete p;
    void* block = std::malloc (64);
    escape = block;
    std::free (block);
    juce::CriticalSection section;
    section.enter();
    section.exit();
    audited = false;

    EXPECT_EQ (allocations.load(), 2);
    EXPECT_EQ (frees.load(), 2);
    EXPECT_EQ (locks.load(), 1);
}

// The audio thread plays several looped passes (each ending in the in-place
// restart, one of them after a rate change) while the message thread switches
// parts, stops and starts, rebuilds, changes sounds and volumes. The audio
// thread must allocate and free nothing and take no lock but the synthesisers' own.
TEST (PreviewRealtime, AudioThreadNeitherAllocatesNorTakesForeignLocks)
{
    PreviewPlayer player;
    player.prepare (rate);
    player.setLoopEnabled (true);
    auto state = denseState();
    state.feel = { 80, StrumDirection::Alternating, 90, 60, { true, true, true, true, true } };   // joins that send notes early
    player.startPlayback (TrackKind::All, state);

    const int passBlocks = (int) (roundUpToBlocks (sampleAt (32), 512) / 512);
    std::atomic<int> blocks { 0 };
    std::atomic<bool> done { false };
    resetAudit();

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        audited = true;
        while (! done.load())
        {
            player.process (buffer);
            blocks.fetch_add (1);
        }
        audited = false;
    });

    auto waitForBlocks = [&blocks] (int count)
    {
        while (blocks.load() < count)
            std::this_thread::yield();
    };

    waitForBlocks (passBlocks + 10);            // one looped restart
    player.prepare (48000.0);
    waitForBlocks (3 * passBlocks);             // a restart that retimes the schedule
    player.setTrackSound (Part::Melody, pianoSound);
    player.setTrackSound (Part::Drums, padSound);   // the kit's hits ring out, the drums go on on the pad
    player.setTrackVolume (Part::Arp, 0.3f);
    player.rebuildSchedule (TrackKind::All, 20, state);
    waitForBlocks (4 * passBlocks);
    player.setTrackSound (Part::Drums, drumKitSound);
    player.startPlayback (TrackKind::Arp, state);
    waitForBlocks (4 * passBlocks + 50);
    player.startPlayback (TrackKind::Drums, state);
    waitForBlocks (5 * passBlocks);
    player.stopPlayback();
    player.startPlayback (TrackKind::All, state);
    waitForBlocks (6 * passBlocks);

    done.store (true);
    audio.join();

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (frees.load(), 0);

    const int lockCount = std::min (locks.load(), maxRecordedLocks);
    EXPECT_GT (lockCount, 0);   // rendering takes the synthesisers' locks
    int foreign = 0;
    for (int i = 0; i < lockCount; ++i)
        foreign += belongsToASynthesiser (player, lockedMutexes[i].load()) ? 0 : 1;
    EXPECT_EQ (foreign, 0);
}

// The same with the host's transport driving the preview and its notes going to the
// host's MIDI: reading the play head, the locked playback with its wraps, jumps and
// tempo changes, MIDI out and its releases, the hand-over of the host's MIDI.
TEST (PreviewRealtime, FollowingTheHostIntoItsMidiNeitherAllocatesNorTakesForeignLocks)
{
    PreviewPlayer player;
    player.prepare (rate);
    auto state = denseState();
    state.feel = { 80, StrumDirection::Down, 90, 60, { true, true, true, true, true } };   // jumps that send notes early
    player.setMidiOut (true);
    player.setHostSync (true, state);
    HostedAudioThread host (player);

    std::atomic<int> blocks { 0 };
    std::atomic<bool> done { false };
    resetAudit();

    std::thread audio ([&]
    {
        audited = true;
        while (! done.load())
        {
            host.processBlock();
            blocks.fetch_add (1);
        }
        audited = false;
    });

    auto waitForBlocks = [&blocks] (int count)
    {
        while (blocks.load() < count)
            std::this_thread::yield();
    };

    host.capture.arm (2);
    waitForBlocks (250);
    player.rebuildSchedule (TrackKind::All, 0, state);
    waitForBlocks (400);
    player.startPlayback (TrackKind::Bass, state);
    waitForBlocks (450);
    player.startPlayback (TrackKind::Drums, state);
    waitForBlocks (500);
    player.setMidiOut (false);
    waitForBlocks (600);
    player.setMidiOut (true);
    player.stopPlayback();
    waitForBlocks (700);
    player.setHostSync (false, state);
    player.startPlayback (TrackKind::All, state);
    waitForBlocks (800);
    player.setHostSync (true, state);
    player.release();
    waitForBlocks (1000);

    done.store (true);
    audio.join();

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (frees.load(), 0);

    const int lockCount = std::min (locks.load(), maxRecordedLocks);
    int foreign = 0;
    for (int i = 0; i < lockCount; ++i)
        foreign += belongsToASynthesiser (player, lockedMutexes[i].load()) ? 0 : 1;
    EXPECT_EQ (foreign, 0);
}

#else

namespace audioThreadAudit
{
    bool isAvailable() noexcept { return false; }
    void begin() noexcept {}
    Result end() noexcept { return { 0, 0, 0 }; }
    const void* lockedMutex (int) noexcept { return nullptr; }
}

TEST (PreviewRealtime, FollowingTheHostIntoItsMidiNeitherAllocatesNorTakesForeignLocks)
{
    GTEST_SKIP() << "a sanitizer owns the allocator and the mutex functions; the audit runs in the normal build.";
}

TEST (PreviewRealtime, AudioThreadNeitherAllocatesNorTakesForeignLocks)
{
    GTEST_SKIP() << "a sanitizer owns the allocator and the mutex functions; the audit runs in the normal build.";
}

#endif

#pragma once

// RealtimeSanitizer for the tests: a thread inside a RealtimeRegion aborts the
// process, with a report naming the call, on any allocation, lock, sleep or
// blocking system call it makes.
//
// What the sanitizer cannot see: lock-free atomics, spin loops that only yield,
// pthread_mutex_trylock and system calls it does not intercept (clang 19 checks
// allocation, mutexes, condition variables, rwlocks, spin locks, sleeping, file
// and socket I/O and thread creation). The preview's audio thread uses atomics
// only, and never spins or waits; tests/preview/PreviewRealtimeTests.cpp counts the
// allocations and every mutex taken (trylock included) on the audio thread.

#include <juce_audio_basics/juce_audio_basics.h>

extern "C"
{
    void __rtsan_realtime_enter();
    void __rtsan_realtime_exit();
    void __rtsan_off();
    void __rtsan_on();
}

namespace realtime
{
    // Marks the calling thread as real-time for its lifetime.
    struct RealtimeRegion
    {
        RealtimeRegion() noexcept { __rtsan_realtime_enter(); }
        ~RealtimeRegion() { __rtsan_realtime_exit(); }

        RealtimeRegion (const RealtimeRegion&) = delete;
        RealtimeRegion& operator= (const RealtimeRegion&) = delete;
    };

    // Stops the checks on this thread for its lifetime, as the player does around
    // each of its synthesiser calls.
    struct ScopedExemption
    {
        ScopedExemption() noexcept { __rtsan_off(); }
        ~ScopedExemption() { __rtsan_on(); }

        ScopedExemption (const ScopedExemption&) = delete;
        ScopedExemption& operator= (const ScopedExemption&) = delete;
    };

    // The player exempts each of its juce::Synthesiser calls whole, because the
    // sanitizer cannot tell the synthesiser's own lock from any other. In these
    // tests the exemption is narrowed to that lock: the synthesisers registered
    // here take and release their lock without a check, and the checks resume
    // while the lock is held, so the voices' rendering, note starts and stops and
    // voice stealing inside the call are checked like everything else. Any other
    // mutex still aborts. At most maxSynthesisers; registering replaces the last set.
    inline constexpr int maxSynthesisers = 8;
    void checkInsideSynthesiserCalls (juce::Synthesiser* const* synthesisers, int count) noexcept;
}

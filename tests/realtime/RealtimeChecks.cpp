#include "RealtimeChecks.h"

#include <array>
#include <atomic>
#include <dlfcn.h>
#include <pthread.h>

// The sanitizer's runtime defines pthread_mutex_lock and pthread_mutex_unlock as
// weak aliases of its checking versions, so the definitions below take their
// place in this executable and hand every other mutex to those versions.
extern "C"
{
    int __interceptor_pthread_mutex_lock (pthread_mutex_t*);
    int __interceptor_pthread_mutex_unlock (pthread_mutex_t*);
}

// The runtime's per-thread state (clang 19's RealtimeSanitizer, which has no
// public call to ask whether the checks are stopped on this thread).
namespace __rtsan
{
    class Context
    {
    public:
        bool IsBypassed() const;
    };

    Context& GetContextForThisThread();
}

namespace
{
    using MutexFunction = int (*) (pthread_mutex_t*);

    // glibc's own functions, looked up while the program starts (outside any region).
    const auto lockWithoutCheck = reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    const auto unlockWithoutCheck = reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, "pthread_mutex_unlock"));

    using realtime::maxSynthesisers;
    std::array<std::atomic<const char*>, maxSynthesisers> synthesiserStarts {};

    bool isSynthesiserLock (const pthread_mutex_t* mutex) noexcept
    {
        const auto* address = reinterpret_cast<const char*> (mutex);

        for (const auto& start : synthesiserStarts)
        {
            const auto* synth = start.load (std::memory_order_acquire);
            if (synth != nullptr && address >= synth && address < synth + sizeof (juce::Synthesiser))
                return true;
        }
        return false;
    }
}

namespace realtime
{
    void checkInsideSynthesiserCalls (juce::Synthesiser* const* synthesisers, int count) noexcept
    {
        jassert (count <= maxSynthesisers);

        for (int i = 0; i < maxSynthesisers; ++i)
        {
            const auto* synth = i < count ? reinterpret_cast<const char*> (synthesisers[i]) : nullptr;
            synthesiserStarts[(size_t) i].store (synth, std::memory_order_release);
        }
    }
}

// Locks of registered synthesisers taken by this thread while their checks run
// again (a synthesiser's lock is recursive: its calls nest).
thread_local int synthesiserLocksChecked = 0;

// Taking a registered synthesiser's lock inside an exemption (the player's)
// resumes the checks that the exemption stopped, until the lock is released.
// Taken anywhere else it is an ordinary mutex: outside a region it passes, in a
// region without the exemption the sanitizer aborts.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (isSynthesiserLock (mutex))
    {
        if (synthesiserLocksChecked > 0)
        {
            ++synthesiserLocksChecked;
            return lockWithoutCheck (mutex);
        }

        if (__rtsan::GetContextForThisThread().IsBypassed())
        {
            const int result = lockWithoutCheck (mutex);
            synthesiserLocksChecked = 1;
            __rtsan_on();
            return result;
        }
    }

    return __interceptor_pthread_mutex_lock (mutex);
}

extern "C" int pthread_mutex_unlock (pthread_mutex_t* mutex)
{
    if (isSynthesiserLock (mutex) && synthesiserLocksChecked > 0)
    {
        if (--synthesiserLocksChecked == 0)
            __rtsan_off();
        return unlockWithoutCheck (mutex);
    }

    return __interceptor_pthread_mutex_unlock (mutex);
}

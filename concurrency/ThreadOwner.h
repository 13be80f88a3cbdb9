#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// The one thread allowed to use an object that is not safe to share, for
// checking that rule in debug builds (see QUILLFOLD_ASSERT_OWNER_THREAD).
//
// The owner is the first thread that asks after construction or after
// release(). An object built on one thread and then used on another (a plug-in
// a host constructs on a loading thread and drives from its message thread)
// releases its owner once it is built, so that its first real user binds it.
// It works without a message manager, so the command-line tool and the tests
// can use the checked objects from any one thread.
class ThreadOwner
{
public:
    using ThreadID = juce::Thread::ThreadID;

    // True when `thread` owns the object; binds it if nobody does yet.
    bool claimFor (ThreadID thread) noexcept
    {
        ThreadID expected = nullptr;
        return owner.compare_exchange_strong (expected, thread) || expected == thread;
    }

    // The same for the calling thread.
    bool claimForCurrentThread() noexcept { return claimFor (juce::Thread::getCurrentThreadId()); }

    // Forgets the owner; the next thread that asks becomes it.
    void release() noexcept { owner.store (nullptr); }

private:
    std::atomic<ThreadID> owner { nullptr };
};

// Asserts in debug builds that the calling thread owns the object; release
// builds neither check nor bind.
#define QUILLFOLD_ASSERT_OWNER_THREAD(threadOwner) jassert ((threadOwner).claimForCurrentThread())

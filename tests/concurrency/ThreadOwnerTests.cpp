#include "concurrency/ThreadOwner.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    bool claimOnAnotherThread (ThreadOwner& owner)
    {
        bool claimed = true;
        std::thread other ([&] { claimed = owner.claimForCurrentThread(); });
        other.join();
        return claimed;
    }
}

TEST (ThreadOwner, TheFirstThreadToAskOwnsItAndAnotherIsCaught)
{
    ThreadOwner owner;
    EXPECT_TRUE (owner.claimForCurrentThread());
    EXPECT_TRUE (owner.claimForCurrentThread());
    EXPECT_FALSE (claimOnAnotherThread (owner));
    EXPECT_TRUE (owner.claimForCurrentThread());   // a foreign call does not take it over
}

TEST (ThreadOwner, AfterAReleaseTheNextThreadToAskOwnsIt)
{
    // Built on this thread, then handed to another, as a host may do with a plug-in.
    ThreadOwner owner;
    ASSERT_TRUE (owner.claimForCurrentThread());
    owner.release();

    ThreadOwner::ThreadID user = nullptr;
    std::thread other ([&]
    {
        user = juce::Thread::getCurrentThreadId();
        owner.claimForCurrentThread();
    });
    other.join();

    EXPECT_FALSE (owner.claimForCurrentThread());
    EXPECT_TRUE (owner.claimFor (user));
}

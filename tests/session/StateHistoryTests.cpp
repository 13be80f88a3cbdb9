/*
 * Exercises the undo list of musical states when it is empty, when it overflows, when a store
 * follows a restore, and when a position lies outside it. The states differ only in their key, so
 * a wrong entry shows up as a wrong number. Positions count from 0 while labels count from 1.
 * Stores and restores both move the current position, so the order of steps within a test matters.
 */
#include "session/StateHistory.h"

#include <gtest/gtest.h>

namespace
{
    MusicalState stateWithKey (int key)
    {
        MusicalState s;
        s.key = key;
        return s;
    }
}

TEST (StateHistory, EmptyHistoryHasNoPositionAndRefusesEveryRestore)
{
    StateHistory history;
    EXPECT_EQ (history.index(), -1);
    EXPECT_FALSE (history.canGoBack());
    EXPECT_FALSE (history.canGoForward());
    EXPECT_EQ (history.restore (0), nullptr);
    EXPECT_EQ (history.previous(), nullptr);
    EXPECT_EQ (history.next(), nullptr);
}

TEST (StateHistory, KeepsTheNewestThirtyEntriesAndStaysOnTheNewest)
{
    StateHistory history;
    history.store (stateWithKey (0), "Initial hook");

    // With the first entry this makes 41 stores, keys 0 to 40. The limit of 30 drops the 11 oldest
    // and leaves keys 11 to 40.
    for (int i = 1; i <= 40; ++i)
        history.store (stateWithKey (i), "Generate All");

    EXPECT_EQ (history.size(), 30);
    EXPECT_EQ (history.index(), 29);
    EXPECT_EQ (history[29].state.key, 40);
    EXPECT_EQ (history[0].state.key, 11);
    EXPECT_FALSE (history.labels().contains ("1. Initial hook"));
    EXPECT_EQ (history.labels()[0], "1. Generate All");
}

TEST (StateHistory, StoringAfterARestoreDiscardsTheRedoBranch)
{
    StateHistory history;
    history.store (stateWithKey (1), "Initial hook");
    history.store (stateWithKey (2), "Generate All");
    history.store (stateWithKey (3), "Generate All");

    // Keys 2 and 3 now lie ahead of position 0, and the next store replaces both, so key 4 lands
    // at position 1.
    ASSERT_NE (history.restore (0), nullptr);
    EXPECT_TRUE (history.canGoForward());

    history.store (stateWithKey (4), "Generate Current");

    EXPECT_EQ (history.size(), 2);
    EXPECT_EQ (history.index(), 1);
    EXPECT_EQ (history[0].state.key, 1);
    EXPECT_EQ (history[1].state.key, 4);
    EXPECT_EQ (history.labels(), juce::StringArray ({ "1. Initial hook", "2. Generate Current" }));
}

TEST (StateHistory, RefusesPositionsOutsideTheListAndStopsAtBothEnds)
{
    StateHistory history;
    history.store (stateWithKey (1), "Initial hook");
    history.store (stateWithKey (2), "Generate All");

    // With two entries, 2 is the first position past the end. A refused restore must also leave
    // the current position alone.
    for (int bad : { -1, 2, 30 })
    {
        EXPECT_EQ (history.restore (bad), nullptr) << bad;
        EXPECT_EQ (history.index(), 1);
    }

    EXPECT_EQ (history.next(), nullptr);
    EXPECT_EQ (history.index(), 1);

    const auto* back = history.previous();
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->key, 1);
    EXPECT_EQ (history.previous(), nullptr);
    EXPECT_EQ (history.index(), 0);

    const auto* forward = history.next();
    ASSERT_NE (forward, nullptr);
    EXPECT_EQ (forward->key, 2);
}

#include "session/IdeaSession.h"
#include "session/SavedIdea.h"

#include <benchmark/benchmark.h>

// Saving and restoring the idea as a host does with its project, at the largest
// size there is: a full history of 30 ideas of 32 bars. The target is under 2 ms
// each way; "bytes" is the saved size (the target is under 64 KB).
namespace
{
    SavedIdea fullHistoryOfLongIdeas()
    {
        IdeaSession session ({}, 20261216);
        session.setBars (32);
        session.generateInitialHook();

        for (int i = 1; i < 30; ++i)
            session.generateAll();

        SavedIdea idea;
        idea.state = session.getState();
        for (int i = 0; i < session.getHistory().size(); ++i)
            idea.history.push_back (session.getHistory()[i]);
        idea.historyIndex = session.getHistory().index();
        return idea;
    }
}

static void saveFullHistory (benchmark::State& benchState)
{
    const auto idea = fullHistoryOfLongIdeas();
    size_t size = 0;

    for (auto _ : benchState)
    {
        const auto bytes = SavedIdeaFormat::write (idea);
        size = bytes.getSize();
        benchmark::DoNotOptimize (bytes.getData());
    }

    benchState.counters["bytes"] = (double) size;
}
BENCHMARK (saveFullHistory)->Unit (benchmark::kMicrosecond);

static void restoreFullHistory (benchmark::State& benchState)
{
    const auto bytes = SavedIdeaFormat::write (fullHistoryOfLongIdeas());

    for (auto _ : benchState)
    {
        auto idea = SavedIdeaFormat::read (bytes.getData(), bytes.getSize());
        if (! idea)
            benchState.SkipWithError ("the saved idea did not read back");
        benchmark::DoNotOptimize (idea);
    }

    benchState.counters["bytes"] = (double) bytes.getSize();
}
BENCHMARK (restoreFullHistory)->Unit (benchmark::kMicrosecond);

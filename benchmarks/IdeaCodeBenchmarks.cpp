#include "session/IdeaCode.h"

#include <benchmark/benchmark.h>

// What the processor works out after each change of the idea: its code, and whether the idea
// is more than it (the code's idea generated anew). The argument is how many sections the
// song has (1: the idea alone), each of 16 bars, up to sixteen of them: 256 bars.
static void ideaCodeAndEdited (benchmark::State& benchState)
{
    const auto count = static_cast<std::size_t> (benchState.range (0));
    MusicalState settings;
    settings.bars = 16;
    settings.seed = 20260101;
    const auto kinds = allSectionKinds;
    Arrangement song;
    for (std::size_t i = 0; count > 1 && i < count; ++i)
        song.push_back ({ kinds[i % kinds.size()], 16 });

    juce::String error;
    const auto idea = *ideaFromCode (ideaCodeOf (settings, song), error);

    for (auto _ : benchState)
    {
        auto code = ideaCodeOf (idea);
        benchmark::DoNotOptimize (code.toRawUTF8());
        benchmark::DoNotOptimize (isMoreThanItsCode (idea));
    }
}
BENCHMARK (ideaCodeAndEdited)->Arg (1)->Arg (4)->Arg (16)->Unit (benchmark::kMillisecond);

#include "generation/IdeaGenerator.h"

#include <benchmark/benchmark.h>

// Generate All as the processor runs it at a click: chords, bass line, arpeggio and melody
// from one random source, and the drums from their own. The argument is the length in bars.
static void generateAll (benchmark::State& benchState)
{
    MusicalState state;
    state.bars = static_cast<std::int32_t> (benchState.range (0));
    juce::Random random (20260101);

    for (auto _ : benchState)
    {
        generateAllParts (state, random);
        benchmark::DoNotOptimize (state.drums.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK (generateAll)->Arg (8)->Arg (32)->Unit (benchmark::kMicrosecond);

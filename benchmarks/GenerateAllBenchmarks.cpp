#include "generation/IdeaGenerator.h"
#include "generation/SectionGenerator.h"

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

// A song made of an idea: eight sections of every kind, 64 bars, generated with their
// boundaries and joined into one state, as the tool's --sections makes it.
static void generateSongOfEightSections (benchmark::State& benchState)
{
    MusicalState idea;
    juce::Random random (20260101);
    generateAllParts (idea, random);
    const Arrangement song { { SectionKind::Intro, 8 }, { SectionKind::A, 8 }, { SectionKind::B, 8 },
                             { SectionKind::Breakdown, 8 }, { SectionKind::Build, 8 }, { SectionKind::Drop, 8 },
                             { SectionKind::A, 8 }, { SectionKind::Outro, 8 } };

    for (auto _ : benchState)
    {
        auto joined = joinSections (idea, generateSections (idea, song));
        benchmark::DoNotOptimize (joined.drums.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK (generateSongOfEightSections)->Unit (benchmark::kMicrosecond);

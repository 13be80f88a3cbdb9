#include "generation/ArpGenerator.h"
#include "generation/BassGenerator.h"
#include "generation/ChordGenerator.h"
#include "generation/MelodyGenerator.h"

#include <benchmark/benchmark.h>

// Generate All as the processor runs it at a click: chords, bass line, arpeggio and melody,
// in that order, from one random source. The argument is the length in bars.
static void generateAllParts (benchmark::State& benchState)
{
    MusicalState state;
    state.bars = static_cast<std::int32_t> (benchState.range (0));
    juce::Random random (20260101);

    for (auto _ : benchState)
    {
        generateChords (state, random);
        generateBass (state, random);
        generateArp (state, random);
        generateMelody (state, random);
        benchmark::DoNotOptimize (state.melody.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK (generateAllParts)->Arg (8)->Arg (32)->Unit (benchmark::kMicrosecond);

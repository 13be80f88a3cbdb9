#include "generation/ChordGenerator.h"

#include "export/MidiFileBuilder.h"

#include "IdeaJson.h"
#include "IdeaOptions.h"

#include <benchmark/benchmark.h>

// The chord progression generator alone. The argument is the length in bars.
static void chordGenerator (benchmark::State& benchState)
{
    MusicalState state;
    state.bars = static_cast<std::int32_t> (benchState.range (0));
    juce::Random random (20260101);

    for (auto _ : benchState)
    {
        generateChords (state, random);
        benchmark::DoNotOptimize (state.chords.data());
        benchmark::ClobberMemory();
    }

    benchState.counters["chords"] = static_cast<double> (state.chords.size());
}
BENCHMARK (chordGenerator)->Arg (8)->Arg (32)->Unit (benchmark::kMicrosecond);

// One whole idea as `quillfold generate --json --out DIR` makes it, without the
// process start-up: the seeded generation (all four generators from juce::Random (seed)),
// the JSON text, and the four MIDI files built in memory.
static void quillfoldIdeaInMemory (benchmark::State& benchState)
{
    quillfold::IdeaSettings settings;
    settings.bars = static_cast<std::int32_t> (benchState.range (0));
    juce::int64 seed = 1;

    for (auto _ : benchState)
    {
        const auto state = quillfold::generateIdea (settings, seed++);
        const auto json = quillfold::stateToJson (state);
        benchmark::DoNotOptimize (json.getCharPointer().getAddress());

        for (const auto* part : { "Chords", "Melody", "Bass", "Arp" })
        {
            juce::MemoryOutputStream out;
            benchmark::DoNotOptimize (writeMidiFile (state, part, out));
            benchmark::DoNotOptimize (out.getData());
        }
    }
}
BENCHMARK (quillfoldIdeaInMemory)->Arg (8)->Arg (32)->Unit (benchmark::kMicrosecond);

// The same, writing the four files into a folder as --out does.
static void quillfoldIdeaToFiles (benchmark::State& benchState)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("quillfold-benchmark", "", false);
    folder.createDirectory();

    quillfold::IdeaSettings settings;
    settings.bars = static_cast<std::int32_t> (benchState.range (0));
    juce::int64 seed = 1;

    for (auto _ : benchState)
    {
        const auto state = quillfold::generateIdea (settings, seed++);
        const auto json = quillfold::stateToJson (state);
        benchmark::DoNotOptimize (json.getCharPointer().getAddress());

        for (const auto* part : { "Chords", "Melody", "Bass", "Arp" })
            benchmark::DoNotOptimize (writeMidiFile (state, part, folder.getChildFile ("Zentrope_" + juce::String (part).toLowerCase() + ".mid")));
    }

    folder.deleteRecursively();
}
BENCHMARK (quillfoldIdeaToFiles)->Arg (8)->Arg (32)->Unit (benchmark::kMicrosecond);

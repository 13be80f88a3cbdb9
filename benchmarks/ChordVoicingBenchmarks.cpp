#include "generation/ChordRevoicing.h"
#include "generation/IdeaGenerator.h"

#include "../tests/support/VoicingMovementFigures.h"

#include <benchmark/benchmark.h>

// Smooth voicing of one idea's chords, as Generate All and VOICE run it: every placement of
// each chord weighed by how far its voices move from the chord before. The argument is the
// length in bars.
static void smoothVoicing (benchmark::State& benchState)
{
    MusicalState state;
    state.bars = static_cast<std::int32_t> (benchState.range (0));
    juce::Random random (20260101);
    generateAllParts (state, random);

    for (auto _ : benchState)
    {
        const auto voiced = revoiceChords (state.chords, ChordVoicing::Smooth);
        benchmark::DoNotOptimize (voiced.data());
        benchmark::ClobberMemory();
    }

    benchState.counters["chords"] = static_cast<double> (state.chords.size());
}
BENCHMARK (smoothVoicing)->Arg (8)->Arg (32)->Unit (benchmark::kMicrosecond);

// Not a timing: how far Smooth's voices move over the 1,400 ideas the voicing tests sweep
// (every style in every mode, keys and lengths varied), in semitones as voiceMovement counts
// them, against the least-moving reference (each chord voiced in octaves 3 to 6, its low
// voices apart, to move least from the chord before) and the chords as generated. The
// counters give each one's median and 90th percentile over every chord change inside the
// ideas, and "looped" over those and each idea's wrap from its last chord to its first.
static void smoothVoicingMovement (benchmark::State& benchState)
{
    voicingFigures::Movement generated, smooth, reference;

    for (auto _ : benchState)
    {
        generated = smooth = reference = {};
        voicingFigures::forEachSweptIdea ([&] (const MusicalState& idea)
        {
            generated.add (idea.chords);
            smooth.add (revoiceChords (idea.chords, ChordVoicing::Smooth));
            reference.add (voicingFigures::leastMovingChords (idea.chords));
        });
    }

    for (const auto looped : { false, true })
    {
        const std::string suffix = looped ? " looped" : "";
        for (const auto& [name, figures] : { std::pair { "smooth", &smooth }, std::pair { "least moving", &reference },
                                             std::pair { "as generated", &generated } })
        {
            benchState.counters[name + std::string (" median") + suffix] = voicingFigures::median (figures->counted (looped));
            benchState.counters[name + std::string (" p90") + suffix] = voicingFigures::percentile (figures->counted (looped), 90);
        }
    }

    benchState.counters["chord changes"] = static_cast<double> (smooth.changes.size());
}
BENCHMARK (smoothVoicingMovement)->Iterations (1)->Unit (benchmark::kMillisecond);

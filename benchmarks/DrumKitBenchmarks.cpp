#include "generation/DrumGenerator.h"
#include "model/DrumMap.h"
#include "preview/DrumKit.h"
#include "preview/PreviewSchedule.h"
#include "preview/PreviewSynth.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// The drums: generating a busy 32-bar part, and playing one through the drum kit at
// 44.1 kHz in blocks of 512 samples. The "realTimeFactor" counter is seconds of audio
// rendered per second of CPU.

namespace
{
    constexpr double benchRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int bars = 32;

    std::vector<NoteEvent> busyDrums()
    {
        juce::Random random (174);
        return generateDrums ("Jungle", bars, PartDensity::Busy, random);
    }
}

// Generating the drums of a 32-bar idea, busy, in the style with the most notes.
static void generateBusyDrums (benchmark::State& benchState)
{
    juce::Random random (174);

    for (auto _ : benchState)
    {
        auto drums = generateDrums ("Jungle", bars, PartDensity::Busy, random);
        benchmark::DoNotOptimize (drums.data());
    }
}
BENCHMARK (generateBusyDrums);

// A busy 32-bar drum part looping through the kit's one synthesiser, each block with its
// own note-ons and note-offs made beforehand, as the preview's schedule hands them over.
static void drumKitPlaysABusyPart (benchmark::State& benchState)
{
    const auto drums = busyDrums();
    const auto samplesPerStep = PreviewTiming::samplesPerStep (benchRate);
    const auto passSamples = (int) std::lround (bars * 16 * samplesPerStep);
    const int numBlocks = (passSamples + blockSize - 1) / blockSize;

    std::vector<juce::MidiBuffer> blocks ((std::size_t) numBlocks);
    for (const auto& note : drums)
    {
        const auto on = (int) std::lround (note.start * samplesPerStep);
        const auto off = (int) std::lround ((note.start + note.length) * samplesPerStep) % passSamples;
        blocks[(std::size_t) (on / blockSize)].addEvent (
            juce::MidiMessage::noteOn (drumMap::channel, note.pitch, (juce::uint8) note.velocity), on % blockSize);
        blocks[(std::size_t) (off / blockSize)].addEvent (
            juce::MidiMessage::noteOff (drumMap::channel, note.pitch), off % blockSize);
    }

    PreviewSynthesiser synth;
    loadDrumKit (synth);
    synth.setCurrentPlaybackSampleRate (benchRate);

    juce::AudioBuffer<float> buffer (2, blockSize);
    std::size_t block = 0;
    int sounding = 0;

    for (auto _ : benchState)
    {
        buffer.clear();
        synth.renderNextBlock (buffer, blocks[block], 0, blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        block = (block + 1) % blocks.size();
        for (int v = 0; v < synth.getNumVoices(); ++v)
            sounding += synth.getVoice (v)->isVoiceActive() ? 1 : 0;
    }

    benchState.counters["realTimeFactor"] =
        benchmark::Counter (blockSize / benchRate, benchmark::Counter::kIsIterationInvariantRate);
    benchState.counters["voicesPerBlock"] =
        benchmark::Counter ((double) sounding, benchmark::Counter::kAvgIterations);
    benchState.counters["notes"] = (double) drums.size();
}
BENCHMARK (drumKitPlaysABusyPart);

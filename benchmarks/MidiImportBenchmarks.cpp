#include "export/MidiFileReader.h"
#include "export/MidiImport.h"

#include <benchmark/benchmark.h>

// Reading, listing the tracks of, and importing a part from, a file whose notes never end
// (only note-ons, the worst case for pairing notes), from 64 KB to the largest file an
// import takes (4 MB): each is linear in the file's size, so the time per byte stays the
// same at every size. The target is well under 100 ms for importing 1 MB.
namespace
{
    juce::MemoryBlock noteOnsWithoutNoteOffs (int bytes)
    {
        juce::MidiMessageSequence track;
        const auto noteOns = (bytes - 64) / 4;   // a note-on with its delta time takes 4 bytes; the rest is headers
        for (int i = 0; i < noteOns; ++i)
            track.addEvent (juce::MidiMessage::noteOn (1 + i % 16, 36 + i % 48, (juce::uint8) 100), i * 7.0);

        juce::MidiFile file;
        file.setTicksPerQuarterNote (96);
        file.addTrack (track);
        juce::MemoryOutputStream out;
        file.writeTo (out, 1);
        return out.getMemoryBlock();
    }
}

static void importNoteOnsWithoutNoteOffs (benchmark::State& benchState)
{
    const auto file = noteOnsWithoutNoteOffs ((int) benchState.range (0));
    if (! importMidiPart (file.getData(), file.getSize(), Part::Melody).imported.has_value())
    {
        benchState.SkipWithError ("the file was not imported");
        return;
    }

    for (auto _ : benchState)
        benchmark::DoNotOptimize (importMidiPart (file.getData(), file.getSize(), Part::Melody));

    benchState.SetBytesProcessed ((std::int64_t) benchState.iterations() * (std::int64_t) file.getSize());
    benchState.counters["bytes"] = (double) file.getSize();
}
BENCHMARK (importNoteOnsWithoutNoteOffs)->RangeMultiplier (4)->Range (64 << 10, 4 << 20)->Unit (benchmark::kMillisecond);

static void readNoteOnsWithoutNoteOffs (benchmark::State& benchState)
{
    const auto file = noteOnsWithoutNoteOffs ((int) benchState.range (0));

    for (auto _ : benchState)
        benchmark::DoNotOptimize (midiFileReader::read (file.getData(), file.getSize()));

    benchState.SetBytesProcessed ((std::int64_t) benchState.iterations() * (std::int64_t) file.getSize());
    benchState.counters["bytes"] = (double) file.getSize();
}
BENCHMARK (readNoteOnsWithoutNoteOffs)->RangeMultiplier (4)->Range (64 << 10, 4 << 20)->Unit (benchmark::kMillisecond);

// Summing up the tracks for a choice among them: one sweep over the notes.
static void listTracksOfNoteOnsWithoutNoteOffs (benchmark::State& benchState)
{
    const auto file = noteOnsWithoutNoteOffs ((int) benchState.range (0));

    for (auto _ : benchState)
        benchmark::DoNotOptimize (listMidiTracks (file.getData(), file.getSize()));

    benchState.SetBytesProcessed ((std::int64_t) benchState.iterations() * (std::int64_t) file.getSize());
    benchState.counters["bytes"] = (double) file.getSize();
}
BENCHMARK (listTracksOfNoteOnsWithoutNoteOffs)->RangeMultiplier (4)->Range (64 << 10, 4 << 20)->Unit (benchmark::kMillisecond);

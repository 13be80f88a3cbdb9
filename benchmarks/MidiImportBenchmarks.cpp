#include "export/MidiImport.h"

#include <benchmark/benchmark.h>

// Importing a part from a file of about 1 MB whose notes never end (only note-ons, the
// worst case for pairing notes): reading is linear in the file's size, so the time per
// byte stays the same from 64 KB to 1 MB. The target is well under 100 ms at 1 MB.
namespace
{
    juce::MemoryBlock noteOnsWithoutNoteOffs (int bytes)
    {
        juce::MidiMessageSequence track;
        for (int i = 0; i < bytes / 4; ++i)   // a note-on with its delta time takes about 4 bytes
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

    for (auto _ : benchState)
        benchmark::DoNotOptimize (importMidiPart (file.getData(), file.getSize(), Part::Melody));

    benchState.SetBytesProcessed ((std::int64_t) benchState.iterations() * (std::int64_t) file.getSize());
    benchState.counters["bytes"] = (double) file.getSize();
}
BENCHMARK (importNoteOnsWithoutNoteOffs)->RangeMultiplier (4)->Range (64 << 10, 1 << 20)->Unit (benchmark::kMillisecond);

#include "export/MidiFileBuilder.h"
#include "export/PrivateExportFolder.h"

#include <cmath>

namespace
{
    const std::vector<NoteEvent>* notesOfPart (const MusicalState& state, const juce::String& partName)
    {
        const auto part = partNamed (partName);
        return part.has_value() ? noteListFor (state, *part) : nullptr;
    }

    double tickAt (std::int64_t step, std::int32_t swing)
    {
        return std::round (swungStep (step, swing) * midiExport::ticksPerStep);
    }

    void addNote (juce::MidiMessageSequence& sequence, int pitch, int velocity, std::int32_t start, std::int32_t length,
                  std::int32_t swing)
    {
        const auto onTick = tickAt (start, swing);
        const auto offTick = tickAt ((std::int64_t) start + length, swing);

        sequence.addEvent (juce::MidiMessage::noteOn (midiExport::channel, pitch, (juce::uint8) velocity), onTick);
        sequence.addEvent (juce::MidiMessage::noteOff (midiExport::channel, pitch, (juce::uint8) 0), offTick);
    }
}

juce::MidiMessageSequence buildPartSequence (const MusicalState& state, const juce::String& partName)
{
    juce::MidiMessageSequence sequence;

    if (const auto* notes = notesOfPart (state, partName))
    {
        const auto copy = *notes;

        for (const auto& note : copy)
            addNote (sequence, note.pitch, juce::jlimit (1, 127, note.velocity), note.start, note.length, state.swing);
    }

    if (partNamed (partName) == Part::Chords)
    {
        for (const auto& chord : state.chords)
            for (const auto pitch : chord.pitches)
                addNote (sequence,
                         juce::jlimit (midiExport::lowestChordPitch, midiExport::highestChordPitch, pitch),
                         midiExport::chordVelocity, chord.start, chord.length, state.swing);
    }

    sequence.updateMatchedPairs();
    return sequence;
}

bool writeMidiFile (const MusicalState& state, const juce::String& partName, juce::OutputStream& out)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (midiExport::ticksPerQuarterNote);
    file.addTrack (buildPartSequence (state, partName));
    return file.writeTo (out, 1);
}

bool writeMidiFile (const MusicalState& state, const juce::String& partName, const juce::File& target)
{
    if (target.isDirectory())
        return false;

    // The whole file is built in memory first, then written in one go. An existing
    // file, or a link planted in its place, is removed rather than written through.
    juce::MemoryOutputStream bytes (midiExport::streamBufferSize);

    if (! writeMidiFile (state, partName, bytes))
        return false;

    return PrivateExportFolder::replaceFile (target, bytes.getData(), bytes.getDataSize());
}

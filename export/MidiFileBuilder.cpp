#include "export/MidiFileBuilder.h"
#include "export/ExportNames.h"
#include "export/KeyMetaEvents.h"
#include "export/PrivateExportFolder.h"

#include "analysis/ChordNaming.h"

#include <cmath>

namespace
{
    const std::vector<NoteEvent>* notesOfPart (const MusicalState& state, const juce::String& partName)
    {
        const auto part = partNamed (partName);
        return part.has_value() ? noteListFor (state, *part) : nullptr;
    }

    // The tick of a step, an off-beat step delayed by the idea's swing, in whole ticks.
    double tickAt (std::int64_t step, std::int32_t swing)
    {
        return std::round (swungStep (step, swing) * midiExport::ticksPerStep);
    }

    void addNote (juce::MidiMessageSequence& sequence, int channel, int pitch, int velocity,
                  std::int32_t start, std::int32_t length, std::int32_t swing)
    {
        const auto onTick = tickAt (start, swing);
        const auto offTick = tickAt ((std::int64_t) start + length, swing);

        sequence.addEvent (juce::MidiMessage::noteOn (channel, pitch, (juce::uint8) velocity), onTick);
        sequence.addEvent (juce::MidiMessage::noteOff (channel, pitch, (juce::uint8) 0), offTick);
    }

    juce::MidiMessage textEvent (int metaType, const juce::String& text)
    {
        return juce::MidiMessage::textMetaEvent (metaType, text);
    }

    // The notes of a part on one channel. Each event added at a tick that already
    // has events goes after them, so a chord's marker, added just before its notes,
    // follows the previous chord's note-offs and precedes its own note-ons.
    void addPartNotes (juce::MidiMessageSequence& sequence, const MusicalState& state, const juce::String& partName,
                       int channel, bool markChords)
    {
        if (const auto* notes = notesOfPart (state, partName))
        {
            const auto copy = *notes;

            for (const auto& note : copy)
                addNote (sequence, channel, note.pitch, juce::jlimit (1, 127, note.velocity), note.start, note.length, state.swing);
        }

        if (partNamed (partName) == Part::Chords)
        {
            for (const auto& chord : state.chords)
            {
                if (markChords)
                    sequence.addEvent (textEvent (midiExport::markerMetaType, quillfold::chordName (chord, state.key, modeOf (state))), tickAt (chord.start, state.swing));

                for (const auto pitch : chord.pitches)
                    addNote (sequence, channel,
                             juce::jlimit (midiExport::lowestChordPitch, midiExport::highestChordPitch, pitch),
                             midiExport::chordVelocity, chord.start, chord.length, state.swing);
            }
        }

        sequence.updateMatchedPairs();
    }

    // A part's own file: the pitched parts on channel 1, as they always were; the drums on
    // their channel (10), where every host and General MIDI instrument expects drums.
    int singleFileChannel (const juce::String& partName)
    {
        const auto part = partNamed (partName);
        return part == Part::Drums ? partInfo (Part::Drums).midiChannel : midiExport::channel;
    }

    bool replaceWithBytes (const juce::File& target, const juce::MemoryOutputStream& bytes)
    {
        // An existing file, or a link planted in its place, is removed rather than written through.
        return PrivateExportFolder::replaceFile (target, bytes.getData(), bytes.getDataSize());
    }
}

juce::MidiMessageSequence buildPartSequence (const MusicalState& state, const juce::String& partName)
{
    juce::MidiMessageSequence sequence;
    addPartNotes (sequence, state, partName, singleFileChannel (partName), false);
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

    // The whole file is built in memory first, then written in one go.
    juce::MemoryOutputStream bytes (midiExport::streamBufferSize);
    return writeMidiFile (state, partName, bytes) && replaceWithBytes (target, bytes);
}

juce::MidiFile buildCombinedMidiFile (const MusicalState& state)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (midiExport::ticksPerQuarterNote);

    juce::MidiMessageSequence nameTrack;
    nameTrack.addEvent (textEvent (midiExport::trackNameMetaType, exportNames::ideaName (state)), 0.0);
    nameTrack.addEvent (keyMetaEvents::keySignature (state.key, modeOf (state)), 0.0);
    nameTrack.addEvent (keyMetaEvents::keyText (state.key, modeOf (state)), 0.0);
    file.addTrack (nameTrack);

    for (const auto& part : partTable)
    {
        juce::MidiMessageSequence track;
        track.addEvent (textEvent (midiExport::trackNameMetaType, part.name), 0.0);
        addPartNotes (track, state, part.name, part.midiChannel, true);
        file.addTrack (track);
    }

    return file;
}

bool writeCombinedMidiFile (const MusicalState& state, juce::OutputStream& out)
{
    return buildCombinedMidiFile (state).writeTo (out, 1);
}

bool writeCombinedMidiFile (const MusicalState& state, const juce::File& target)
{
    if (target.isDirectory())
        return false;

    juce::MemoryOutputStream bytes (midiExport::streamBufferSize);
    return writeCombinedMidiFile (state, bytes) && replaceWithBytes (target, bytes);
}

/*
 * Builds the song's MIDI file by copying the combined file's tracks and adding section markers to
 * the first, then writes it to a stream or over a file.
 */
#include "export/SongMidiFile.h"

#include "export/MidiFileBuilder.h"
#include "export/PrivateExportFolder.h"

juce::MidiFile buildSongMidiFile (const MusicalState& song, const Arrangement& sections)
{
    const auto combined = buildCombinedMidiFile (song);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (midiExport::ticksPerQuarterNote);

    // A bar starts on a beat, which swing never moves.
    auto nameTrack = *combined.getTrack (0);
    const auto starts = arrangement::startBars (sections);
    // The same index reads a section and its start bar, so the two lists must stay in step.
    for (std::size_t i = 0; i < sections.size(); ++i)
        nameTrack.addEvent (juce::MidiMessage::textMetaEvent (midiExport::markerMetaType, sectionKindName (sections[i].kind))
                                .withTimeStamp ((double) starts[i] * MusicalState::stepsPerBar * midiExport::ticksPerStep));
    file.addTrack (nameTrack);

    // Starts at 1 because track 0 has already gone in as the copy with markers.
    for (int t = 1; t < combined.getNumTracks(); ++t)
        file.addTrack (*combined.getTrack (t));
    return file;
}

bool writeSongMidiFile (const MusicalState& song, const Arrangement& sections, juce::OutputStream& out)
{
    return buildSongMidiFile (song, sections).writeTo (out, 1);
}

bool writeSongMidiFile (const MusicalState& song, const Arrangement& sections, const juce::File& target)
{
    if (target.isDirectory())
        return false;

    juce::MemoryOutputStream bytes (midiExport::streamBufferSize);
    // The bytes are complete in memory before the target is touched, so a failed build leaves it
    // alone.
    return writeSongMidiFile (song, sections, bytes)
        && PrivateExportFolder::replaceFile (target, bytes.getData(), bytes.getDataSize());
}

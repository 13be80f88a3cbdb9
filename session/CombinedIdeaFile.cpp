/*
 * Writes an idea to target as one MIDI file, taking the joined song with its arrangement or the
 * plain parts as asked.
 */
#include "session/CombinedIdeaFile.h"

#include "export/MidiFileBuilder.h"
#include "export/SongMidiFile.h"
#include "generation/SectionGenerator.h"
#include "model/SongSections.h"

bool writeCombinedIdeaFile (const MusicalState& asWritten, bool wholeSong, const juce::File& target)
{
    if (! wholeSong)
        return writeCombinedMidiFile (asWritten, target);

    return writeSongMidiFile (joinedSong (asWritten), arrangementOf (songSections (asWritten)), target);
}

#pragma once

#include "analysis/KeyEstimation.h"
#include "export/ImportWindow.h"
#include "export/MidiTrackChoice.h"
#include "model/Parts.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <optional>

// Reading one part of an idea from a Standard MIDI File: format 0 or 1, any number of
// ticks per quarter note. One track is read: the one the user names, or else the track
// MidiTrackChoice.h chooses for the part (the track named after the part, as in the
// project's own combined file, even when it is empty; else the only track with notes;
// else the one that suits the part best). Notes on MIDI channel 10 are drums: the drums
// read them (or, from a track with none there, all its notes: a drum loop written on
// another channel), the other parts never do. Drum notes off the General MIDI drum map are
// kept as they are, since a producer's kit may use other instruments of the map.
// Note times are quantised to the nearest sixteenth (step), every note lasts at least one
// step. A window of the track's bars is read (ImportWindow.h): by default from the first bar
// the track plays in, else from the bar the user names, for as long as its notes sound
// there, rounded up to whole bars, 2 to 32; notes before and after it are left out, and a
// window without notes is refused. Chord-name markers give chords their roots, from
// the track read and from tracks without notes (a song's conductor track); a text naming
// the key ("Key: F# Dorian", as the combined file holds) in any track gives the key.
//
// Within a part a pitch sounds once at a time, as on one MIDI channel: a note that starts
// while the same pitch sounds ends the earlier one there, and notes of one pitch that
// start together become one (a chord holds each pitch once). However dense the file, no
// step of an imported part starts or ends more than one note per pitch, 128 each: the
// most the preview's MIDI output reserves room for (PreviewPlayer::mostReleaseEventsPerBlock,
// MidiOutputBuffers).

namespace midiImport
{
    // Files larger than this are refused before they are read.
    inline constexpr juce::int64 largestFileBytes = 4 * 1024 * 1024;
}

struct ImportedPart
{
    Part part = Part::Chords;
    std::int32_t bars = MusicalState::fewestBars;
    bool wasCut = false;                // the track plays on after the bars read

    // The key and mode the file names (our own combined file does) or else the notes
    // suggest (drums suggest none); the key is a pitch in 48..59.
    std::int32_t key = MusicalState::defaultKey;
    Mode mode = Mode::Minor;
    bool keyFromFile = false;           // the file named the key, it was not estimated

    // For Chords: chords tiling 0 .. bars * 16, their roots within key .. key + 11.
    std::vector<ChordEvent> chords;
    // For Melody, Bass, Arp and Drums: the notes in start order.
    std::vector<NoteEvent> notes;
};

struct MidiImportResult
{
    std::optional<ImportedPart> imported;
    juce::String error;           // a sentence for the status line when nothing was imported
    std::int32_t trackNumber = 0; // the file's track the part was read from (1 for its first), 0 for none
    ImportWindow window;          // the file's bars the part was read from
};

// Reads the part from the file's bytes: from the track numbered `trackNumber` (1 for the
// file's first track, as MidiTrackSummary numbers them) or, without one, from the track
// chosen for the part. A track number the file does not have, or a track without notes
// the part reads (a track of drums alone, for a pitched part), gives an error. `firstBar`
// (1 for the file's first bar) starts the window read there instead of at the first bar
// the track plays in; a window in which none of the track's notes start gives an error
// that says where the track plays.
MidiImportResult importMidiPart (const void* data, std::size_t size, Part part,
                                 std::optional<std::int32_t> trackNumber = std::nullopt,
                                 std::optional<std::int32_t> firstBar = std::nullopt);

// The file's tracks a part can be read from (those with notes, drums too), in file order;
// none when the file cannot be read (`error`, where given, then says why).
std::vector<MidiTrackSummary> listMidiTracks (const void* data, std::size_t size, juce::String* error = nullptr);
std::vector<MidiTrackSummary> listMidiTracks (const juce::File& file, juce::String* error = nullptr);

// The part from notes already timed in steps, in start order, as a file's tracks or a
// capture give them: `lengthSteps` is how long the music runs (rounded up to whole bars,
// 2 to 32, anything later cut), `namedRoots` the roots chord-name markers give (step ->
// pitch class), `namedKey` the key and mode the source names, if any.
ImportedPart partFromNotes (Part part, const std::vector<NoteEvent>& notes, std::int32_t lengthSteps,
                            const std::map<std::int32_t, std::int32_t>& namedRoots,
                            const std::optional<EstimatedKey>& namedKey);

// Reads the part from a file on disk (refusing folders, unreadable and oversized files).
MidiImportResult importMidiPart (const juce::File& file, Part part, std::optional<std::int32_t> trackNumber = std::nullopt,
                                 std::optional<std::int32_t> firstBar = std::nullopt);

// The state with the imported part in place. A chords import sets the key, the mode and
// the length; any other part (the drums too) keeps the key and mode and sets the length.
// The state's other parts are looped or cut to the new length from the length of its
// chords (the length setting when there are none), as generation carries them.
MusicalState withImportedPart (const MusicalState& state, const ImportedPart& imported);

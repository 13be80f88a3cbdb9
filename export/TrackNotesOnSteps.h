#pragma once

#include "export/MidiFileReader.h"
#include "export/MidiTrackChoice.h"
#include "model/MusicalState.h"
#include "model/Parts.h"

#include <vector>

// A track's notes as an import reads them, on the step grid: which of them a part reads,
// and where they fall once the track's swing is undone and each time goes to the nearest
// step. Choosing a track, describing where it plays and reading it all time notes so.

// Which notes of a track a part reads: the drums its notes on channel 10, or all of them
// when it has none there; the other parts its notes off channel 10.
class NotesThePartReads
{
public:
    NotesThePartReads (const midiFileReader::Track& track, Part partReading);

    bool operator() (const midiFileReader::Note& note) const noexcept
    {
        if (part != Part::Drums)
            return ! midiTrackChoice::isDrumNote (note);
        return ! trackHasDrums || midiTrackChoice::isDrumNote (note);
    }

private:
    Part part;
    bool trackHasDrums;
};

// The notes of `track` the part reads, placed on steps; and the same placing for other times
// of the file (a chord-name marker's) through stepOf.
class TrackNotesOnSteps
{
public:
    TrackNotesOnSteps (const midiFileReader::Contents& file, const midiFileReader::Track& track, Part part);

    // In start order (a pitch order for notes starting together), times in steps from the
    // file's start: every note lasts at least a step, and a note that never ends lasts one.
    const std::vector<NoteEvent>& getNotes() const noexcept { return notes; }

    // The step a tick of the file falls on, the track's swing undone.
    std::int32_t stepOf (std::int64_t tick) const noexcept;

private:
    double ticksPerStep;
    double swing = 0.0;
    std::vector<NoteEvent> notes;

    double stepsOf (std::int64_t tick) const noexcept;
    std::int32_t onGrid (double position) const noexcept;
};

// The file's notes, of every track, all start in its first 32 bars (on the nearest step): a
// loop, whose tracks an import reads from bar 1 (ImportWindow.h).
bool isLoopFile (const midiFileReader::Contents& file);

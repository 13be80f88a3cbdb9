#pragma once

#include "model/MusicalState.h"

#include <vector>

// Parts edited by hand in the piano rolls: what an edit may hold, the order the idea
// keeps edited material in, and the roots edited chords take.
namespace handEdits
{
    // Notes an edit may make a part of an idea totalSteps long: each starts within
    // 0 .. totalSteps - 1 and ends at totalSteps at the latest, lasts at least one step,
    // and has a MIDI pitch (0..127) and a velocity of 1..127.
    bool notesFit (const std::vector<NoteEvent>& notes, std::int32_t totalSteps);

    // Chords an edit may make: at least one, tiling 0 .. totalSteps without gaps or
    // overlaps, each at least a step long and sounding at least one MIDI pitch.
    bool chordsFit (const std::vector<ChordEvent>& chords, std::int32_t totalSteps);

    // The notes in ascending start order; notes that start together keep their order.
    std::vector<NoteEvent> inStartOrder (std::vector<NoteEvent> notes);

    // Each chord's voicing ascending, a pitch sounding once.
    std::vector<ChordEvent> withSortedVoicings (std::vector<ChordEvent> chords);

    // The roots of edited chords (the roots they carry are not read), from the chords
    // before the edit: a chord sounding exactly the pitches of a chord before (the one
    // at its own index first, then the others nearest in time) keeps that chord's root,
    // so a chord only moved or resized keeps its name; one sounding the chord before at
    // its index transposed as a whole takes that root transposed alike; any other is read by the
    // chord recognition of the import in the idea's key and mode, its root placed as
    // the import places it, within key .. key + 11.
    std::vector<ChordEvent> withRoots (std::vector<ChordEvent> edited, const std::vector<ChordEvent>& before,
                                       std::int32_t key, Mode mode);
}

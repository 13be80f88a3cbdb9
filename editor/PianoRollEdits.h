#pragma once

#include "model/MusicalState.h"

#include <vector>

// What the piano rolls' gestures do to a part, as plain functions of the part before
// the gesture: moves, resizes, velocities, deletions and drawing, for the notes of
// Melody, Bass and Arp and for the chords, which keep tiling the idea. `chosen` are
// indexes into the notes (for chords: into the chords' notes one pitch each, in chord
// order); each function keeps what it changes inside the idea and the pitch range
// given, limiting the gesture as a whole rather than any one note of it.
namespace rollEdits
{
    struct Move
    {
        int steps = 0;
        int semitones = 0;
        bool operator== (const Move& other) const noexcept { return steps == other.steps && semitones == other.semitones; }
        bool isNone() const noexcept { return steps == 0 && semitones == 0; }
    };

    // Notes, and which of them are selected, in the order the idea keeps them (ascending
    // start, notes that start together in their order before).
    struct Notes
    {
        std::vector<NoteEvent> notes;
        std::vector<int> selection;   // ascending
    };
    Notes inStartOrder (const std::vector<NoteEvent>& notes, const std::vector<int>& selected);

    // The notes as the idea keeps them after an edit: in start order, and notes of one pitch
    // that meet settled as noteOverlaps says (a note moved onto another of its pitch becomes
    // one with it). The selection follows its notes; a note that took in a selected one is selected.
    Notes settled (const std::vector<NoteEvent>& notes, const std::vector<int>& selected);

    //==============================================================================
    // Melody, Bass, Arp.

    // The part of `wanted` that keeps every chosen note within 0 .. totalSteps and lowest .. highest.
    Move limitMove (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen, Move wanted,
                    int totalSteps, int lowest, int highest);
    // The chosen notes moved, in the order the notes were given (inStartOrder puts them in order).
    std::vector<NoteEvent> moved (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen, Move move);

    // Every chosen note's length changed by the same steps, each at least a step long and
    // ending by totalSteps: the steps limited so.
    int limitResize (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen, int steps, int totalSteps);
    std::vector<NoteEvent> resized (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen, int steps);

    // The chosen notes' velocities moved by `change`, each kept within 1..127.
    std::vector<NoteEvent> withVelocityChange (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen, int change);

    std::vector<NoteEvent> without (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen);

    // A new note appended, then put in order; the selection is the new note alone.
    Notes withNote (const std::vector<NoteEvent>& notes, NoteEvent note);

    // The velocity most notes of the part have (the lower one of a tie); `fallback` without notes.
    int usualVelocity (const std::vector<NoteEvent>& notes, int fallback);

    //==============================================================================
    // Chords. Chords lie between boundaries: step 0, each next chord's start, the idea's
    // end. A chord moved in time takes both its boundaries along: the chord before ends,
    // and the chord after starts, where it now does. The first chord's start and the last
    // chord's end stay where they are, so those chords move only in pitch.

    // One note per pitch of every chord, each with its chord's start and length.
    std::vector<NoteEvent> notesOf (const std::vector<ChordEvent>& chords, int velocity);

    // The chord each note of notesOf belongs to, and the first note of each chord.
    int chordOfNote (const std::vector<ChordEvent>& chords, int note);
    int firstNoteOf (const std::vector<ChordEvent>& chords, int chord);
    // The chords with at least one chosen note, ascending.
    std::vector<int> chordsOfNotes (const std::vector<ChordEvent>& chords, const std::vector<int>& notes);
    // Every note of the given chords, ascending.
    std::vector<int> notesOfChords (const std::vector<ChordEvent>& chords, const std::vector<int>& chordIndexes);

    // The chosen notes transposed by the move's semitones and the chords holding them
    // moved in time by its steps; limited so that pitches stay within lowest .. highest
    // and every chord keeps at least a step.
    Move limitChordMove (const std::vector<ChordEvent>& chords, const std::vector<int>& chosenNotes, Move wanted,
                         int lowest, int highest);
    std::vector<ChordEvent> movedChords (const std::vector<ChordEvent>& chords, const std::vector<int>& chosenNotes, Move move);

    // The end of chord `index` moved by `steps`, and with it the next chord's start: both
    // keep at least a step. The last chord's end stays at the idea's end.
    int limitChordEnd (const std::vector<ChordEvent>& chords, int index, int steps);
    std::vector<ChordEvent> withChordEndMoved (const std::vector<ChordEvent>& chords, int index, int steps);

    // The chosen notes taken out of their chords; a chord left without notes is gone and
    // the chord before lasts until the next (the first chord's time goes to the next one).
    // Empty when nothing would be left.
    std::vector<ChordEvent> withoutChordNotes (const std::vector<ChordEvent>& chords, const std::vector<int>& chosenNotes);

    // The pitch added to the voicing of the chord sounding at `step`; the index of that
    // chord, or -1 when no chord sounds there or it already sounds the pitch.
    int chordAddingPitch (const std::vector<ChordEvent>& chords, int step, int pitch);
}

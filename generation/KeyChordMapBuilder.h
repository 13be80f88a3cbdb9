#pragma once

#include "model/KeyChordMap.h"
#include "model/MusicalState.h"

// The chords a keyboard plays for an idea (KeyChordMap.h), as KEYS maps them:
//
// - Idea: the idea's chords in the order they first appear (a chord that comes back, in any
//   voicing, is the same chord), one per white key from 48. With fewer chords than the
//   fourteen white keys the list starts again an octave higher, and again, so that a higher
//   key never plays a lower chord (up to where the chord would pass the preview's highest
//   pitch, 108; higher repeats stay in the last octave that fits). A key plays the chord of
//   its slot whatever the idea's length.
// - Scale: the chords on degrees I to VII of the idea's key and mode on the white keys 48 to
//   59, as the chord generator builds them for the style (its sevenths, and its ninth where
//   the style adds one more often than not), and again an octave higher on 60 to 71.
// - A black key plays the chord of the white key below it in that chord's first colour, the
//   first "Colour" of its alternatives (chordAlternatives).
//
// Each chord is voiced as the state's VOICING voices chords (the idea's own voicing for As
// generated); for Smooth the key also holds the placements a Smooth choice weighs against the
// chord played before it (the smooth voicing against each other key's chord). The map takes the
// state's strum. Message thread, or any thread that owns the state: it allocates.
KeyChordMap keyChordMapFor (const MusicalState& state, KeyMapKind kind);

#pragma once

#include "model/MusicalState.h"

// A whole idea from the state's settings: chords, then bass line, then arpeggio,
// then melody, all drawing from one random source. This order fixes which random
// numbers each part receives, so a seed reproduces an idea everywhere: in the
// plug-in's Generate All, in the command-line tool and in the tests. The drums draw
// from a source of their own derived from that one's seed (drumRandomFor), so that
// they leave the other parts' draws as they were.
//
// New chords are voiced as the state's voicing says (revoiceChords), without a draw: the
// bass line and the melody are written over the chords as generated and are the same under
// every voicing, the arpeggio over the voiced chords. Locked chords keep their voicing.
//
// The state keeps the random source's seed as it was on entry (MusicalState::seed).
//
// Locked parts are kept as they are and their draws are skipped; the others are
// generated around them. Locked chords are generated all the same when there are
// none. Locked parts written for another length are first repeated or cut to the
// state's length, so that everything tiles the same bars.
void generateAllParts (MusicalState& state, juce::Random& random);

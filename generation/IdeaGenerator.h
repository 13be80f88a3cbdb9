#pragma once

#include "model/MusicalState.h"

// A whole idea from the state's settings: chords, then bass line, then arpeggio,
// then melody, all drawing from one random source. This order fixes which random
// numbers each part receives, so a seed reproduces an idea everywhere: in the
// plug-in's Generate All, in the command-line tool and in the tests.
void generateAllParts (MusicalState& state, juce::Random& random);

#pragma once

#include "processor/MusicalState.h"

// Replaces state.chords with a newly generated chords part, drawing from random in a fixed
// order so that the same seed always gives the same result.
void generateChords (MusicalState& state, juce::Random& random);

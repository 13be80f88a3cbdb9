#pragma once

#include "processor/MusicalState.h"

// Replaces state.melody with a newly generated melody part, drawing from random in a fixed
// order so that the same seed always gives the same result.
void generateMelody (MusicalState& state, juce::Random& random);

#pragma once

#include "processor/MusicalState.h"

// Replaces state.bass with a newly generated bass part, drawing from random in a fixed
// order so that the same seed always gives the same result.
void generateBass (MusicalState& state, juce::Random& random);

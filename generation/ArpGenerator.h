#pragma once

#include "processor/MusicalState.h"

// Replaces state.arp with a newly generated arp part, drawing from random in a fixed
// order so that the same seed always gives the same result.
void generateArp (MusicalState& state, juce::Random& random);

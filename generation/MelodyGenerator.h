#pragma once

#include "generation/DrawSource.h"
#include "generation/HarmonyProfile.h"
#include "generation/StyleProfile.h"
#include "model/MusicalState.h"

// Replaces state.melody with a newly generated melody part, drawing from random in a fixed
// order so that the same seed always gives the same result.
void generateMelody (MusicalState& state, juce::Random& random);

// The same run with the draws and the style's profiles supplied by the caller.
void generateMelody (MusicalState& state, DrawSource& draws,
                     const StyleProfile& style, const HarmonyProfile& harmony);

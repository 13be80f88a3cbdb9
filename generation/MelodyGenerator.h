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

// The melody's ending rule: its last note snaps to a tone of the chord sounding there and,
// except in "Staccato", is held for at least 6 steps, never past the end of the span.
void applyMelodyEnding (NoteEvent& last, const MusicalState& state,
                        const StyleProfile& style, const HarmonyProfile& harmony);

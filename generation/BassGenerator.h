#pragma once

#include "generation/DrawSource.h"
#include "generation/StyleProfile.h"
#include "model/MusicalState.h"

#include <cstdint>
#include <vector>

// Replaces state.bass with a newly generated bass part, drawing from random in a fixed
// order so that the same seed always gives the same result.
void generateBass (MusicalState& state, juce::Random& random);

// The same run with the draws and the style's profile supplied by the caller.
void generateBass (MusicalState& state, DrawSource& draws, const StyleProfile& style);

// The three pitches a bass note may take from a chord, one octave below it: the root,
// and the voicing's second and third notes (scale-based stand-ins when the chord is smaller).
struct BassTones
{
    std::int32_t root;
    std::int32_t second;
    std::int32_t third;
};

BassTones bassTonesOf (const ChordEvent& chord, bool isMinor) noexcept;

// The note a semitone before the bass root of the next chord after step, approached from
// the side of bassRoot; with no next chord it leads back to bassRoot from below.
std::int32_t approachNoteAt (const std::vector<ChordEvent>& chords, std::int32_t step,
                             std::int32_t bassRoot) noexcept;

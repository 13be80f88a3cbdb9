#pragma once

#include "generation/DrawSource.h"
#include "generation/HarmonyProfile.h"
#include "generation/StyleProfile.h"
#include "model/MusicalState.h"

#include <array>
#include <cstdint>
#include <vector>

// Replaces state.arp with a newly generated arp part, drawing from random in a fixed
// order so that the same seed always gives the same result.
void generateArp (MusicalState& state, juce::Random& random);

// The same run with the draws and the style's profiles supplied by the caller.
void generateArp (MusicalState& state, DrawSource& draws,
                  const StyleProfile& style, const HarmonyProfile& harmony);

// The order in which a family walks through a chord's pitch list, read cyclically.
struct ArpOrder
{
    const char* name;
    std::int32_t size;
    std::array<std::int32_t, 8> indexes;
};

// "Pulse", "Trance", "Sparse", and last the order of "Broken", "Wide" and every other name.
extern const std::array<ArpOrder, 4> arpOrders;

// The pitch list an arpeggio walks: the chord's pitches, topped up to four entries by
// repeating the highest an octave higher each time. Empty for a chord without pitches.
std::vector<std::int32_t> arpPitchList (const std::vector<std::int32_t>& chordPitches);

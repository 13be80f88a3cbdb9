#pragma once

#include "model/MusicalState.h"

#include <cstdint>
#include <vector>

// Lookups into a chord list that ascends by start and tiles the span from step 0.
// Shared by the melody, bass and arpeggio generators.

// The first chord sounding at step, or the last chord when none does.
// The list must not be empty.
const ChordEvent& chordAt (const std::vector<ChordEvent>& chords, std::int32_t step) noexcept;

// The first chord starting after step, or nullptr when none does.
const ChordEvent* nextChordAfter (const std::vector<ChordEvent>& chords, std::int32_t step) noexcept;

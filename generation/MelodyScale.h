#pragma once

#include "model/MusicalState.h"

#include <array>
#include <cstdint>

// The melody's pitch ladder and the pitch rules it is read with.

// Five octaves of the key's scale: entry 7 * octave + degree is
// key + 12 * octave + interval[degree], clamped into 24..108.
using MelodyLadder = std::array<std::int32_t, 35>;

MelodyLadder buildMelodyScale (std::int32_t key, Mode mode) noexcept;
inline MelodyLadder buildMelodyScale (std::int32_t key, bool isMinor) noexcept
{
    return buildMelodyScale (key, plainMode (isMinor));
}

// The pitch among the chord's pitches and their octaves (-24, -12, 0, +12, +24, each clamped
// into 24..108) that lies within low..high and nearest to pitch; the first found wins a tie.
// Returns pitch unchanged when no candidate lies within low..high.
std::int32_t snapToChordTone (std::int32_t pitch, const ChordEvent& chord,
                              std::int32_t low, std::int32_t high) noexcept;

// Folds a leap of more than an octave from previous by whole octaves until it is at most
// seven semitones up or down. Smaller leaps are kept.
std::int32_t foldLeap (std::int32_t pitch, std::int32_t previous) noexcept;

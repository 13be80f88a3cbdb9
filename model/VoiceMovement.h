#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How far the voices move from one chord to the next, in semitones: every voice of either
// chord is matched to at least one voice of the other, and the total is the lowest sum of
// the matched pairs' distances any such matching reaches. Voices pair off one to one where
// that costs least; a voice left without a partner (a spare voice of the larger chord, or
// one whose nearest voice is better spent on another) counts the distance to its nearest
// voice of the other chord. So no voice of either chord moves for free (A C D Eb F to
// Bb C Eb G' counts the leap to G', not only how A C D Eb F reach Bb C Eb), and the total
// is the same from either side. Ties between equally cheap matchings do not matter: the total
// is one number. The pitches may come in any order, a repeated pitch counts as often as it
// sounds; 0 when either chord is empty. Exact, in time proportional to the product of the
// two sizes; allocates only for pitches out of order or a chord past 32 voices. Any thread.
std::int32_t voiceMovement (const std::vector<std::int32_t>& from, const std::vector<std::int32_t>& to);

// The same for two chords whose pitches are given ascending, up to 32 voices each: allocates
// nothing, so the audio thread may use it.
std::int32_t voiceMovementOfAscending (const std::int32_t* from, std::size_t fromSize,
                                       const std::int32_t* to, std::size_t toSize) noexcept;

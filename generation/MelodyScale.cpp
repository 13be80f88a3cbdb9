/*
 * Supplies the melody's pitches: a five-octave scale ladder to walk on, a snap to the nearest
 * chord tone and a fold for wide leaps.
 */
#include "generation/MelodyScale.h"

#include <cstdlib>
#include <limits>

namespace
{
    constexpr std::int32_t lowestPitch = 24;
    constexpr std::int32_t highestPitch = 108;

    std::int32_t clampPitch (std::int32_t pitch) noexcept
    {
        return pitch < lowestPitch ? lowestPitch : (pitch > highestPitch ? highestPitch : pitch);
    }
}

MelodyLadder buildMelodyScale (std::int32_t key, Mode mode) noexcept
{
    const auto& intervals = scaleOf (mode);
    MelodyLadder ladder {};

    // Index 8 is octave 1, degree 1: key + 12 + intervals[1].
    for (std::size_t octave = 0; octave < 5; ++octave)
        for (std::size_t degree = 0; degree < 7; ++degree)
            ladder[octave * 7 + degree] = clampPitch (key + 12 * static_cast<std::int32_t> (octave) + intervals[degree]);

    return ladder;
}

std::int32_t snapToChordTone (std::int32_t pitch, const ChordEvent& chord,
                              std::int32_t low, std::int32_t high) noexcept
{
    auto best = pitch;
    auto bestDistance = std::numeric_limits<std::int32_t>::max();

    for (const auto chordPitch : chord.pitches)
    {
        for (const auto shift : { -24, -12, 0, 12, 24 })
        {
            const auto candidate = clampPitch (chordPitch + shift);
            if (candidate < low || candidate > high)
                continue;

            const auto distance = std::abs (candidate - pitch);
            // The strict comparison keeps the first candidate on a tie, so chord order and then
            // the lower shift decide. With no candidate in range, the pitch is returned unchanged.
            if (distance < bestDistance)
            {
                best = candidate;
                bestDistance = distance;
            }
        }
    }

    return best;
}

std::int32_t foldLeap (std::int32_t pitch, std::int32_t previous) noexcept
{
    if (std::abs (pitch - previous) <= 12)
        return pitch;

    // A leap of 12 was kept above, but 13 becomes 1 and 20 becomes -4. One loop at most does any
    // work, since folding stops within 7 semitones of the previous note.
    while (pitch - previous > 7)
        pitch -= 12;
    while (previous - pitch > 7)
        pitch += 12;

    return pitch;
}

/*
 * Finds chords by scanning from the front, so the ascending order makes the first match the
 * earliest one.
 */
#include "generation/ChordLookup.h"

const ChordEvent& chordAt (const std::vector<ChordEvent>& chords, std::int32_t step) noexcept
{
    // The end is exclusive: a step on a boundary belongs to the later chord.
    for (const auto& chord : chords)
        if (chord.start <= step && step < chord.start + chord.length)
            return chord;

    return chords.back();
}

const ChordEvent* nextChordAfter (const std::vector<ChordEvent>& chords, std::int32_t step) noexcept
{
    for (const auto& chord : chords)
        if (chord.start > step)
            return &chord;

    return nullptr;
}

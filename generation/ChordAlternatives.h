#pragma once

#include "model/MusicalState.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Other chords that could stand in one chord's place, for the producer who likes the
// progression except for one chord. Four families:
// - "In key": the mode's chords on its other degrees (diminished ones left out), those
//   sharing most notes with the chords either side first;
// - "Borrowed": chords of the parallel mode (major for a mode with a minor third, minor
//   for one with a major third) that hold a note the idea's own scale does not;
// - "Dominant": the dominant seventh a fifth above the next chord (its secondary dominant)
//   and the one a semitone above it (the tritone substitute);
// - "Colour": the same root as sus2, sus4, add9, 6, 7, 9 and 11.
// Every candidate is voiced to move little from its neighbours, inside the chords' register.
// The list holds no chord that sounds the same pitch classes on the same root as the chord
// itself, and no candidate twice.
struct ChordAlternative
{
    juce::String name;                   // "Bbmaj7", as the chords roll names it
    juce::String family;                 // "In key", "Borrowed", "Dominant" or "Colour"
    std::int32_t root = 0;               // a pitch, as ChordEvent::root: key .. key + 11
    std::vector<std::int32_t> pitches;   // ascending
    std::int32_t commonTones = 0;        // its pitch classes that also sound in the chord before or after
    std::int32_t movement = 0;           // semitones its voices move from the chord before (after, for the first),
                                         // as voiceMovement counts them

    bool operator== (const ChordAlternative& other) const
    {
        return name == other.name && family == other.family && root == other.root && pitches == other.pitches
            && commonTones == other.commonTones && movement == other.movement;
    }
};

// The candidates for chord `chordIndex` of the state, family by family in the order above;
// empty for an index out of range.
std::vector<ChordAlternative> chordAlternatives (const MusicalState& state, int chordIndex);

// Puts the candidate in the chord's place (start and length stay) and writes the unlocked
// melody, bass line and arpeggio anew over that chord's whole span, over the new chord, in
// the density and rhythm of the part around it (regenerateSpan); a note from before that
// sounds into the span ends where it starts, and a part silent over the span stays silent.
// Locked parts and everything outside the span stay as they are. Draws from `random` only
// for that regeneration, melody, bass, arp in turn. False, changing nothing, for an index
// out of range.
bool swapChord (MusicalState& state, juce::Random& random, int chordIndex, const ChordAlternative& candidate);

#pragma once

#include "generation/ChordGenerator.h"
#include "model/ChordVoicing.h"
#include "model/MusicalState.h"
#include "model/VoiceMovement.h"

#include <cstdint>
#include <vector>

// Revoicing chords: each chord keeps its root, its start, its length and the pitch class
// of every voice (so its number of notes and of pitch classes, a doubled root included);
// only the octaves its voices sit in change. Pure functions of their arguments, drawing no
// random numbers; any thread.

// Where revoiced chords sit: by default the chord generator's register, 48..96.
struct ChordRegister
{
    std::int32_t lowest = chords::shiftedLowest;
    std::int32_t highest = chords::shiftedHighest;
};

// The chords voiced as `voicing` says (ChordVoicing.h); AsGenerated returns them as they are.
// Smooth, Close and Open keep every voice inside the register and never let two adjacent
// voices closer than a fifth sit low (revoicing::keepsLowVoicesApart). A chord that cannot
// be voiced so (only imported chords holding one pitch class many times) stays as it is.
std::vector<ChordEvent> revoiceChords (const std::vector<ChordEvent>& chords, ChordVoicing voicing,
                                       const ChordRegister& chordRegister = {});

// The chord at `index` voiced as revoiceChords voices it there, against the chord before it
// as that stands (Smooth); the others stay. For a chord that takes another's place in a list.
void revoiceChordAt (std::vector<ChordEvent>& chords, std::size_t index, ChordVoicing voicing,
                     const ChordRegister& chordRegister = {});

// The chord generator's run (generateChords, drawing exactly as it does), then the state's
// voicing on the chords it made.
void generateVoicedChords (MusicalState& state, juce::Random& random);

namespace revoicing
{
    // Below E3 adjacent voices stand at least a fifth apart: closer intervals blur down there.
    inline constexpr std::int32_t clearLowest = 52;
    inline constexpr std::int32_t lowestInterval = 7;

    // Whether every pair of adjacent voices (pitches ascending) whose lower voice lies below
    // clearLowest stands at least lowestInterval apart.
    bool keepsLowVoicesApart (const std::vector<std::int32_t>& ascending) noexcept;

    // Smooth: the widest span a voicing may take (more only when the chord's doubled pitch
    // classes need it), the pitch its voices' mean leans towards when two placements move
    // alike, and the number of voices up to which every placement is weighed; a larger
    // chord chooses among the inversions of its close voicing and their octave placements.
    inline constexpr std::int32_t smoothSpan = 24;
    inline constexpr std::int32_t smoothCentre = 66;
    inline constexpr std::size_t searchedVoices = 8;

    // One chord's new pitches, ascending; empty when it cannot be voiced inside the register.
    // Close: the root's pitch class at the lowest pitch from clearLowest (or the register's
    // lowest, when higher), every other pitch class in the octave above it in order, a
    // doubled pitch class an octave above its first.
    std::vector<std::int32_t> closeVoicing (const ChordEvent& chord, const ChordRegister& chordRegister);

    // Open: the close voicing with its second-highest voice an octave lower, moved up by
    // octaves until its low voices stand apart; the close voicing itself where that spread
    // fits no octave of a narrow register.
    std::vector<std::int32_t> openVoicing (const ChordEvent& chord, const ChordRegister& chordRegister);

    // Smooth: the placement of the chord's pitch classes that moves least (voiceMovement)
    // from `previous`, its mean nearest smoothCentre among equals (ten semitones of the
    // mean's distance weigh as one of movement), then the lowest. For the first chord
    // `previous` is its own voicing, which it keeps when that already lies inside the
    // register with its low voices apart.
    std::vector<std::int32_t> smoothVoicing (const ChordEvent& chord, const std::vector<std::int32_t>& previous,
                                             const ChordRegister& chordRegister);
}

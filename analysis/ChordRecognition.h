#pragma once

#include "model/Mode.h"

#include <array>
#include <cstdint>
#include <vector>

#include <juce_core/juce_core.h>

// Reading a chord: its root from the pitches it sounds, or from its written name.

// A key and mode, as a file names it or the harmony suggests it.
struct EstimatedKey
{
    std::int32_t pitchClass = 0;   // 0 = C .. 11 = B
    Mode mode = Mode::Minor;

    bool operator== (const EstimatedKey& other) const noexcept { return pitchClass == other.pitchClass && mode == other.mode; }
    bool operator!= (const EstimatedKey& other) const noexcept { return ! (*this == other); }
};

// The pitch class (0..11) of a chord's root. The pitch classes sounding are matched
// against common triads, sixths, sevenths and ninths (flat and sharp ninths too) over
// every candidate root, so an inversion such as C/E gives C. Where several readings fit
// the one whose root is in the key's scale wins, then any reading but a sixth chord (C E
// G A is Am7, the commoner chord, before C6), then the one whose root lies nearest the
// lowest note, then the simpler chord. A cluster no reading fits takes its lowest note.
// pitches must not be empty.
std::int32_t recogniseChordRoot (const std::vector<std::int32_t>& pitches, const EstimatedKey& key);

// The same reading in two halves, for a chord read against many keys: what the pitches
// allow whatever the key, then the root in one key.
struct ChordReadings
{
    std::array<std::int32_t, 12> fit {};    // per root: how well it reads the chord, -1 where nothing fits
    std::int32_t lowestClass = 0;
    std::uint16_t pitchClasses = 0;         // bit n: pitch class n sounds

    std::int32_t rootIn (const EstimatedKey& key) const noexcept;
};

ChordReadings readChord (const std::vector<std::int32_t>& pitches);

// The pitch class named at the start of a chord name such as "F#m9", "Bbmaj7" or
// "C#m7b5"; -1 when the text does not start with a note letter.
std::int32_t rootOfChordName (const juce::String& name);

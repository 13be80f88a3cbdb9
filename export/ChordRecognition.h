#pragma once

#include "model/Mode.h"

#include <cstdint>
#include <vector>

// Reading harmony from played notes: the key and mode a set of notes suggests, and the
// root of a chord from its pitches.

struct EstimatedKey
{
    std::int32_t pitchClass = 0;   // 0 = C .. 11 = B
    bool isMinor = true;
};

// One weighted pitch: a note's pitch and how long it sounds, in steps.
struct WeightedPitch
{
    std::int32_t pitch = 0;
    std::int32_t weight = 1;
};

// The Minor or Major key whose Krumhansl-Kessler profile correlates best with the notes'
// pitch classes weighted by duration. With no notes (or a flat histogram) the answer is
// the first candidate tried: C minor.
EstimatedKey estimateKey (const std::vector<WeightedPitch>& notes);

// The pitch class (0..11) of a chord's root. The pitch classes sounding are matched
// against common triads, sixths, sevenths and ninths over every candidate root, so an
// inversion such as C/E gives C. Where several readings fit (Am7 and C6 sound the same
// notes) the one whose root is in the key's scale wins, then the one whose root lies
// nearest the lowest note, then the simpler chord. A cluster no reading fits takes its
// lowest note. pitches must not be empty.
std::int32_t recogniseChordRoot (const std::vector<std::int32_t>& pitches, const EstimatedKey& key);

// The pitch class named at the start of a chord name such as "F#m9", "Bbmaj7" or
// "C#m7b5"; -1 when the text does not start with a note letter.
std::int32_t rootOfChordName (const juce::String& name);

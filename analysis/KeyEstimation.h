#pragma once

#include "analysis/ChordRecognition.h"

#include <array>
#include <cstdint>
#include <vector>

// The key and mode a harmony suggests, in any of the seven modes.

// A chord as heard: the pitches it sounds, how long it lasts (in steps) and, where a
// chord-name marker gives it, its root's pitch class.
struct HeardChord
{
    std::vector<std::int32_t> pitches;
    std::int32_t length = 1;
    std::int32_t namedRoot = -1;   // 0..11, or -1 when nothing names it
};

// The key and mode that fit the chords best. First of all the scale must hold the notes
// that sound (weighted by how long they sound), so chords that hold all seven pitch classes
// of a scale name it outright. Among the modes of one scale (A minor, C major, D Dorian...)
// the harmony decides: the tonic chord with the mode's own third sounds, at the start above
// all, then at the end, and for long; the mode's characteristic chord sounds (Dorian's major
// IV, Phrygian's bII, Lydian's II, Mixolydian's bVII, harmonic minor's major V), best right
// beside the tonic chord; the mode's diminished chord does not. Only notes that read as a
// chord (or that a marker names) give these cues. Throughout, the notes that sound longest
// count for the tonic and its chord's third and fifth, and far more so where no chord is
// heard: a melody's notes, whose last note then counts as the end. Major, then Minor, win
// what is left even. No chords give C minor.
EstimatedKey estimateKey (const std::vector<HeardChord>& chords);

// Pearson's correlation of two profiles over the twelve pitch classes (how long each
// sounds, how much each belongs to a key): 1 when they rise and fall together, 0 when
// either is flat.
double pitchClassCorrelation (const std::array<double, 12>& a, const std::array<double, 12>& b);

// The pitch an idea's key takes for a key estimated or named: 48 (C3) .. 59.
inline constexpr std::int32_t lowestKeyPitch = 48;
inline constexpr std::int32_t keyPitchOf (const EstimatedKey& key) noexcept { return lowestKeyPitch + key.pitchClass; }

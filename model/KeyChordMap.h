#pragma once

#include "model/ChordVoicing.h"
#include "model/Feel.h"

#include <array>
#include <cstdint>

// What each key of a MIDI keyboard plays when KEYS is on: fixed data, built on the message
// thread from the idea (keyChordMapFor) and read by the audio thread as it is.
//
// - Chord keys, MIDI notes 48 to 71: each white key plays one chord; a black key plays the
//   chord of the white key below it in its first colour.
// - Below 48 a key is a bass note, from 72 up a melody note, each as itself.

enum class KeyMapKind : std::int32_t
{
    Idea = 0,    // the idea's chords in the order they first appear, one per white key, rising
    Scale = 1    // the chords on the seven degrees of the idea's key and mode, I on C
};

inline constexpr const char* keyMapKindName (KeyMapKind kind) noexcept
{
    return kind == KeyMapKind::Scale ? "Scale" : "Idea";
}

namespace keyChords
{
    inline constexpr std::int32_t lowestChordKey = 48;
    inline constexpr std::int32_t highestChordKey = 71;
    inline constexpr std::int32_t chordKeyCount = highestChordKey - lowestChordKey + 1;   // 24, 14 of them white
    inline constexpr std::size_t mostVoices = 8;
    inline constexpr std::size_t mostVoicings = 32;
    inline constexpr std::size_t longestName = 15;

    constexpr bool isChordKey (std::int32_t note) noexcept   { return note >= lowestChordKey && note <= highestChordKey; }
    constexpr bool isBassKey (std::int32_t note) noexcept    { return note >= 0 && note < lowestChordKey; }
    constexpr bool isMelodyKey (std::int32_t note) noexcept  { return note > highestChordKey && note <= 127; }

    constexpr bool isWhiteKey (std::int32_t note) noexcept
    {
        const auto pitchClass = ((note % 12) + 12) % 12;
        return pitchClass != 1 && pitchClass != 3 && pitchClass != 6 && pitchClass != 8 && pitchClass != 10;
    }

    // A chord key's white key counted from 48: 48 is 0, 50 is 1, 60 is 7, 71 is 13; a black key
    // counts as the white key below it.
    constexpr std::int32_t whiteKeyIndex (std::int32_t chordKey) noexcept
    {
        constexpr std::int32_t whiteAtOrBelow[12] { 0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6 };
        const auto fromLowest = chordKey - lowestChordKey;
        return fromLowest / 12 * 7 + whiteAtOrBelow[fromLowest % 12];
    }
}

// One way to voice a key's chord, its pitches ascending.
struct KeyVoicing
{
    std::array<std::int32_t, keyChords::mostVoices> pitches {};
    std::int32_t count = 0;
};

// What one chord key plays.
struct KeyChord
{
    // The voicing it plays first (as VOICING voices it), then the others a Smooth choice
    // weighs against the chord played before; none for a key that plays nothing.
    std::array<KeyVoicing, keyChords::mostVoicings> voicings {};
    std::int32_t voicingCount = 0;
    std::int32_t root = 0;
    std::int32_t ideaChord = -1;                       // the idea's chord it is, by index; -1 for none
    std::array<char, keyChords::longestName + 1> name {};   // "F#m9", for the keyboard strip
};

struct KeyChordMap
{
    KeyMapKind kind = KeyMapKind::Idea;
    ChordVoicing voicing = ChordVoicing::AsGenerated;
    std::int32_t strumTicks = 0;                       // the spread of a strummed chord, 120 a step
    StrumDirection strumDirection = StrumDirection::Up;
    std::array<KeyChord, keyChords::chordKeyCount> chords {};   // for keys 48..71

    const KeyChord& chordFor (std::int32_t note) const noexcept
    {
        return chords[(std::size_t) (note - keyChords::lowestChordKey)];
    }
};

#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// The seven modes an idea can be written in, their scales and their names.

// Semitones above the key for scale degrees 0..6.
using ScaleIntervals = std::array<std::int32_t, 7>;

enum class Mode : std::int32_t
{
    Minor = 0,
    Major,
    Dorian,
    Phrygian,
    Lydian,
    Mixolydian,
    HarmonicMinor
};

inline constexpr std::int32_t modeCount = 7;

inline constexpr ScaleIntervals minorScale         { 0, 2, 3, 5, 7, 8, 10 };
inline constexpr ScaleIntervals majorScale         { 0, 2, 4, 5, 7, 9, 11 };
inline constexpr ScaleIntervals dorianScale        { 0, 2, 3, 5, 7, 9, 10 };
inline constexpr ScaleIntervals phrygianScale      { 0, 1, 3, 5, 7, 8, 10 };
inline constexpr ScaleIntervals lydianScale        { 0, 2, 4, 6, 7, 9, 11 };
inline constexpr ScaleIntervals mixolydianScale    { 0, 2, 4, 5, 7, 9, 10 };
inline constexpr ScaleIntervals harmonicMinorScale { 0, 2, 3, 5, 7, 8, 11 };

// Any value outside the seven reads as Minor.
inline constexpr Mode modeFromIndex (std::int32_t index) noexcept
{
    return index >= 0 && index < modeCount ? static_cast<Mode> (index) : Mode::Minor;
}

inline constexpr const ScaleIntervals& scaleOf (Mode mode) noexcept
{
    switch (mode)
    {
        case Mode::Major:         return majorScale;
        case Mode::Dorian:        return dorianScale;
        case Mode::Phrygian:      return phrygianScale;
        case Mode::Lydian:        return lydianScale;
        case Mode::Mixolydian:    return mixolydianScale;
        case Mode::HarmonicMinor: return harmonicMinorScale;
        case Mode::Minor:
        default:                  return minorScale;
    }
}

inline constexpr const ScaleIntervals& scaleFor (bool isMinor) noexcept
{
    return isMinor ? minorScale : majorScale;
}

// True when the mode's own third, degree 2, lies three semitones above the key:
// Minor, Dorian, Phrygian and Harmonic Minor.
inline constexpr bool hasMinorThird (Mode mode) noexcept
{
    return scaleOf (mode)[2] == 3;
}

// Minor and Major are the two plain modes that ideas have always been written in.
inline constexpr bool isPlainMode (Mode mode) noexcept
{
    return mode == Mode::Minor || mode == Mode::Major;
}

// The pitch class of a pitch, 0 (C) .. 11 (B), for negative numbers too.
inline constexpr std::int32_t pitchClassOf (std::int32_t pitch) noexcept
{
    return ((pitch % 12) + 12) % 12;
}

// Whether a pitch belongs to the mode's scale over the key, in any octave.
inline constexpr bool isInScale (std::int32_t pitch, std::int32_t key, Mode mode) noexcept
{
    const auto offset = pitchClassOf (pitch - key);
    for (const auto interval : scaleOf (mode))
        if (interval == offset)
            return true;
    return false;
}

// The pitch of the scale within low..high nearest to pitch: pitch itself when it belongs to
// the scale, otherwise one semitone down, one up, two down, two up and so on. Returns pitch
// unchanged when no scale pitch lies within low..high.
inline constexpr std::int32_t nearestScalePitch (std::int32_t pitch, std::int32_t key, Mode mode,
                                                 std::int32_t low, std::int32_t high) noexcept
{
    for (std::int32_t distance = 0; distance < 12; ++distance)
    {
        for (const auto candidate : { pitch - distance, pitch + distance })
            if (candidate >= low && candidate <= high && isInScale (candidate, key, mode))
                return candidate;
    }
    return pitch;
}

// How far above the tonic of the major scale with the same notes each mode's tonic lies
// (harmonic minor counts as its natural minor, whose signature it is written with).
inline constexpr std::int32_t semitonesAboveParentMajor (Mode mode) noexcept
{
    switch (mode)
    {
        case Mode::Major:         return 0;
        case Mode::Dorian:        return 2;
        case Mode::Phrygian:      return 4;
        case Mode::Lydian:        return 5;
        case Mode::Mixolydian:    return 7;
        case Mode::Minor:
        case Mode::HarmonicMinor:
        default:                  return 9;
    }
}

// The number of sharps (positive) or flats (negative) in the key signature of the mode's
// scale on the key, -5..6: F# major's six sharps, not Gb's six flats.
inline constexpr int keySignatureAccidentals (std::int32_t key, Mode mode) noexcept
{
    const auto parentMajor = pitchClassOf (key - semitonesAboveParentMajor (mode));
    const auto fifthsAboveC = (parentMajor * 7) % 12;   // G 1, D 2, ... F# 6, Db 7 (= 5 flats), ... F 11 (= 1 flat)
    return fifthsAboveC > 6 ? fifthsAboveC - 12 : fifthsAboveC;
}

// Whether names in the key are spelt with flats: those keys whose signature has flats
// (F major, D minor, C Mixolydian ...).
inline constexpr bool spellsWithFlats (std::int32_t key, Mode mode) noexcept
{
    return keySignatureAccidentals (key, mode) < 0;
}

// "Minor", "Major", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Harmonic Minor": the
// names the editor's SCALE chooser shows, in the order of the enumeration.
inline const juce::StringArray& modeNames()
{
    static const juce::StringArray names { "Minor", "Major", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Harmonic Minor" };
    return names;
}

inline juce::String modeName (Mode mode)
{
    return modeNames()[static_cast<int> (mode)];
}

// "minor", "major", "dorian", ..., "harmonic-minor": the names the command-line tool reads
// and writes.
inline juce::String modeId (Mode mode)
{
    return modeName (mode).toLowerCase().replaceCharacter (' ', '-');
}

// Minor or Major, as the flag isMinor has always chosen them.
inline constexpr Mode plainMode (bool isMinor) noexcept
{
    return isMinor ? Mode::Minor : Mode::Major;
}

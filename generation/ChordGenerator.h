#pragma once

#include "generation/HarmonyProfile.h"
#include "model/MusicalState.h"

#include <array>
#include <cstdint>
#include <vector>

// The chord progression generator.

// Replaces state.chords with a newly generated progression that tiles steps
// 0 .. bars * 16, drawing from random in a fixed order:
// template nextInt (14), rotation nextInt (4), pattern nextInt (set size), then
// one nextFloat per chord. Reads key, the mode (modeOf), bars and style; touches nothing else.
void generateChords (MusicalState& state, juce::Random& random);

// The generator's constant tables and its deterministic core, exposed so that
// tests and tools can fix the choices that generateChords draws.
namespace chords
{
    // Four scale degrees (0 = tonic).
    using ProgressionTemplate = std::array<std::int32_t, 4>;

    struct ProgressionTemplateLists
    {
        std::array<ProgressionTemplate, 14> minor;
        std::array<ProgressionTemplate, 14> major;

        const std::array<ProgressionTemplate, 14>& forMode (bool isMinor) const noexcept { return isMinor ? minor : major; }
    };

    extern const ProgressionTemplateLists progressionTemplates;

    // The fourteen templates a mode draws from: the lists above for Minor and Major, the
    // mode's own list (ModeProgressions) for the others.
    const std::array<ProgressionTemplate, 14>& progressionTemplatesFor (Mode mode) noexcept;

    // A harmonic-rhythm pattern: 3 to 5 chord lengths in steps, summing to 64.
    struct RhythmPattern
    {
        std::int32_t count;
        std::array<std::int32_t, 5> lengths;
    };

    extern const std::array<RhythmPattern, 12> rhythmPatterns;

    // Pattern numbers that a harmonicRhythm value may draw from.
    struct RhythmPatternSet
    {
        std::int32_t count;
        std::array<std::int32_t, 7> patterns;
    };

    extern const std::array<RhythmPatternSet, 4> rhythmPatternSets;

    // The set of harmonicRhythm 0..3; any other value behaves like 1.
    const RhythmPatternSet& rhythmPatternSetFor (std::int32_t harmonicRhythm) noexcept;

    // Voicing constants.
    inline constexpr std::int32_t fitLowest = 55, fitHighest = 88;
    inline constexpr std::int32_t firstLowestTarget = 55, firstHighestTarget = 78;
    inline constexpr float firstWeight = 0.1f;
    inline constexpr std::int32_t shiftedLowest = 48, shiftedHighest = 96;
    inline constexpr std::int32_t laterHighestTarget = 76;
    inline constexpr float laterWeight = 0.12f;
    inline constexpr std::int32_t ninthCeiling = 100;

    using Voicing = std::array<std::int32_t, 4>;

    // Root, third, fifth and (extensionLevel 0) the octave or (1, 2) the seventh of a degree.
    Voicing chordTones (std::int32_t key, Mode mode, std::int32_t degree, std::int32_t extensionLevel) noexcept;
    inline Voicing chordTones (std::int32_t key, bool isMinor, std::int32_t degree, std::int32_t extensionLevel) noexcept
    {
        return chordTones (key, plainMode (isMinor), degree, extensionLevel);
    }

    // The four inversions of the tones, each fitted to the register 55..88.
    std::array<Voicing, 4> fittedCandidates (const Voicing& tones) noexcept;

    // The voicing search of steps 6 and 7: the chosen four-note voicing (before the
    // ninth), given the previous chord's final pitches (empty for the first chord).
    Voicing chooseVoicing (const Voicing& tones, const std::vector<std::int32_t>& previous) noexcept;

    // Cost of a candidate, in single precision, as the search computes it.
    float firstChordCost (const Voicing& candidate) noexcept;
    float laterChordCost (const Voicing& candidate, const std::vector<std::int32_t>& previous) noexcept;

    // The ninth of step 8 above a voicing whose highest note is given, or -1 when it
    // would lie above the ceiling of 100.
    std::int32_t ninthAbove (std::int32_t key, Mode mode, std::int32_t degree, std::int32_t highest) noexcept;
    inline std::int32_t ninthAbove (std::int32_t key, bool isMinor, std::int32_t degree, std::int32_t highest) noexcept
    {
        return ninthAbove (key, plainMode (isMinor), degree, highest);
    }

    // The pitches of a chord on a degree, voiced against the previous chord's pitches (empty
    // for the first chord) by the voicing search, with the ninth above when withNinth and it
    // fits under the ceiling; ascending and without repeats.
    std::vector<std::int32_t> voiceChord (std::int32_t key, Mode mode, std::int32_t degree,
                                          const HarmonyProfile& harmony, bool withNinth,
                                          const std::vector<std::int32_t>& previous);

    // The run after the three choices: degrees d[0..3] (the template already rotated),
    // the pattern, and one nextFloat per chord from random for the ninth.
    std::vector<ChordEvent> buildProgression (std::int32_t key, Mode mode, std::int32_t bars,
                                              const HarmonyProfile& harmony,
                                              const ProgressionTemplate& degrees,
                                              const RhythmPattern& pattern,
                                              juce::Random& random);
    inline std::vector<ChordEvent> buildProgression (std::int32_t key, bool isMinor, std::int32_t bars,
                                                     const HarmonyProfile& harmony,
                                                     const ProgressionTemplate& degrees,
                                                     const RhythmPattern& pattern,
                                                     juce::Random& random)
    {
        return buildProgression (key, plainMode (isMinor), bars, harmony, degrees, pattern, random);
    }
}

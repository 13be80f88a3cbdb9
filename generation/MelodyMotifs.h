#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// The melody's motif families: short two-bar rhythms with a contour of scale steps.

struct MotifNote
{
    std::int32_t offset;  // steps after the phrase start, 0..30, strictly ascending within a motif
    std::int32_t length;  // steps
    std::int32_t step;    // scale-degree movement from the previous note; ignored on the first note
};

struct Motif
{
    std::int32_t noteCount;
    std::array<MotifNote, 11> notes;
};

struct MotifFamily
{
    const char* name;
    std::int32_t motifCount;
    std::array<Motif, 5> motifs;
};

extern const std::array<MotifFamily, 8> melodyMotifs;

// The lengths, in steps, that may replace a melody note's length.
inline constexpr std::array<std::int32_t, 5> noteLengthChoices { 6, 8, 10, 12, 16 };

// The family named melodyMode, or "Lyrical" for any other name.
const MotifFamily& motifFamilyFor (const juce::String& melodyMode) noexcept;

#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// The bass line's rhythmic step patterns. Every pattern spans two bars and is laid at
// every bar, so its second half overlaps the next bar's first half.

struct BassStep
{
    std::int32_t offset;  // steps after the bar the pattern is laid at, 0..30
    std::int32_t length;  // nominal length in steps
    std::int32_t tone;    // 0 bass root, 1 chord's second pitch, 2 third pitch, 3 chord root, 4 approach note
    std::int32_t accent;  // 1..3; 3 marks the strong steps
};

struct BassPattern
{
    std::int32_t stepCount;
    std::array<BassStep, 8> steps;
};

enum class BassFamily
{
    Punchy,
    Groove,
    Syncopated,
    Sustain,
    Rolling
};

struct BassPatternFamily
{
    const char* name;
    BassFamily family;
    std::int32_t patternCount;
    std::array<BassPattern, 5> patterns;
};

extern const std::array<BassPatternFamily, 5> bassPatterns;

// The family named bassMode, or "Groove" for any other name.
const BassPatternFamily& bassPatternFamilyFor (const juce::String& bassMode) noexcept;

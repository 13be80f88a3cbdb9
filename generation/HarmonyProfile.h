#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// Per-style settings for harmonic rhythm, chord size, the melody's register
// and the arpeggio's register and octave displacement.
struct HarmonyProfile
{
    std::int32_t harmonicRhythm = 1;   // pattern set of the chord lengths (0..3; others behave like 1)
    std::int32_t extensionLevel = 1;   // 0: triad plus octave; 1, 2: seventh chords
    std::int32_t arpOctaveMode = 1;    // 0: step % 4 == 0 down an octave; 3: step % 8 == 5 up; else none
    std::int32_t melodyLow = 62;       // lowest chord-tone snap pitch; arpeggio low is melodyLow - 12
    std::int32_t melodyHigh = 92;      // highest chord-tone snap pitch and arpeggio high
    float ninthChance = 0.58f;         // per-chord chance of an added ninth
};

// The row of the named style, or the default row for any other text. Pure; any thread.
HarmonyProfile lookUpHarmonyProfile (const juce::String& styleName);

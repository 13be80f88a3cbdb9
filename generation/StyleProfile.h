#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// Per-style settings for the melody, bass and arpeggio generators.
// Field order follows the table it is built from; every float is single precision.
struct StyleProfile
{
    float repetition = 0.0f;
    float restChance = 0.0f;
    float sustain = 0.0f;
    float arpDensity = 0.0f;
    float shortNoteChance = 0.0f;
    float chordToneChance = 0.0f;
    juce::String melodyMode;
    juce::String bassMode;
    juce::String arpMode;
    float melodyRestChance = 0.0f;
    float longNoteChance = 0.0f;
    float sparseRestChance = 0.0f;
    float legato = 0.0f;
    float bassThinning = 0.0f;
    float bassFollowChance = 0.0f;
    float arpRestChance = 0.0f;
    std::int32_t bassLow = 36;
    std::int32_t bassHigh = 55;
    float bassLeapSmoothing = 0.0f;
    float bassStepSmoothing = 0.0f;
    float bassOctaveChance = 0.0f;
    std::int32_t arpStepLength = 2;
    std::array<std::int32_t, 8> arpGatePattern { 1, 0, 1, 0, 1, 0, 1, 0 };
    std::int32_t arpGateLength = 8;
    float motifRepeatChance = 0.0f;
    float sustainedBassChance = 0.0f;
    float sustainedBassWeight = 0.0f;
    float arpDensityJitter = 0.22f;
    float arpPatternHold = 0.75f;
};

// The profile of the named style, or the default profile for any other text. Pure; any thread.
StyleProfile lookUpStyleProfile (const juce::String& styleName);

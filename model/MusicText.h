#pragma once

#include "model/MusicalState.h"

#include <optional>

namespace quillfold
{
    // "C", "C#", ... "B": the twelve pitch classes, with sharps, as the key chooser offers them.
    const juce::StringArray& pitchClassNames();

    // The pitch class of a MIDI note, with sharps: "F#" for 54 and 66.
    juce::String pitchClassName (std::int32_t pitch);

    // The pitch class of a MIDI note as it is spelt in the key: in a key whose signature has
    // flats the notes of its scale take their own letters (Bb, Eb, and the C# of D harmonic
    // minor) and the others flats ("Gb" in D minor); in every other key, sharps, as
    // pitchClassName ("A#" in F# minor). Every name of a chord or key made for an idea uses it.
    juce::String pitchClassName (std::int32_t pitch, std::int32_t key, Mode mode);

    // The pitch class a name typed or read starts with, 0..11, and how many characters it
    // takes: a letter A..G and an optional "#" or "b" ("Bb" 10, "C#" 1, "Cb" 11, "E#" 5).
    // With ignoringCase the letter may be small ("bb", "f#"). Nothing when it starts with no
    // such name.
    struct PitchClassAtStart
    {
        std::int32_t pitchClass = 0;
        int length = 0;
    };
    std::optional<PitchClassAtStart> pitchClassAtStart (const juce::String& text, bool ignoringCase);

    // The pitch class a whole name gives ("Bb", "a#", "F"), in either spelling and any case.
    std::optional<std::int32_t> pitchClassNamed (const juce::String& text);

    // "1" for the start of bar 1, "3.3" for its third beat, "2.1.3" for a sixteenth off the beat.
    juce::String barPosition (std::int32_t step);

    // "2 bars", "1 bar", "2 beats", "3 steps".
    juce::String lengthText (std::int32_t steps);
}

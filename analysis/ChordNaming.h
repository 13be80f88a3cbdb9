#pragma once

#include "model/MusicalState.h"

namespace quillfold
{
    // A lead-sheet name of a chord from its root and the pitch classes it sounds:
    // "F#m9", "Dmaj7", "C#m7", "E", "G#m7b5", "Bdim", "Aadd9", "Cmaj7#5", "Caug", "Dsus4",
    // "G7sus4", "Esus2", "F6", "Am6", "C11", "Dm11", "Cadd9(add11)" ..., its root spelt in the
    // key the chord is heard in ("Bbmaj7" in F major, "A#maj7" in F# minor).
    juce::String chordName (const ChordEvent& chord, std::int32_t key, Mode mode);

    // Whether two chord names name the same chord, its root spelt either way: "A#maj9" and
    // "Bbmaj9" do, "Bbmaj9" and "Bbmaj7" do not.
    bool sameChordName (const juce::String& a, const juce::String& b);
}

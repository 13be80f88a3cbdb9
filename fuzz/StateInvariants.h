#pragma once

#include "model/Parts.h"

// What every state the processor can hold promises, whatever the commands were.
// Each check returns an empty string, or a description of the first broken promise.
namespace stateInvariants
{
    // Settings within their clamps; chords tiling 0 .. 16 × b contiguously for some b in
    // 2..32 (the length they were generated for, which a later setBars does not change);
    // notes and chord pitches inside the MIDI range and that same span.
    juce::String check (const MusicalState& state);

    // The song: no sections (the shown index 0), or 1 to 16 of 2..32 bars and 256 bars in all
    // with the shown index among them, every section's parts keeping check's promises.
    juce::String checkSong (const MusicalState& state);

    // Right after an edit or an import of a part: no two notes of one pitch overlap in it
    // (noteOverlaps). Generation does not promise it: a held bass root may still sound
    // where a later bar strikes it again.
    juce::String checkPitchesSoundOnceAtATime (const MusicalState& state, Part part);

    // Right after the chords were generated: they tile exactly 0 .. bars × 16.
    juce::String checkChordsFillLength (const MusicalState& state);

    // After GENERATE ALL: every part that was locked is as it was, carried from the
    // chords' length to the state's (locked chords only while there were some to keep).
    juce::String checkLockedPartsKept (const MusicalState& before, const MusicalState& after);
}

#pragma once

#include "model/MusicalState.h"

namespace quillfold
{
    // A lead-sheet name of a chord from its root and the pitch classes it sounds:
    // "F#m9", "Dmaj7", "C#m7", "E", "G#m7b5", "Bdim", "Aadd9", "Cmaj7#5", "Caug", "Dsus4",
    // "G7sus4", "Esus2", "F6", "Am6", "C11", "Dm11", "Cadd9(add11)" ...
    juce::String chordName (const ChordEvent& chord);
}

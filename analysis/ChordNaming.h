#pragma once

#include "model/MusicalState.h"

namespace quillfold
{
    // A lead-sheet name of a chord from its root and the pitch classes it sounds:
    // "F#m9", "Dmaj7", "C#m7", "E", "G#m7b5", "Bdim", "Aadd9", "Cmaj7#5", "Caug" ...
    juce::String chordName (const ChordEvent& chord);
}

#pragma once

#include "model/Parts.h"

// The names of exported ideas and of the folders that hold them. The parts'
// own names, files and channels are in the model's part table.
namespace exportNames
{
    // The idea's name from its settings: "F#m Liquid DnB 8 bars", "C Deep House 2 bars",
    // "Bb Dorian Deep House 4 bars" (the key spelt as its signature is).
    juce::String ideaName (const MusicalState& state);

    // The name of a folder holding the idea's files, saved at the given local time:
    // "F#m Liquid DnB 8 bars 2026-12-16 18-33". Characters a folder name cannot
    // hold (a slash, a backslash, control characters) become "-".
    juce::String ideaFolderName (const MusicalState& state, juce::Time when);
}

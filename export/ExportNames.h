#pragma once

#include "model/MusicalState.h"

// The names exported files and folders carry: which parts are exported, in
// which order and under which file names, and the name of an idea as a whole.
namespace exportNames
{
    // One exported part: the name the editor and the builder use, the file it
    // is written to, and the MIDI channel (1..16) of its track in the combined file.
    struct Part
    {
        const char* name;
        const char* fileName;
        int channel;
    };

    // The four parts, in the order of the combined file's tracks.
    inline constexpr Part parts[] = {
        { "Chords", "Zentrope_chords.mid", 1 },
        { "Melody", "Zentrope_melody.mid", 2 },
        { "Bass",   "Zentrope_bass.mid",   3 },
        { "Arp",    "Zentrope_arp.mid",    4 },
    };

    // The combined file of all four parts.
    inline constexpr const char* combinedFileName = "Zentrope_all.mid";

    // The idea's name from its settings: "F#m Liquid DnB 8 bars", "C Deep House 2 bars".
    juce::String ideaName (const MusicalState& state);

    // The name of a folder holding the idea's files, saved at the given local time:
    // "F#m Liquid DnB 8 bars 2026-12-16 18-33". Characters a folder name cannot
    // hold (a slash, a backslash, control characters) become "-".
    juce::String ideaFolderName (const MusicalState& state, juce::Time when);
}

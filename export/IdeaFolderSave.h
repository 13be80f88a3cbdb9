#pragma once

#include "model/Arrangement.h"
#include "model/Parts.h"

// Saving an idea where the user wants it: its five part files and the combined
// file, written into a new folder named after the idea under a parent folder
// the user chose. Nothing existing is ever overwritten, and a save either
// leaves the complete folder or nothing at all. Message thread (or any one thread).
namespace ideaFolderSave
{
    struct Outcome
    {
        bool saved = false;
        juce::File folder;       // the new folder, when saved
        juce::String problem;    // why nothing was saved, when not: "Permission denied"
    };

    // How many files a save writes: the five parts and the combined file.
    inline constexpr int numFiles = numParts + 1;

    // Creates parent/<idea folder name> (with " 2", " 3" ... added while that name
    // is taken) and writes the six files into it, each through a temporary file
    // renamed into place. On any failure everything it made is removed again.
    // With `song` (the kinds and lengths of the sections whose notes `state` holds at their
    // bars: a joined song), the combined file is the song's, a marker naming each section.
    Outcome save (const MusicalState& state, const juce::File& parent, juce::Time when,
                  const Arrangement* song = nullptr);

    // Where the folder chooser starts when the user has chosen no folder yet: the
    // user's music folder, or the home folder when there is none.
    juce::File defaultParent();
}

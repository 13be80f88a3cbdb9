#pragma once

#include "session/SavedIdea.h"

#include <juce_data_structures/juce_data_structures.h>

// A saved idea as a juce::ValueTree:
//
//   QuillfoldIdea    exportFolder, importFolder (texts, only when set)
//     State          key (int), mode ("minor" or "major"), bars (int), style (text)
//       Chords       count (int); columns root, start, length, voices (pitches per
//                    chord), and pitches (as many as the voices add up to)
//       Melody       count (int); columns pitch, start, length, velocity
//       Bass         the same
//       Arp          the same
//       Drums        the same
//       Sections     shown (int): the song's sections, only for a state that has them
//         Section    kind (text: "A", "Intro", ...), bars (int), locked (text, as the
//                    state's); children Chords ... Drums as the state's; one per section
//     History        position (int)
//       Entry        label (text), and a State as above; one per entry, oldest first
//     Preview        loop (bool), song (bool, only when on)
//       Chords       volume (double), sound (int); and Melody, Bass, Arp
//
// A column is one binary property holding its values one after the other: one
// byte each (0..255) when its size equals the count, otherwise two bytes each
// (16-bit little-endian, signed). Every value of an idea lies far within that
// range; columns keep a history of long ideas small and quick to write and read.
// A reader ignores the properties and children it does not know: later settings
// are added as new ones without a new format version.
namespace SavedIdeaTree
{
    juce::ValueTree write (const SavedIdea&);

    // The idea in a tree, checked and kept within range as SavedIdeaFormat::read describes.
    std::optional<SavedIdea> read (const juce::ValueTree&);
}

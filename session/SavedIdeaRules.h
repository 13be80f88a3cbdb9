#pragma once

#include "model/MusicalState.h"
#include "model/SongSections.h"
#include "session/StateHistory.h"

#include <vector>

// What a saved idea may hold: the one set of rules that the saved form's writer
// keeps to and its reader checks, so that every idea a project saves is restored
// as it was. The reader refuses data that breaks them; the writer leaves out what
// breaks them (SavedIdeaFormat::writeRestorable says what), and the setters keep
// texts within their limits, so that a session never holds what cannot be saved.
namespace SavedIdeaRules
{
    // No note starts at or after the end of the longest idea, and none lasts longer
    // than it (notes may outlast a later, shorter length setting).
    inline constexpr std::int32_t longestSpan = MusicalState::mostBars * MusicalState::stepsPerBar;
    // Chords tile a whole number of bars within the length setting's range.
    inline constexpr std::int32_t shortestSpan = MusicalState::fewestBars * MusicalState::stepsPerBar;

    // Characters of a style's name or a history entry's label, and of the folder SAVE wrote to.
    inline constexpr int longestName = 256;
    inline constexpr int longestPath = 4096;

    // The largest saved idea the reader takes, and the largest tree inside it before
    // compression: far beyond any generated idea (a full history of 30 ideas of 32 bars
    // takes some 60 KB uncompressed, 21 KB saved). Only dense imports come near it.
    inline constexpr size_t largestSavedBytes = 4u << 20;
    inline constexpr size_t largestTreeBytes = largestSavedBytes;

    // MIDI pitches and velocities (1..127), starts within 0 .. longestSpan - 1, lengths
    // within 1 .. longestSpan.
    bool notesFit (const std::vector<NoteEvent>& notes);

    // None, or chords tiling 0 .. a whole number of bars within 2..32 without gaps or
    // overlaps (the length they were made for, which a later length setting may differ
    // from), each at least a step long, sounding at least one pitch, its root and
    // pitches MIDI notes.
    bool chordsFit (const std::vector<ChordEvent>& chords);

    // The settings as their setters keep them (key, length and swing within their
    // ranges, the mode and isMinor in step), a style name within longestName, the
    // five parts as above, and its sections as sectionsFit says.
    bool stateFits (const MusicalState& state);

    // None (the shown index then 0), or a song of 1 to 16 sections of 2..32 bars, 256 bars in
    // all (the shown one's length the state's), the shown index among them, each section's
    // parts as a state's.
    bool sectionsFit (const MusicalState& state);

    bool nameFits (const juce::String& text);
    bool pathFits (const juce::String& path);
    // An absolute path within longestPath: a folder remembered to start a file chooser in.
    bool folderFits (const juce::String& path);

    // 1 to StateHistory::maximumEntries entries, and the position among them.
    bool historyFits (int numEntries, int position);

    // A name as a setter keeps it: cut to longestName characters.
    juce::String limitedName (const juce::String& text);
}

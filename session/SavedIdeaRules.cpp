/*
 * Judges whether notes, chords, states, folders and history positions are within what a saved idea
 * may hold. The checks build on one another: stateFits calls the note, chord, name and section
 * checks, and sectionsFit puts every section through the same note and chord checks. They change
 * nothing; limitedName alone returns an altered value.
 */
#include "session/SavedIdeaRules.h"

#include <algorithm>

namespace
{
    bool within (std::int32_t value, std::int32_t low, std::int32_t high) noexcept { return value >= low && value <= high; }
    bool isMidiNote (std::int32_t value) noexcept { return within (value, 0, 127); }
}

bool SavedIdeaRules::notesFit (const std::vector<NoteEvent>& notes)
{
    return std::all_of (notes.begin(), notes.end(), [] (const NoteEvent& note)
    {
        return isMidiNote (note.pitch) && within (note.velocity, 1, 127)
            && within (note.start, 0, longestSpan - 1) && within (note.length, 1, longestSpan);
    });
}

bool SavedIdeaRules::chordsFit (const std::vector<ChordEvent>& chords)
{
    std::int32_t end = 0;

    for (const auto& chord : chords)
    {
        // `end` is where the previous chord stopped, so a gap or an overlap fails the first test.
        // Once it reaches longestSpan the allowed length is 1..0, so a further chord is refused.
        if (chord.start != end || ! within (chord.length, 1, longestSpan - end) || ! isMidiNote (chord.root)
            || chord.pitches.empty() || ! std::all_of (chord.pitches.begin(), chord.pitches.end(), isMidiNote))
            return false;

        end += chord.length;
    }

    // The last chord must also end on a bar line, no earlier than the shortest idea.
    return chords.empty() || (end >= shortestSpan && end % MusicalState::stepsPerBar == 0);
}

bool SavedIdeaRules::stateFits (const MusicalState& state)
{
    // A value is in range when clamping leaves it unchanged, so the ranges stay defined in the
    // clamp functions alone.
    const bool settingsInRange = state.key == MusicalState::clampKey (state.key)
                              && state.bars == MusicalState::clampBars (state.bars)
                              && state.swing == clampSwing (state.swing)
                              && state.feel.strum == Feel::clampAmount (state.feel.strum)
                              && state.feel.humanizeTiming == Feel::clampAmount (state.feel.humanizeTiming)
                              && state.feel.humanizeVelocity == Feel::clampAmount (state.feel.humanizeVelocity)
                              && modeOf (state) == state.mode && state.isMinor == hasMinorThird (state.mode);

    return settingsInRange && nameFits (state.style) && chordsFit (state.chords)
        && notesFit (state.melody) && notesFit (state.bass) && notesFit (state.arp) && notesFit (state.drums)
        && sectionsFit (state);
}

bool SavedIdeaRules::sectionsFit (const MusicalState& state)
{
    if (state.sections.empty())
        return state.shownSection == 0;

    const auto partsFit = [] (const SectionParts& section)
    {
        return chordsFit (section.chords) && notesFit (section.melody) && notesFit (section.bass)
            && notesFit (section.arp) && notesFit (section.drums);
    };

    // The index is tested first, so the later steps run only when the shown section exists.
    return within (state.shownSection, 0, (std::int32_t) state.sections.size() - 1)
        && std::all_of (state.sections.begin(), state.sections.end(), partsFit)
        && arrangement::isValid (arrangementOf (songSections (state)));
}

bool SavedIdeaRules::nameFits (const juce::String& text)   { return text.length() <= longestName; }
bool SavedIdeaRules::pathFits (const juce::String& path)   { return path.length() <= longestPath; }
bool SavedIdeaRules::folderFits (const juce::String& path) { return pathFits (path) && juce::File::isAbsolutePath (path); }

bool SavedIdeaRules::historyFits (int numEntries, int position)
{
    // Zero entries fail the first test, so an empty history has no valid position.
    return within (numEntries, 1, StateHistory::maximumEntries) && within (position, 0, numEntries - 1);
}

juce::String SavedIdeaRules::limitedName (const juce::String& text)
{
    return nameFits (text) ? text : text.substring (0, longestName);
}

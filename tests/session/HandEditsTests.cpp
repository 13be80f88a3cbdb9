#include "session/HandEdits.h"
#include "session/IdeaSession.h"
#include "session/StateHistory.h"

#include "analysis/ChordNaming.h"
#include "model/DrumMap.h"

#include <gtest/gtest.h>

namespace
{
    // A minor (key 57): Am, F, G, Am over two bars.
    const std::vector<ChordEvent> before {
        { 57, { 57, 60, 64 }, 0, 8 },
        { 65, { 53, 57, 60 }, 8, 8 },
        { 67, { 55, 59, 62 }, 16, 8 },
        { 57, { 57, 60, 64 }, 24, 8 },
    };

    std::vector<juce::String> names (const std::vector<ChordEvent>& chords)
    {
        std::vector<juce::String> result;
        for (const auto& chord : chords)
            result.push_back (quillfold::chordName (chord, 60, Mode::Major));
        return result;
    }
}

// Roots after an edit: kept for a chord only moved or resized, carried along for a
// chord transposed whole, read from the notes otherwise; the roots given are not read.
TEST (HandEdits, EditedChordsTakeTheirRootsFromTheChordsBeforeOrFromTheirNotes)
{
    struct Case { const char* what; std::vector<ChordEvent> edited; std::vector<juce::String> expected; };
    // The chords changed in a case carry root 0, so a root copied from the input would show. For G
    // moved up, 55 59 62 becomes 57 61 64, every note 2 higher, and the root follows from 67 to
    // 69, an A.
    const Case cases[] = {
        { "the second chord's end moved: the third starts later, both keep their names",
          { { 0, { 57, 60, 64 }, 0, 8 }, { 0, { 53, 57, 60 }, 8, 12 }, { 0, { 55, 59, 62 }, 20, 4 }, { 0, { 57, 60, 64 }, 24, 8 } },
          { "Am", "F", "G", "Am" } },
        { "G moved up a whole tone as a whole: A, named from G's root",
          { before[0], before[1], { 0, { 57, 61, 64 }, 16, 8 }, before[3] },
          { "Am", "F", "A", "Am" } },
        { "an E added to F: Fmaj7, read from its notes",
          { before[0], { 0, { 53, 57, 60, 64 }, 8, 8 }, before[2], before[3] },
          { "Am", "Fmaj7", "G", "Am" } },
        { "the voicing given out of order and with a repeat",
          { before[0], before[1], { 0, { 62, 55, 59, 62 }, 16, 8 }, before[3] },
          { "Am", "F", "G", "Am" } },
        { "C E G in place of the first Am: C, in A minor's octave",
          { { 0, { 60, 64, 67 }, 0, 8 }, before[1], before[2], before[3] },
          { "C", "F", "G", "Am" } },
    };

    for (const auto& c : cases)
    {
        const auto edited = handEdits::withRoots (c.edited, before, 57, Mode::Minor);
        EXPECT_EQ (names (edited), c.expected) << c.what;
        // { 62, 55, 59, 62 } must come back as 55, 59, 62. is_sorted accepts equal neighbours, so
        // the repeat needs its own check, and adjacent_find is sure to see it only in a sorted
        // list.
        for (const auto& chord : edited)
        {
            EXPECT_TRUE (std::is_sorted (chord.pitches.begin(), chord.pitches.end())) << c.what;
            EXPECT_EQ (std::adjacent_find (chord.pitches.begin(), chord.pitches.end()), chord.pitches.end()) << c.what;
        }
    }

    // A chord read from its notes has its root within key .. key + 11, as an import places it.
    EXPECT_EQ (handEdits::withRoots ({ { 0, { 60, 64, 67 }, 0, 32 } }, before, 57, Mode::Minor)[0].root, 60);
    // With no chords before, the root must come from the notes: F at 53 lies below key 57, so it
    // goes up an octave to 65, inside 57 .. 68.
    EXPECT_EQ (handEdits::withRoots ({ { 0, { 53, 57, 60 }, 0, 32 } }, {}, 57, Mode::Minor)[0].root, 65);
    // A transposed chord keeps the root it had, however the notes would read.
    EXPECT_EQ (handEdits::withRoots ({ { 0, { 69, 72, 76 }, 0, 32 } }, { { 45, { 57, 60, 64 }, 0, 32 } }, 57, Mode::Minor)[0].root, 57);
}

TEST (HandEdits, WhatAnEditMayHold)
{
    EXPECT_TRUE (handEdits::notesFit ({}, 32));
    // The limits themselves are allowed: 31 + 1 = 32 just reaches the end.
    EXPECT_TRUE (handEdits::notesFit ({ { 0, 0, 1, 1 }, { 127, 31, 1, 127 }, { 60, 0, 32, 100 } }, 32));

    // Each bad note travels with a valid one, so a single bad note must refuse the whole list. {
    // 60, 30, 3, 100 } starts inside but would end at 33.
    for (const auto& bad : { NoteEvent { -1, 0, 4, 100 }, NoteEvent { 128, 0, 4, 100 }, NoteEvent { 60, 0, 4, 0 },
                             NoteEvent { 60, 0, 4, 128 }, NoteEvent { 60, -1, 4, 100 }, NoteEvent { 60, 32, 1, 100 },
                             NoteEvent { 60, 30, 3, 100 }, NoteEvent { 60, 0, 0, 100 } })
        EXPECT_FALSE (handEdits::notesFit ({ { 60, 0, 4, 100 }, bad }, 32))
            << bad.pitch << " " << bad.start << " " << bad.length << " " << bad.velocity;

    EXPECT_TRUE (handEdits::chordsFit (before, 32));
    EXPECT_FALSE (handEdits::chordsFit (before, 48));    // ends before the idea does
    // No notes are fine, but no chords are not: chords have to cover the idea from step 0 to its
    // end.
    EXPECT_FALSE (handEdits::chordsFit ({}, 32));
    auto gap = before;
    // The third chord now runs from 17 to 25: step 16 is uncovered, and it overlaps the fourth,
    // which starts at 24.
    gap[2].start += 1;
    EXPECT_FALSE (handEdits::chordsFit (gap, 32));
    auto late = before;
    late.erase (late.begin());
    EXPECT_FALSE (handEdits::chordsFit (late, 32));      // from step 8, not 0
    auto silent = before;
    silent[1].pitches.clear();
    EXPECT_FALSE (handEdits::chordsFit (silent, 32));
    auto high = before;
    high[3].pitches.push_back (128);
    EXPECT_FALSE (handEdits::chordsFit (high, 32));
}

TEST (HandEdits, NotesKeepTheirOrderWithinAStep)
{
    // Pitches fall within each step here, so a sort that also compared pitch would put 62 before
    // 64 and fail.
    const auto ordered = handEdits::inStartOrder ({ { 70, 8, 1, 90 }, { 64, 0, 1, 90 }, { 60, 8, 1, 90 }, { 62, 0, 1, 90 } });
    EXPECT_EQ (ordered, (std::vector<NoteEvent> { { 64, 0, 1, 90 }, { 62, 0, 1, 90 }, { 70, 8, 1, 90 }, { 60, 8, 1, 90 } }));
}

// A note moved onto one of its pitch becomes one with it; moved into one, the earlier of
// the two ends where the later starts. A drum hit dragged to another lane's hit alike.
TEST (HandEdits, AnEditLeavesNoTwoNotesOfOnePitchSoundingAtOnce)
{
    struct Case { const char* what; Part part; std::vector<NoteEvent> edited, kept; };
    const Case cases[] = {
        { "a melody note moved onto another of its pitch", Part::Melody,
          { { 60, 0, 4, 90 }, { 62, 4, 4, 90 }, { 60, 0, 2, 70 } },
          { { 60, 0, 4, 90 }, { 62, 4, 4, 90 } } },
        { "a bass note moved into a longer one", Part::Bass,
          { { 40, 4, 2, 80 }, { 40, 0, 8, 100 } },
          { { 40, 0, 4, 100 }, { 40, 4, 2, 80 } } },
        { "a kick dragged up from the lane below onto the snare's step", Part::Drums,
          { { drumMap::snare, 4, 1, 100 }, { drumMap::closedHat, 4, 1, 80 }, { drumMap::snare, 4, 1, 110 } },
          { { drumMap::snare, 4, 1, 100 }, { drumMap::closedHat, 4, 1, 80 } } },
    };

    for (const auto& c : cases)
    {
        IdeaSession session ({}, 7);
        ASSERT_TRUE (session.editNotes (c.part, c.edited)) << c.what;
        EXPECT_EQ (*noteListFor (session.getState(), c.part), c.kept) << c.what;
        EXPECT_EQ (*noteListFor (session.getHistory()[session.getHistory().index()].state, c.part), c.kept) << c.what;
    }
}

TEST (StateHistory, ReplacesTheNewestEntryOnlyWhenItIsCurrentAndCarriesTheLabel)
{
    MusicalState a, b, c;
    a.key = 40; b.key = 41; c.key = 42;

    StateHistory history;
    history.store (a, "Initial hook");
    EXPECT_FALSE (history.replaceNewest (b, "Edit Bass"));
    history.store (b, "Edit Bass");
    EXPECT_TRUE (history.replaceNewest (c, "Edit Bass"));
    EXPECT_EQ (history.size(), 2);
    EXPECT_EQ (history[1].state.key, 42);
    EXPECT_FALSE (history.replaceNewest (a, "Edit Melody"));

    // After a step back the newest entry is no longer current.
    history.previous();
    // The label matches, but index 0 is now current; overwriting index 1 would lose the state that
    // can still be stepped forward to.
    EXPECT_FALSE (history.replaceNewest (a, "Edit Bass"));
    EXPECT_EQ (history[1].state.key, 42);
}

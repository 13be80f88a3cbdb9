#pragma once

#include "generation/ArpGenerator.h"
#include "generation/BassGenerator.h"
#include "generation/ChordGenerator.h"
#include "generation/ChordLookup.h"
#include "generation/IdeaGenerator.h"
#include "generation/MelodyGenerator.h"
#include "generation/HarmonyProfile.h"
#include "generation/StyleProfile.h"
#include "model/MusicalState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Whole generated ideas, and what their parts promise note by note and as lists, whatever
// the draws. Shared by the tests of whole generated ideas and of regenerated selections.

namespace partInvariants
{
    // A whole idea, generated the way Generate All makes it.
    inline MusicalState generateIdea (const juce::String& style, Mode mode, int key, int bars, juce::int64 seed)
    {
        MusicalState state;
        setMode (state, mode);
        state.style = style;
        state.key = key;
        state.bars = bars;

        juce::Random random (seed);
        generateAllParts (state, random);
        return state;
    }

    inline MusicalState generateIdea (const juce::String& style, bool isMinor, int key, int bars, juce::int64 seed)
    {
        return generateIdea (style, plainMode (isMinor), key, bars, seed);
    }

    inline bool isChordToneInRange (int pitch, const ChordEvent& chord, int low, int high)
    {
        if (pitch < low || pitch > high)
            return false;
        for (const auto q : chord.pitches)
            if ((pitch - q) % 12 == 0)
                return true;
        return false;
    }

    inline bool chordHasToneInRange (const ChordEvent& chord, int low, int high)
    {
        for (const auto q : chord.pitches)
            for (int shifted = q - 24; shifted <= q + 24; shifted += 12)
                if (shifted >= low && shifted <= high)
                    return true;
        return false;
    }

    // Starts ascend strictly and no note sounds into the next one.
    inline void expectNoOverlaps (const std::vector<NoteEvent>& notes)
    {
        for (size_t n = 0; n + 1 < notes.size(); ++n)
        {
            EXPECT_LT (notes[n].start, notes[n + 1].start);
            EXPECT_LE (notes[n].start + notes[n].length, notes[n + 1].start) << "overlap at " << notes[n].start;
        }
    }

    inline void expectMelodyNote (const NoteEvent& note, int total)
    {
        EXPECT_GE (note.pitch, 24);
        EXPECT_LE (note.pitch, 108);
        EXPECT_GE (note.velocity, 55);
        EXPECT_LE (note.velocity, 118);
        EXPECT_GE (note.start, 0);
        EXPECT_LT (note.start, total);
        EXPECT_GE (note.length, 1);
    }

    // The melody ends on a chord tone (when its chord has one in the melody's register) and,
    // except in "Staccato", on a note held for 6 steps or up to the end of the span.
    inline void expectMelodyEnding (const MusicalState& state, const StyleProfile& style, const HarmonyProfile& harmony)
    {
        ASSERT_FALSE (state.melody.empty());
        const auto& last = state.melody.back();
        const auto total = state.totalSteps();

        if (style.melodyMode != "Staccato")
        {
            EXPECT_LE (last.start + last.length, total);
            EXPECT_GE (last.length, std::min (6, total - last.start));
        }

        const auto& chord = chordAt (state.chords, last.start);
        if (chordHasToneInRange (chord, harmony.melodyLow, harmony.melodyHigh))
        {
            EXPECT_TRUE (isChordToneInRange (last.pitch, chord, harmony.melodyLow, harmony.melodyHigh))
                << "last melody note " << last.pitch;
        }
    }

    // A sustained bass plays every note at 92 for at least 4 steps; a pattern bass lies within
    // 58..120 and 2 steps or more, which a sustained note also meets.
    inline void expectBassNote (const NoteEvent& note, const StyleProfile& style, int total, bool sustained)
    {
        EXPECT_GE (note.pitch, style.bassLow);
        EXPECT_LE (note.pitch, style.bassHigh);
        EXPECT_GE (note.start, 0);
        EXPECT_LE (note.start + note.length, total);

        if (sustained)
        {
            EXPECT_EQ (note.velocity, 92);
            EXPECT_GE (note.length, 4);
        }
        else
        {
            EXPECT_GE (note.velocity, 58);
            EXPECT_LE (note.velocity, 120);
            EXPECT_GE (note.length, 2);
        }
    }

    inline void expectWithinChordChange (const NoteEvent& note, const MusicalState& state)
    {
        const auto* next = nextChordAfter (state.chords, note.start);
        EXPECT_LE (note.start + note.length, next != nullptr ? next->start : state.totalSteps())
            << "crosses a chord change at " << note.start;
    }

    inline void expectArpNote (const NoteEvent& note, const MusicalState& state, const HarmonyProfile& harmony)
    {
        EXPECT_GE (note.pitch, harmony.melodyLow - 12);
        EXPECT_LE (note.pitch, harmony.melodyHigh);
        EXPECT_TRUE (note.velocity == 72 || note.velocity == 78 || note.velocity == 84 || note.velocity == 90)
            << note.velocity;
        EXPECT_GE (note.length, 1);

        // Every step length in use divides every chord length, so no note, doubled or
        // plain, passes the end of its chord.
        const auto& chord = chordAt (state.chords, note.start);
        EXPECT_LE (note.start + note.length, chord.start + chord.length) << "past its chord at " << note.start;
    }

    inline void expectStartsAscend (const std::vector<NoteEvent>& notes)
    {
        for (size_t n = 0; n + 1 < notes.size(); ++n)
            EXPECT_LT (notes[n].start, notes[n + 1].start);
    }
}

#include "generation/ChordAlternatives.h"
#include "generation/HarmonyProfile.h"
#include "generation/IdeaGenerator.h"
#include "generation/StyleCatalogue.h"
#include "model/Parts.h"
#include "model/PartLength.h"
#include "model/VoiceMovement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>

namespace
{
    // A bar each of chords given as root pitches and intervals, in one key and mode.
    MusicalState ideaOf (int key, Mode mode, std::initializer_list<std::pair<int, std::vector<int>>> chords)
    {
        // The chords are laid end to end, one bar long, so the bar count equals the number of
        // chords and the idea has no gaps.
        MusicalState state;
        state.key = key;
        setMode (state, mode);
        state.bars = (int) chords.size();
        int start = 0;
        for (const auto& [root, intervals] : chords)
        {
            ChordEvent chord;
            chord.root = root;
            for (const auto interval : intervals)
                chord.pitches.push_back (root + interval);
            chord.start = start;
            chord.length = MusicalState::stepsPerBar;
            start += chord.length;
            state.chords.push_back (chord);
        }
        return state;
    }

    // Roots are reduced to pitch classes, so the octave in which a candidate is offered does not
    // matter here.
    std::map<std::string, std::set<int>> rootsByFamily (const std::vector<ChordAlternative>& alternatives)
    {
        std::map<std::string, std::set<int>> roots;
        for (const auto& a : alternatives)
            roots[a.family.toStdString()].insert (a.root % 12);
        return roots;
    }

    const std::vector<int> minorSeventh { 0, 3, 7, 10 }, majorSeventh { 0, 4, 7, 11 }, dominant { 0, 4, 7, 10 };
}

TEST (ChordAlternatives, FamiliesHoldTheModesChordsTheParallelModesDominantsAndColours)
{
    struct Case
    {
        const char* what;
        MusicalState state;
        int chordIndex;
        // Root pitch classes, counted from C = 0 to B = 11.
        std::set<int> inKey, borrowed, dominants;
    };
    // The dominants lead to the chord after the chosen one, from a fifth or a semitone above its
    // root. After Am comes F, 5: 5 + 7 = 12 wraps to 0, and 5 + 1 = 6. The in-key sets leave out
    // the chosen chord's own root and the scale degree whose triad is diminished, which is B, 11,
    // in all three cases.
    const std::vector<Case> cases {
        // C major: C Am F G; Am's neighbours C and F. Borrowed from C minor: Cm, Eb, Fm, Gm, Ab, Bb.
        { "Am in C major", ideaOf (60, Mode::Major, { { 60, majorSeventh }, { 69, minorSeventh }, { 65, majorSeventh }, { 67, dominant } }),
          1, { 0, 2, 4, 5, 7 }, { 0, 3, 5, 7, 8, 10 }, { 0, 6 } },
        // A minor: Am F C G; the last chord's next is the first (Am): E7 and Bb7. Borrowed from A major.
        { "G in A minor", ideaOf (57, Mode::Minor, { { 57, minorSeventh }, { 65, majorSeventh }, { 60, majorSeventh }, { 67, dominant } }),
          3, { 9, 2, 4, 5, 0 }, { 9, 11, 1, 2, 4, 6 }, { 4, 10 } },
        // D Dorian borrows from D major; its own chords are C major's.
        { "Dm in D Dorian", ideaOf (62, Mode::Dorian, { { 62, minorSeventh }, { 67, dominant } }),
          0, { 4, 5, 7, 9, 0 }, { 2, 4, 6, 7, 9, 11 }, { 2, 8 } },
    };

    for (const auto& c : cases)
    {
        const auto alternatives = chordAlternatives (c.state, c.chordIndex);
        // Not const, because the lookups below use operator[]; a family that was not offered then
        // reads as an empty set and fails its comparison.
        auto roots = rootsByFamily (alternatives);
        EXPECT_EQ (roots["In key"], c.inKey) << c.what;
        EXPECT_EQ (roots["In key"].count (c.state.chords[(std::size_t) c.chordIndex].root % 12), 0u) << c.what;
        EXPECT_EQ (roots["Dominant"], c.dominants) << c.what;
        // A colour changes the notes above the root but keeps the root, so this family has exactly
        // one.
        EXPECT_EQ (roots["Colour"], (std::set<int> { c.state.chords[(std::size_t) c.chordIndex].root % 12 })) << c.what;
        // Borrowed chords that the scale also holds are offered in key, not twice.
        for (const auto root : roots["Borrowed"])
            EXPECT_TRUE (c.borrowed.count (root) != 0) << c.what << " " << root;
        // The loop above would also pass on an empty family, hence the minimum.
        EXPECT_GE (roots["Borrowed"].size(), 3u) << c.what;
        EXPECT_GE (alternatives.size(), 8u) << c.what;
    }
}

TEST (ChordAlternatives, EveryCandidateIsNamedVoicedNearItsNeighboursAndNewAcrossManyIdeas)
{
    for (int i = 0; i < 140; ++i)
    {
        MusicalState state;
        state.style = styleNames()[i % styleNames().size()];
        setMode (state, modeFromIndex (i % modeCount));
        // 5 and 24 share no factor, so the keys 48 to 71 all occur within 24 rounds.
        state.key = 48 + (i * 5) % 24;
        state.bars = 2 + i % 7;
        // Seeding with the round number makes a failing round repeatable from the i in the
        // message.
        juce::Random random (i);
        generateAllParts (state, random);

        const auto index = i % (int) state.chords.size();
        const auto& chord = state.chords[(std::size_t) index];
        const auto alternatives = chordAlternatives (state, index);

        std::set<std::string> families;
        // A chord counts as seen by its root class and its set of pitch classes. Another voicing
        // of the same chord is thus a duplicate, while Am7 and C6, which share the notes A C E G,
        // remain two chords.
        std::set<std::pair<int, std::set<int>>> seen;
        for (const auto& a : alternatives)
        {
            families.insert (a.family.toStdString());
            // Roots stay within the one octave that starts at the key, whatever octave the voicing
            // lies in.
            EXPECT_GE (a.root, state.key);
            EXPECT_LE (a.root, state.key + 11);
            ASSERT_FALSE (a.pitches.empty());
            EXPECT_TRUE (std::is_sorted (a.pitches.begin(), a.pitches.end()));
            EXPECT_GE (a.pitches.front(), 48);
            EXPECT_LE (a.pitches.back(), 96);
            EXPECT_TRUE (a.name.isNotEmpty());

            std::set<int> classes;
            for (const auto p : a.pitches)
                classes.insert (p % 12);
            EXPECT_TRUE (classes.count (a.root % 12) != 0) << a.name;
            EXPECT_TRUE (seen.insert ({ a.root % 12, classes }).second) << "twice: " << a.name;

            std::set<int> own;
            for (const auto p : chord.pitches)
                own.insert (p % 12);
            // Both parts must match to be the same chord: the old root with other notes is a valid
            // colour, and the old notes over another root are a new chord.
            EXPECT_FALSE (a.root % 12 == chord.root % 12 && classes == own) << "the chord itself: " << a.name;
        }

        EXPECT_GE (alternatives.size(), 8u) << i;
        EXPECT_GE (families.size(), 3u) << i;
    }

    // With no chord at the index the answer is an empty list.
    EXPECT_TRUE (chordAlternatives (MusicalState(), 0).empty());
}

// The "moves" figure counts every voice of both chords, whichever has more: at least what
// the candidate's voices travel to their nearest in the chord before, and what the chord
// before's voices travel to their nearest in the candidate, as voiceMovement counts it.
TEST (ChordAlternatives, MovesCountsEveryVoiceOfTheCandidateAndOfTheChordBefore)
{
    // F#m7, D with five voices, A: a four-voice A(add9) reaching up to B5 once counted only
    // how D's five voices reached it, and the leap to B5 not at all.
    const auto state = ideaOf (54, Mode::Minor, { { 54, { 12, 15, 19, 22 } }, { 62, { 4, 7, 11, 12, 14 } }, { 57, { 11, 12, 16, 19 } } });
    const auto& before = state.chords[1].pitches;

    const auto nearestTotal = [] (const std::vector<int>& voices, const std::vector<int>& others)
    {
        int total = 0;
        for (const auto voice : voices)
        {
            auto nearest = 128;
            for (const auto other : others)
                nearest = std::min (nearest, std::abs (voice - other));
            total += nearest;
        }
        return total;
    };

    const auto alternatives = chordAlternatives (state, 2);
    ASSERT_FALSE (alternatives.empty());
    for (const auto& a : alternatives)
    {
        EXPECT_GE (a.movement, nearestTotal (a.pitches, before)) << a.name;
        EXPECT_GE (a.movement, nearestTotal (before, a.pitches)) << a.name;
        EXPECT_EQ (a.movement, voiceMovement (before, a.pitches)) << a.name;
    }
}

TEST (ChordAlternatives, ASwapReplacesTheChordAndRegeneratesOnlyTheUnlockedPartsInsideItsSpan)
{
    MusicalState state;
    state.style = "Deep House";
    state.bars = 8;
    juce::Random random (7);
    generateAllParts (state, random);

    const auto index = 2;
    // A copy, since the swap overwrites this element and the old start and length are needed
    // afterwards.
    const auto span = state.chords[(std::size_t) index];
    setLocked (state, Part::Bass, true);

    const auto alternatives = chordAlternatives (state, index);
    ASSERT_FALSE (alternatives.empty());
    // Taken after the lock, so the copies made from it below have the bass locked too and the
    // repeated swap can match.
    const auto before = state;
    juce::Random swapRandom (11);
    ASSERT_TRUE (swapChord (state, swapRandom, index, alternatives.back()));

    EXPECT_EQ (state.chords[(std::size_t) index].pitches, alternatives.back().pitches);
    EXPECT_EQ (state.chords[(std::size_t) index].root, alternatives.back().root);
    EXPECT_EQ (state.chords[(std::size_t) index].start, span.start);
    EXPECT_EQ (state.chords[(std::size_t) index].length, span.length);
    for (std::size_t i = 0; i < state.chords.size(); ++i)
        if ((int) i != index)
        {
            EXPECT_EQ (state.chords[i], before.chords[i]);
        }

    // The whole list is compared, including notes inside the span, because the lock covers those
    // as well.
    EXPECT_EQ (state.bass, before.bass);
    for (const auto part : { Part::Melody, Part::Arp })
    {
        // Notes that start outside the span keep pitch, start and velocity (one from before is
        // cut where the span starts); what starts inside ends inside.
        const auto outside = [&span] (const std::vector<NoteEvent>& notes)
        {
            // Length is left out of the comparison, as a note held into the span may come back
            // shorter.
            std::vector<std::array<int, 3>> kept;
            for (const auto& note : notes)
                if (note.start < span.start || note.start >= span.start + span.length)
                    kept.push_back ({ note.pitch, note.start, note.velocity });
            return kept;
        };
        EXPECT_EQ (outside (*noteListFor (state, part)), outside (*noteListFor (before, part))) << partInfo (part).name;
        for (const auto& note : *noteListFor (state, part))
        {
            // With a span from 32 to 48, for example, a note starting at 44 may last 4 steps at
            // most.
            if (note.start >= span.start && note.start < span.start + span.length)
            {
                EXPECT_LE (note.start + note.length, span.start + span.length);
            }
        }
    }

    // Reproducible from the same random source; out of range changes nothing.
    auto again = before;
    // A new source with the same seed is needed, because swapRandom has already moved on during
    // the first swap.
    juce::Random sameRandom (11);
    ASSERT_TRUE (swapChord (again, sameRandom, index, alternatives.back()));
    EXPECT_EQ (again, state);

    auto untouched = before;
    // One index past the end and one below zero; both must be refused before anything in the state
    // is touched.
    EXPECT_FALSE (swapChord (untouched, swapRandom, 99, alternatives.back()));
    EXPECT_FALSE (swapChord (untouched, swapRandom, -1, alternatives.back()));
    EXPECT_EQ (untouched, before);
}

namespace
{
    // Notes of one part that start in from .. to - 1.
    int notesStartingIn (const std::vector<NoteEvent>& notes, int from, int to)
    {
        return (int) std::count_if (notes.begin(), notes.end(),
                                    [from, to] (const NoteEvent& n) { return n.start >= from && n.start < to; });
    }

    // Over many swaps (every style, all seven modes, 2 to 8 bars, every chord position, one
    // alternative of each family), per part, the notes that start inside the swapped chord's
    // span: after the swap, before it, and the part's notes per bar outside the span.
    struct SwapDensity
    {
        struct Tally
        {
            double after = 0, before = 0;        // notes starting inside the spans
            double outside = 0;                  // notes starting outside them
            double insideSteps = 0, outsideSteps = 0;
        };

        std::map<Part, Tally> parts;
        int swaps = 0;

        // Notes per step inside the spans (after the swap, or before it) against outside them.
        double insideAgainstOutside (Part part, bool afterTheSwap = true) const
        {
            const auto& t = parts.at (part);
            return ((afterTheSwap ? t.after : t.before) / t.insideSteps) / (t.outside / t.outsideSteps);
        }

        double afterAgainstBefore (Part part) const
        {
            const auto& t = parts.at (part);
            return t.after / t.before;
        }
    };

    SwapDensity measureSwapDensity()
    {
        SwapDensity result;
        const auto& styles = styleNames();

        for (int i = 0; i < 320; ++i)
        {
            MusicalState state;
            state.style = styles[(std::size_t) i % styles.size()];
            setMode (state, modeFromIndex ((i / 4) % modeCount));
            state.key = 48 + (i * 7) % 12;
            state.bars = 2 + (i / 3) % 7;
            juce::Random random (1000 + i);
            generateAllParts (state, random);

            const auto index = (i / 2) % (int) state.chords.size();
            const auto alternatives = chordAlternatives (state, index);
            static const std::array<const char*, 4> families { "In key", "Borrowed", "Dominant", "Colour" };
            const auto family = families[(std::size_t) i % families.size()];
            std::vector<ChordAlternative> ofFamily;
            for (const auto& a : alternatives)
                if (a.family == family)
                    ofFamily.push_back (a);
            if (ofFamily.empty())
                continue;

            const auto before = state;
            juce::Random swapRandom (i);
            if (! swapChord (state, swapRandom, index, ofFamily[(std::size_t) i % ofFamily.size()]))
                continue;

            ++result.swaps;
            const auto& chord = state.chords[(std::size_t) index];
            const auto from = chord.start, to = chord.start + chord.length, total = state.totalSteps();
            for (const auto part : { Part::Melody, Part::Bass, Part::Arp })
            {
                auto& t = result.parts[part];
                const auto& notes = *noteListFor (state, part);
                t.after += notesStartingIn (notes, from, to);
                t.before += notesStartingIn (*noteListFor (before, part), from, to);
                t.outside += (double) notes.size() - notesStartingIn (notes, from, to);
                t.insideSteps += to - from;
                t.outsideSteps += total - (to - from);
            }
        }

        return result;
    }
}

TEST (ChordAlternatives, ASwappedSpanKeepsThePartsDensity)
{
    const auto density = measureSwapDensity();
    ASSERT_GE (density.swaps, 250);

    for (const auto part : { Part::Melody, Part::Bass, Part::Arp })
    {
        const auto& t = density.parts.at (part);
        std::cout << partInfo (part).name << ": " << density.swaps << " swaps, inside the spans "
                  << t.before << " notes before, " << t.after << " after (" << density.afterAgainstBefore (part)
                  << "); per step inside against outside " << density.insideAgainstOutside (part)
                  << " (before the swap " << density.insideAgainstOutside (part, false) << ")\n";

        EXPECT_NEAR (density.afterAgainstBefore (part), 1.0, 0.1) << partInfo (part).name;
        EXPECT_NEAR (density.insideAgainstOutside (part), 1.0, 0.1) << partInfo (part).name;
    }
}

TEST (ChordAlternatives, ASpanANoteOnlySoundsIntoIsWrittenAnewAndASilentOneStaysSilent)
{
    // The bass holds its root from the first chord through the second; the melody rests and
    // the arpeggio plays only over the first chord.
    auto state = ideaOf (57, Mode::Minor, { { 57, minorSeventh }, { 57, minorSeventh } });
    state.style = "Deep House";
    state.bass = { { 45, 0, 32, 92 } };
    state.arp = { { 69, 0, 2, 72 }, { 72, 4, 2, 78 } };

    const auto alternatives = chordAlternatives (state, 1);
    ASSERT_FALSE (alternatives.empty());
    const auto before = state;
    juce::Random random (5);
    ASSERT_TRUE (swapChord (state, random, 1, alternatives.front()));

    // The held note ends where the swapped chord starts, and the bass goes on over the new chord.
    ASSERT_GE (state.bass.size(), 2u);
    EXPECT_EQ (state.bass.front(), (NoteEvent { 45, 0, 16, 92 }));
    for (std::size_t n = 1; n < state.bass.size(); ++n)
    {
        EXPECT_GE (state.bass[n].start, 16);
        EXPECT_LE (state.bass[n].start + state.bass[n].length, 32);
    }

    EXPECT_TRUE (state.melody.empty());
    EXPECT_EQ (state.arp, before.arp);
}

/*
 * Runs regenerateSelection on generated ideas and compares the state before with the state after.
 * checkNotePress serves the melody, bass and arp: it splits the result into kept and new notes by
 * the returned indexes, works out again which time was selected, and applies the partInvariants
 * expectations. checkChordPress serves the chords, which are replaced one for one, by voicing each
 * again and comparing. The sweeps over styles and seeds feed both from selectionsFor. Later tests
 * fix single cases, among them replaceSelectedNotes without any draws, and the last one measures
 * how dense the new notes are.
 */
#include "generation/ChordGenerator.h"
#include "generation/IdeaGenerator.h"
#include "generation/SelectionRegenerator.h"
#include "generation/StyleCatalogue.h"
#include "PartInvariants.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>

// Regenerating a selection: the kept notes stay put, the new ones fill the selected time and
// follow the part's rules, the chords change degree in place, and a seed reproduces it all.

namespace
{
    using namespace partInvariants;

    // The pointer from noteListFor is dereferenced unchecked, so the callers here pass Melody,
    // Bass or Arp, and never Chords. The result refers into the state and follows later changes to
    // it.
    const std::vector<NoteEvent>& notesOf (const MusicalState& state, Part part)
    {
        return *noteListFor (state, part);
    }

    const char* nameOf (Part part)
    {
        switch (part)
        {
            case Part::Chords: return "chords";
            case Part::Melody: return "melody";
            case Part::Bass:   return "bass";
            case Part::Arp:    return "arp";
        }
        // Reached by a value that has no case above.
        return "other";
    }

    std::vector<int> allIndexes (size_t count)
    {
        std::vector<int> indexes;
        for (size_t i = 0; i < count; ++i)
            indexes.push_back ((int) i);
        return indexes;
    }

    // Selections of several shapes over a list of count items.
    std::vector<std::vector<int>> selectionsFor (size_t count)
    {
        // For 7 items the shapes are {0}, {6}, all seven, {2, 3, 4} and {1, 4}. For an empty list
        // the first two become {0} and {-1}, both out of range, so that case is tried as well.
        const auto n = (int) count;
        std::vector<std::vector<int>> shapes { { 0 }, { n - 1 }, allIndexes (count) };

        if (n >= 5)
            shapes.push_back ({ n / 2 - 1, n / 2, n / 2 + 1 });

        // Starting at 1 and skipping two leaves kept items on both sides of each selected one,
        // except perhaps at the end. With fewer than two items this is an empty selection.
        std::vector<int> everyThird;
        for (int i = 1; i < n; i += 3)
            everyThird.push_back (i);
        shapes.push_back (everyThird);

        return shapes;
    }

    bool sameOtherParts (const MusicalState& a, const MusicalState& b, Part part)
    {
        // Each `part ==` test lets the regenerated part differ, while the other three must be
        // equal. Passing the wrong part would therefore excuse the wrong change.
        return a.key == b.key && a.isMinor == b.isMinor && a.bars == b.bars && a.style == b.style
            && (part == Part::Chords || a.chords == b.chords)
            && (part == Part::Melody || a.melody == b.melody)
            && (part == Part::Bass || a.bass == b.bass)
            && (part == Part::Arp || a.arp == b.arp);
    }

    // Checks one press on a note part, from the state before it to the state after it.
    void checkNotePress (const MusicalState& before, const MusicalState& after, Part part,
                         const std::vector<int>& selected, const RegeneratedSelection& result)
    {
        const auto& old = notesOf (before, part);
        const auto& now = notesOf (after, part);
        // The valid indexes come out ascending and without repeats, which the binary searches
        // below depend on.
        const auto chosen = selection::validSelection (selected, old.size());
        const auto total = after.totalSteps();
        const auto style = lookUpStyleProfile (after.style);
        const auto harmony = lookUpHarmonyProfile (after.style);

        EXPECT_TRUE (sameOtherParts (before, after, part));

        // A count of 0 means that nothing was replaced. The state must then be equal as a whole,
        // and the selection is handed back cleaned up but still on the same notes.
        if (result.count == 0)
        {
            EXPECT_EQ (before, after);
            EXPECT_EQ (result.indexes, chosen);
            return;
        }

        // count is the number of selected notes that were replaced, not the number of new ones,
        // which may be larger or smaller; the new ones are given by indexes.
        EXPECT_EQ (result.count, (int) chosen.size());
        // The checks on back() and on the flags below need a non-empty list whose last index is in
        // range. A failed ASSERT leaves only this helper, so the calling test looks at HasFailure
        // afterwards.
        ASSERT_FALSE (result.indexes.empty());
        EXPECT_TRUE (std::is_sorted (result.indexes.begin(), result.indexes.end()));
        ASSERT_LT (result.indexes.back(), (int) now.size());

        std::vector<bool> isNew (now.size(), false);
        for (const auto index : result.indexes)
            isNew[(size_t) index] = true;

        // Kept notes: the unselected ones, in their order, with pitch, start and velocity; a
        // shorter one ends exactly where a new note starts.
        std::vector<NoteEvent> kept, added;
        // The returned indexes alone decide what counts as new; a kept note listed there by
        // mistake would show up as a difference in size below.
        for (size_t n = 0; n < now.size(); ++n)
            (isNew[n] ? added : kept).push_back (now[n]);

        std::vector<NoteEvent> unselected;
        for (size_t n = 0; n < old.size(); ++n)
            if (! std::binary_search (chosen.begin(), chosen.end(), (int) n))
                unselected.push_back (old[n]);

        ASSERT_EQ (kept.size(), unselected.size());
        for (size_t k = 0; k < kept.size(); ++k)
        {
            EXPECT_EQ (kept[k].pitch, unselected[k].pitch);
            EXPECT_EQ (kept[k].start, unselected[k].start);
            EXPECT_EQ (kept[k].velocity, unselected[k].velocity);
            EXPECT_LE (kept[k].length, unselected[k].length);

            // A kept note of 0..32 with a new note at 16 may become 0..16. A cut at any other step
            // would shorten it for no reason, so a new note must start exactly there.
            if (kept[k].length != unselected[k].length)
            {
                const auto cutAt = kept[k].start + kept[k].length;
                EXPECT_TRUE (std::any_of (added.begin(), added.end(), [cutAt] (const NoteEvent& n) { return n.start == cutAt; }))
                    << "kept note at " << kept[k].start << " cut with no new note at " << cutAt;
            }
        }

        // New notes start inside the selected time and end inside it; only the melody's
        // closing note may be held on for its 6 steps.
        for (size_t n = 0; n < now.size(); ++n)
        {
            if (! isNew[n])
                continue;

            const auto& note = now[n];

            // A selected note covers its span, and the rest up to the next note when that one
            // is selected too (the part's notes are in order of their starts).
            const auto endOf = [&old, &chosen] (int index)
            {
                // A note of length 0 still covers one step. For selected notes at 0 and 4, both
                // one step long, the first covers 0..4 because its neighbour is selected too, and
                // the second 4..5, without the rest that follows it. An index found in chosen is
                // valid, so old can be read at index + 1.
                const auto& gone = old[(size_t) index];
                auto end = gone.start + std::max (1, gone.length);
                if (std::binary_search (chosen.begin(), chosen.end(), index + 1))
                    end = std::max (end, old[(size_t) index + 1].start);
                return end;
            };

            // -1 stands for a start that no selected note covers. If several cover it, the one
            // that reaches furthest counts.
            std::int32_t stretchEnd = -1;
            for (const auto index : chosen)
            {
                const auto& gone = old[(size_t) index];
                if (gone.start <= note.start && note.start < endOf (index))
                    stretchEnd = std::max (stretchEnd, endOf (index));
            }
            // Touching selected notes form one stretch: follow it to its end.
            for (bool grew = true; grew && stretchEnd >= 0;)
            {
                // One pass may miss a note that only touches after a later one has extended the
                // end, so passes repeat until nothing grows. A new note at 2 under selected spans
                // 0..4 and 4..8 begins with the end 4, and the second span, starting at 4, moves
                // it to 8. The end only rises and is bounded by the selected notes, so the loop
                // stops.
                grew = false;
                for (const auto index : chosen)
                {
                    const auto& gone = old[(size_t) index];
                    const auto goneEnd = endOf (index);
                    if (gone.start <= stretchEnd && goneEnd > stretchEnd)
                    {
                        stretchEnd = goneEnd;
                        grew = true;
                    }
                }
            }

            ASSERT_GE (stretchEnd, 0) << "new note at " << note.start << " outside the selected time";
            if (note.start + note.length > stretchEnd)
            {
                // The exception holds for the last note of the whole melody and only at the exact
                // held length. With 64 steps in total, a note starting at 60 may be 4 long, and
                // one at 50 may be 6.
                EXPECT_TRUE (part == Part::Melody && n + 1 == now.size()
                             && note.length == std::min (6, total - note.start))
                    << "new note at " << note.start << " runs past the selected time";
            }
        }

        // The part's own rules.
        switch (part)
        {
            case Part::Melody:
                for (const auto& note : now)
                    expectMelodyNote (note, total);
                expectNoOverlaps (now);
                // A kept last note was not placed by this press, so the rule for the ending is
                // applied only when the last note is new.
                if (isNew.back())
                    expectMelodyEnding (after, style, harmony);
                break;

            case Part::Bass:
                // Kept notes may be sustained and new ones patterned, so the whole list is held to
                // the wider limits that both kinds meet.
                for (const auto& note : now)
                    expectBassNote (note, style, total, false);
                expectStartsAscend (now);
                // A sustained bass may keep its own overlaps; a new note overlaps nothing.
                for (size_t n = 0; n < now.size(); ++n)
                    for (size_t m = 0; m < now.size(); ++m)
                        if (isNew[n] && m != n)
                        {
                            // The starts ascend, so the lower index is the earlier note whichever
                            // of the two is new. Pairs of two kept notes are passed over.
                            const auto& first = now[std::min (n, m)];
                            const auto& second = now[std::max (n, m)];
                            EXPECT_LE (first.start + first.length, second.start) << "overlap at " << first.start;
                        }
                break;

            case Part::Arp:
                for (const auto& note : now)
                    expectArpNote (note, after, harmony);
                // Overlaps are allowed here: an arpeggio note may sound on under the next, but no
                // two may start together.
                expectStartsAscend (now);
                break;

            // Chords are not a note list and go through checkChordPress instead.
            case Part::Chords:
                break;
        }
    }

    void checkChordPress (const MusicalState& before, const MusicalState& after,
                          const std::vector<int>& selected, const RegeneratedSelection& result)
    {
        const auto chosen = selection::validSelection (selected, before.chords.size());
        const auto harmony = lookUpHarmonyProfile (after.style);

        EXPECT_TRUE (sameOtherParts (before, after, Part::Chords));
        // Chords are replaced in place, one for one, so the indexes that come back are the
        // selected ones and no chord moves to another index.
        EXPECT_EQ (result.indexes, chosen);
        EXPECT_EQ (result.count, (int) chosen.size());
        // The loop reads both lists at the same index, so it must not run if their sizes differ.
        ASSERT_EQ (after.chords.size(), before.chords.size());

        for (size_t i = 0; i < after.chords.size(); ++i)
        {
            const auto& was = before.chords[i];
            const auto& chord = after.chords[i];

            if (! std::binary_search (chosen.begin(), chosen.end(), (int) i))
            {
                EXPECT_EQ (chord, was) << "chord " << i;
                continue;
            }

            EXPECT_EQ (chord.start, was.start);
            EXPECT_EQ (chord.length, was.length);

            // degreeOf gives -1 for a root outside the key, so a degree of 0 or more shows that
            // the new root belongs to it.
            const auto degree = selection::degreeOf (chord.root, after.key, after.isMinor);
            ASSERT_GE (degree, 0) << "root " << chord.root;
            // An old root outside the key gives -1 here, which differs from any degree, so such a
            // chord puts no limit on the new one.
            EXPECT_NE (degree, selection::degreeOf (was.root, before.key, before.isMinor)) << "chord " << i;

            // Voiced against the chord before it as that one stands now, plus at most the ninth.
            const auto& previous = i > 0 ? after.chords[i - 1].pitches : std::vector<std::int32_t> {};
            // The voicing is worked out again from key, degree and style without any draws. When
            // two neighbours are both selected, the second is compared against the new voicing of
            // the first, so chords have to be replaced from left to right.
            const auto voicing = chords::chooseVoicing (chords::chordTones (after.key, after.isMinor, degree,
                                                                            harmony.extensionLevel),
                                                        previous);
            // The stored pitches are sorted and hold no pitch twice, so the expected voicing is
            // brought to the same form before comparing.
            std::vector<std::int32_t> expected (voicing.begin(), voicing.end());
            std::sort (expected.begin(), expected.end());
            expected.erase (std::unique (expected.begin(), expected.end()), expected.end());

            auto withoutNinth = chord.pitches;
            const auto ninth = chords::ninthAbove (after.key, after.isMinor, degree, voicing.back());
            // The ninth is optional, so it is taken off only when the chord has exactly one pitch
            // more than expected and that pitch, the highest, is the ninth. For 66 69 73 74 76
            // this removes 76; an extra pitch of another kind stays and fails the comparison.
            if (withoutNinth.size() == expected.size() + 1 && withoutNinth.back() == ninth)
                withoutNinth.pop_back();

            EXPECT_EQ (withoutNinth, expected) << "chord " << i;
            EXPECT_TRUE (std::is_sorted (chord.pitches.begin(), chord.pitches.end()));
            EXPECT_GE (chord.pitches.front(), 48);
            EXPECT_LE (chord.pitches.back(), 100);
        }
    }

    // A seed whose first draws are not all near zero, as those of small seeds are.
    juce::int64 spread (juce::int64 seed)
    {
        // Small seeds are moved far apart and stay distinct: 1 becomes 1000980 and 2 becomes
        // 2000983.
        return seed * 1000003 + 977;
    }

    std::vector<juce::String> someStyles()
    {
        const auto names = styleNames();
        std::vector<juce::String> styles (names.begin(), names.end());
        // A name outside the catalogue takes the same path through the profile lookups, so
        // whatever they return for it must keep the rules too.
        styles.push_back ("Not a style");
        return styles;
    }
}

// Runs each note part through every style, four seeds and the shapes of selectionsFor, with two
// presses in a row for each selection.
TEST (RegenerateSelection, NotePartsKeepTheRestAndFollowTheirRulesOverStylesAndSeeds)
{
    for (const auto part : { Part::Melody, Part::Bass, Part::Arp })
    {
        for (const auto& style : someStyles())
        {
            for (juce::int64 seed = 1; seed <= 4; ++seed)
            {
                const bool isMinor = seed % 2 == 1;
                // The seeds 1 to 4 give 4, 8, 12 and 3 bars, so one of the lengths is odd.
                const int bars = seed == 4 ? 3 : (int) seed * 4;
                const auto idea = generateIdea (style, isMinor, 48 + (int) seed * 2, bars, seed * 101);

                for (const auto& selected : selectionsFor (notesOf (idea, part).size()))
                {
                    SCOPED_TRACE (juce::String (nameOf (part)) + ", " + style + ", seed " + juce::String (seed)
                                  + ", " + juce::String ((int) selected.size()) + " selected from "
                                  + juce::String (selected.empty() ? -1 : selected.front()));

                    // The number of selected notes goes into the seed, so selections of different
                    // sizes in one idea do not share their draws: seed 1 with 3 notes uses spread
                    // (10).
                    juce::Random random (spread (seed * 7 + (juce::int64) selected.size()));
                    auto state = idea;
                    const auto first = regenerateSelection (state, random, part, selected);
                    checkNotePress (idea, state, part, selected, first);

                    // The new notes are the selection for the next press.
                    const auto again = state;
                    // The same random source goes on, and the indexes from the first press are
                    // passed back unchanged, which works only if they point into the list as it is
                    // now.
                    const auto second = regenerateSelection (state, random, part, first.indexes);
                    checkNotePress (again, state, part, first.indexes, second);

                    // Stops at the first failing case; otherwise one fault would be reported for
                    // each of the many combinations.
                    if (::testing::Test::HasFailure())
                        return;
                }
            }
        }
    }
}

TEST (RegenerateSelection, ChordsChangeDegreeInPlaceOverStylesAndSeeds)
{
    for (const auto& style : someStyles())
    {
        for (juce::int64 seed = 1; seed <= 4; ++seed)
        {
            // The seeds give keys 51 to 54 and lengths of 10, 12, 14 and 16 bars, with even seeds
            // in minor.
            const auto idea = generateIdea (style, seed % 2 == 0, 50 + (int) seed, 8 + (int) seed * 2, seed * 13);

            for (const auto& selected : selectionsFor (idea.chords.size()))
            {
                SCOPED_TRACE (style + ", seed " + juce::String (seed) + ", "
                              + juce::String ((int) selected.size()) + " chords");

                juce::Random random (spread (seed));
                auto state = idea;
                const auto result = regenerateSelection (state, random, Part::Chords, selected);
                checkChordPress (idea, state, selected, result);

                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
}

TEST (RegenerateSelection, AChordIsVoicedAgainstTheChordBeforeItWithItsNinth)
{
    // Key 54 minor, "Liquid DnB": after a tonic voiced 66 69 73 76 80, a chord on degree 5
    // is voiced 66 69 73 74 and takes the ninth 76 when its draw grants it.
    MusicalState idea;
    // Key, mode and style are left at the defaults of MusicalState. The pitches expected below
    // hold only while these are 54, minor and "Liquid DnB".
    idea.bars = 2;
    idea.chords = { { 54, { 66, 69, 73, 76, 80 }, 0, 16 }, { 54, { 66, 69, 73, 76, 80 }, 16, 16 } };

    bool sawDegreeFive = false;
    // The degree is drawn, so seeds are tried until one gives degree 5. The checks inside the loop
    // apply to each seed on the way there.
    for (juce::int64 seed = 1; seed <= 200 && ! sawDegreeFive; ++seed)
    {
        juce::Random random (spread (seed));
        auto state = idea;
        regenerateSelection (state, random, Part::Chords, { 1 });

        EXPECT_EQ (state.chords[0], idea.chords[0]);
        EXPECT_EQ (state.chords[1].start, 16);
        EXPECT_EQ (state.chords[1].length, 16);
        // The chord was on the tonic, and a regenerated chord has to leave its degree.
        EXPECT_NE (state.chords[1].root, 54);

        // Degrees count from 0, so degree 5 is the sixth note of the minor scale, 8 semitones
        // above the key: 54 + 8 = 62.
        if (state.chords[1].root == 62)
        {
            sawDegreeFive = true;
            const std::vector<std::int32_t> plain { 66, 69, 73, 74 }, withNinth { 66, 69, 73, 74, 76 };
            EXPECT_TRUE (state.chords[1].pitches == plain || state.chords[1].pitches == withNinth);
        }
    }

    // Without this the test would pass with the voicing never compared, if no seed reached degree
    // 5.
    EXPECT_TRUE (sawDegreeFive);
}

TEST (RegenerateSelection, AChordOutsideTheCurrentKeyMayTakeAnyDegree)
{
    // The key was raised an octave after the chords were made: every root now lies below it.
    auto state = generateIdea ("Deep House", true, 54, 4, 5);
    state.key = 66;
    // Makes sure that the raised key really puts the old root outside, as otherwise the rest would
    // test the ordinary case.
    ASSERT_EQ (selection::degreeOf (state.chords[0].root, state.key, state.isMinor), -1);

    juce::Random random (3);
    const auto before = state;
    const auto result = regenerateSelection (state, random, Part::Chords, { 0 });

    EXPECT_EQ (result.count, 1);
    // The new root is judged by the raised key, the one the state holds now, not by the key the
    // chords were made in.
    EXPECT_GE (selection::degreeOf (state.chords[0].root, state.key, state.isMinor), 0);
    EXPECT_EQ (state.chords[0].start, before.chords[0].start);
    EXPECT_EQ (state.chords[0].length, before.chords[0].length);
}

TEST (RegenerateSelection, TheSameSeedGivesTheSameResult)
{
    const auto idea = generateIdea ("Liquid DnB", true, 54, 8, 77);

    for (const auto part : { Part::Chords, Part::Melody, Part::Bass, Part::Arp })
    {
        const std::vector<int> selected { 1, 2, 3 };
        auto first = idea, second = idea;
        juce::Random a (9), b (9);

        const auto resultA = regenerateSelection (first, a, part, selected);
        const auto resultB = regenerateSelection (second, b, part, selected);

        EXPECT_EQ (first, second) << nameOf (part);
        EXPECT_EQ (resultA.indexes, resultB.indexes) << nameOf (part);
        // Equal next values show that both runs also took the same draws from their source, so
        // whatever is generated after the press stays reproducible.
        EXPECT_EQ (a.nextInt64(), b.nextInt64()) << nameOf (part);
        // Guards against a press that does nothing, which would meet the comparisons above just as
        // well.
        EXPECT_NE (first, idea) << nameOf (part);
    }
}

TEST (RegenerateSelection, RepeatedAndOutOfRangeIndexesAreIgnored)
{
    const auto idea = generateIdea ("House", false, 48, 8, 21);

    for (const auto part : { Part::Chords, Part::Melody, Part::Bass, Part::Arp })
    {
        auto messy = idea, clean = idea;
        juce::Random a (4), b (4);

        // Holds a repeat, a negative index, one past the end and the wrong order at once. What
        // remains is {1, 2}, and the result must equal that of the clean selection, draws
        // included, since both sources start from the same seed.
        const auto fromMessy = regenerateSelection (messy, a, part, { 2, 2, -5, 100000, 1 });
        const auto fromClean = regenerateSelection (clean, b, part, { 1, 2 });

        EXPECT_EQ (messy, clean) << nameOf (part);
        EXPECT_EQ (fromMessy.indexes, fromClean.indexes) << nameOf (part);
        EXPECT_EQ (fromMessy.count, 2) << nameOf (part);
    }
}

TEST (RegenerateSelection, NothingToRegenerateChangesNothingAndDrawsNothing)
{
    const auto idea = generateIdea ("Trance", true, 57, 4, 8);
    auto withoutChords = idea;
    withoutChords.chords.clear();

    // One press that must do nothing; `indexes` is the selection expected back, cleaned of invalid
    // entries and sorted.
    struct Case
    {
        const char* name;
        MusicalState state;
        Part part;
        std::vector<int> selected;
        std::vector<int> indexes;
    };

    // The size of a list is the first index past its end, so these selections sit right on the
    // limit. In the last case both indexes are valid, yet the count must still be 0.
    const Case cases[] {
        { "empty chords selection", idea, Part::Chords, {}, {} },
        { "empty melody selection", idea, Part::Melody, {}, {} },
        { "out-of-range bass", idea, Part::Bass, { -1, 100000 }, {} },
        { "out-of-range arp", idea, Part::Arp, { (int) idea.arp.size() }, {} },
        { "out-of-range chords", idea, Part::Chords, { (int) idea.chords.size() }, {} },
        // No chords to follow: the selection stays as it is, on the same notes.
        { "melody without chords", withoutChords, Part::Melody, { 1, 0 }, { 0, 1 } },
    };

    for (const auto& c : cases)
    {
        auto state = c.state;
        juce::Random random (12), untouched (12);

        const auto result = regenerateSelection (state, random, c.part, c.selected);

        EXPECT_EQ (state, c.state) << c.name;
        EXPECT_EQ (result.count, 0) << c.name;
        EXPECT_EQ (result.indexes, c.indexes) << c.name;
        // The untouched source starts from the same seed, so its next value matches only if the
        // press drew nothing.
        EXPECT_EQ (random.nextInt64(), untouched.nextInt64()) << c.name;
    }
}

TEST (RegenerateSelection, ASelectionNoRunCanFillStaysAsItIs)
{
    // The length was shortened after the melody was made: no run places a note where the
    // selected note lies, beyond the span, so it is kept rather than lost.
    auto state = generateIdea ("Lo-Fi", true, 54, 8, 31);
    state.bars = 2;
    const auto last = (int) state.melody.size() - 1;
    // Two bars are 32 steps, so the last note has to start at or after 32 to lie outside the
    // shortened span.
    ASSERT_GE (state.melody[(size_t) last].start, 32);

    const auto before = state;
    juce::Random random (6);
    const auto result = regenerateSelection (state, random, Part::Melody, { last });

    EXPECT_EQ (state, before);
    EXPECT_EQ (result.count, 0);
    // The index is handed back although nothing was replaced, so the note stays selected.
    EXPECT_EQ (result.indexes, std::vector<int> { last });
}

TEST (ReplaceSelectedNotes, FitsNewNotesBetweenTheKeptOnes)
{
    // The rules differ by part: a bass note needs at least 2 steps after a cut where the melody
    // accepts 1, and arpeggio notes may overlap where the others are cut.
    const auto melodyRules = selection::rulesFor (Part::Melody);
    const auto bassRules = selection::rulesFor (Part::Bass);
    const auto arpRules = selection::rulesFor (Part::Arp);

    // `scratch` is a freshly made part from which the replacements are picked, `chosen` points
    // into `notes`, and `newIndexes` points into `expected`.
    struct Case
    {
        const char* name;
        selection::PartRules rules;
        std::vector<NoteEvent> notes;
        std::vector<int> chosen;
        std::vector<NoteEvent> scratch;
        std::vector<NoteEvent> expected;
        std::vector<int> newIndexes;
    };

    // Notes read pitch, start, length, velocity. In the first case the selected time is 4..8: the
    // new note at 2 starts too early, the one at 5 is cut from 10 steps to 3, and the one at 8 is
    // already outside. In the case of the dropped bass note, a new note at 16 would cut the kept
    // one at 15 down to a single step, so it goes, while the one at 20 starts after the kept note
    // has ended at 19 and stays.
    const Case cases[] {
        { "only notes starting inside the selected time, cut at its end", melodyRules,
          { { 60, 0, 4, 100 }, { 62, 4, 4, 90 }, { 64, 8, 4, 80 } }, { 1 },
          { { 70, 2, 4, 99 }, { 71, 5, 10, 98 }, { 72, 8, 2, 97 } },
          { { 60, 0, 4, 100 }, { 71, 5, 3, 98 }, { 64, 8, 4, 80 } }, { 1 } },

        { "touching selected notes form one stretch", melodyRules,
          { { 60, 0, 4, 100 }, { 62, 4, 4, 90 }, { 64, 8, 4, 80 } }, { 0, 1 },
          { { 70, 2, 10, 99 } },
          { { 70, 2, 6, 99 }, { 64, 8, 4, 80 } }, { 0 } },

        { "a held kept note is cut where new notes start", bassRules,
          { { 40, 0, 32, 92 }, { 42, 16, 16, 92 } }, { 1 },
          { { 45, 16, 8, 98 }, { 47, 24, 8, 88 } },
          { { 40, 0, 16, 92 }, { 45, 16, 8, 98 }, { 47, 24, 8, 88 } }, { 1, 2 } },

        { "a bass note is dropped rather than leave a kept note of one step", bassRules,
          { { 40, 15, 4, 98 }, { 42, 16, 8, 88 } }, { 1 },
          { { 45, 16, 8, 98 }, { 47, 20, 4, 88 } },
          { { 40, 15, 4, 98 }, { 47, 20, 4, 88 } }, { 1 } },

        { "a melody note may leave a kept note of one step", melodyRules,
          { { 60, 15, 4, 98 }, { 62, 16, 8, 88 } }, { 1 },
          { { 65, 16, 8, 98 } },
          { { 60, 15, 1, 98 }, { 65, 16, 8, 98 } }, { 1 } },

        { "a new note stops at the next kept note's start and new notes do not overlap", melodyRules,
          { { 60, 0, 8, 100 }, { 62, 4, 2, 90 } }, { 0 },
          { { 70, 0, 8, 99 }, { 71, 2, 8, 98 }, { 72, 3, 1, 97 } },
          { { 70, 0, 2, 99 }, { 71, 2, 1, 98 }, { 72, 3, 1, 97 }, { 62, 4, 2, 90 } }, { 0, 1, 2 } },

        { "too short for the bass after its cut", bassRules,
          { { 40, 0, 8, 100 }, { 42, 4, 4, 90 } }, { 0 },
          { { 45, 3, 8, 99 } },
          { { 42, 4, 4, 90 } }, {} },

        { "an arpeggio note may sound on under a kept note, but never starts with one", arpRules,
          { { 60, 0, 4, 72 }, { 64, 2, 2, 78 } }, { 0 },
          { { 61, 0, 4, 72 }, { 65, 2, 2, 78 } },
          { { 61, 0, 4, 72 }, { 64, 2, 2, 78 } }, { 0 } },

        { "the rest between two selected notes is selected with them, not the rest after them", arpRules,
          { { 60, 0, 1, 72 }, { 64, 4, 1, 78 }, { 67, 12, 1, 84 } }, { 0, 1 },
          { { 61, 0, 1, 72 }, { 62, 2, 1, 72 }, { 65, 4, 1, 78 }, { 66, 6, 1, 78 } },
          { { 61, 0, 1, 72 }, { 62, 2, 1, 72 }, { 65, 4, 1, 78 }, { 67, 12, 1, 84 } }, { 0, 1, 2 } },

        { "a selected note of no length still covers its step", arpRules,
          { { 60, 0, 0, 72 } }, { 0 },
          { { 62, 0, 4, 78 } },
          { { 62, 0, 1, 78 } }, { 0 } },
    };

    for (const auto& c : cases)
    {
        // No random source is involved, so each case has exactly one right answer, in notes and in
        // indexes.
        const auto result = selection::replaceSelectedNotes (c.notes, c.chosen, c.scratch, c.rules);
        EXPECT_EQ (result.notes, c.expected) << c.name;
        EXPECT_EQ (result.newIndexes, c.newIndexes) << c.name;
    }
}

TEST (RegenerateSelection, ABarsNotesComeBackAsDenseAsTheyWere)
{
    // Over every style, all seven modes, 2 to 8 bars and every chord position, the notes that
    // start inside one chord's span are selected and regenerated; the new notes number as many
    // as the selected ones, within 10 % for each part.
    std::map<Part, std::pair<double, double>> selectedAndNew;
    for (int i = 0; i < 320; ++i)
    {
        MusicalState state;
        // The divisors differ, so that style, mode, key, length and chord do not move in step. For
        // i = 100 the mode index is 25 % 7 = 4, the key 48 + 700 % 12 = 52 and the length 2 + 33 %
        // 7 = 7 bars.
        state.style = styleNames()[(std::size_t) i % styleNames().size()];
        setMode (state, modeFromIndex ((i / 4) % modeCount));
        state.key = 48 + (i * 7) % 12;
        state.bars = 2 + (i / 3) % 7;
        juce::Random random (1000 + i);
        generateAllParts (state, random);
        const auto& chord = state.chords[(std::size_t) ((i / 2) % (int) state.chords.size())];

        for (const auto part : { Part::Melody, Part::Bass, Part::Arp })
        {
            std::vector<int> selected;
            const auto& notes = notesOf (state, part);
            for (std::size_t n = 0; n < notes.size(); ++n)
                if (notes[n].start >= chord.start && notes[n].start < chord.start + chord.length)
                    selected.push_back ((int) n);
            // Skipping these also means that a part enters the map only with notes selected, so
            // the division below is never by zero.
            if (selected.empty())
                continue;

            auto regenerated = state;
            juce::Random pressRandom (i);
            const auto result = regenerateSelection (regenerated, pressRandom, part, selected);
            selectedAndNew[part].first += (double) selected.size();
            // A press that replaced nothing left the selected notes in place, so they count as
            // their own replacement.
            selectedAndNew[part].second += (double) (result.count == 0 ? selected.size() : result.indexes.size());
        }
    }

    for (const auto& [part, counts] : selectedAndNew)
    {
        std::cout << nameOf (part) << ": " << counts.first << " notes selected, " << counts.second << " new ("
                  << counts.second / counts.first << ")\n";
        // The tolerance applies to the sums over all ideas, not to a single press: 400 notes
        // selected and 430 new give 1.075 and pass, even if one bar came back much fuller or
        // emptier.
        EXPECT_NEAR (counts.second / counts.first, 1.0, 0.1) << nameOf (part);
    }
}

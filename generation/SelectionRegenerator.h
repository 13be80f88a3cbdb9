#pragma once

#include "model/Parts.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Regenerating a selection of one part: the producer keeps the notes they like and re-rolls
// the rest "in musical context", that is over the chords as they stand.
//
// Chords: every selected chord gets another degree of the key (never its current one) and is
// voiced against the chord before it, as that chord stands in the list when its turn comes,
// by the chord generator's voicing search and ninth rule, then takes the state's voicing
// (revoiceChordAt). Start and length stay; the other chords and the other parts are not touched.
//
// Melody, bass line, arpeggio, drums: the part's own generator runs over the current chords into a
// scratch state (the real state's other parts are never touched), the selected notes are
// removed, and the time they covered (selection::selectedTime) is filled with the scratch
// notes that start inside it, from the run whose notes outside that time start where the
// part's own do most often, so that the new notes keep the part's density and rhythm.
// New notes end inside that time too; the notes outside keep pitch, start and velocity.
// See selection::replaceSelectedNotes for how new and kept notes are fitted together.
// When the melody then ends on a new note, that note follows the melody's ending rule: it
// snaps to a tone of its chord and, except in "Staccato", is held for at least 6 steps
// (never past the end of the span), which may carry it past the selected time into the
// silence after it. A kept last note is left as it is.
//
// Draw order, all from the one random source, so that a seed reproduces the result:
// - Chords: for each selected chord in ascending index order, one nextInt (6) for the new
//   degree (the six other degrees in ascending order; nextInt (7) over all seven when the
//   chord's root is no degree of the current key), then one nextFloat for the ninth.
// - Melody, Bass, Arp, Drums: maxScratchRuns complete runs of the part's generator in turn,
//   each drawing exactly as that generator does. Of the runs that place a usable note inside
//   the selected time and change the part, the one with the most onset steps outside that
//   time in common with the part, for the onset steps either has, fills it (the earliest on
//   a tie); when no run is left, nothing changes.
// An empty or wholly out-of-range selection and a pitched note part with no chords to
// follow change nothing and make no draws.
//
// Runs on the message thread like the other commands; it touches nothing but the given state
// and random source, and must not run while another thread reads that state.

// Selected items are indexes into the part's own list: chord indexes for Chords,
// note indexes for Melody, Bass and Arp. Out-of-range and repeated indexes are ignored.
struct RegeneratedSelection
{
    std::vector<int> indexes;   // the new items, as indexes into the part's new list (ascending)
    int count = 0;              // how many items were regenerated, for the status line
};

// count is the number of distinct selected items that were replaced (0 when nothing changed).
// indexes is the selection to show afterwards: the new items, or, when nothing changed
// although the selection was valid (no chords to follow, or no run placed a note inside the
// selected time), the valid selection itself, which still names the same, unchanged items.
RegeneratedSelection regenerateSelection (MusicalState& state, juce::Random& random,
                                          Part part, const std::vector<int>& selected);

// Writes one note part (melody, bass line, arpeggio) anew over steps from .. to - 1, as a
// chord swap does for its chord's span: the notes that start there are removed and the whole
// span is filled with the notes a scratch run starts there, fitted as replaceSelectedNotes
// fits them (the span is the selected time). The part keeps its density and rhythm across
// the span: of selection::spanScratchRuns complete runs of the generator, all drawn in turn,
// the one whose notes outside the span start where the part's own do most often (the most
// onset steps in common for the onset steps either has; the earliest run on a tie) fills
// it, also when it places nothing there. A part silent over the whole span (no note starts
// or sounds there), a part with no chords to follow, and an empty span change nothing and
// make no draws.
RegeneratedSelection regenerateSpan (MusicalState& state, juce::Random& random, Part part,
                                     std::int32_t from, std::int32_t to);

namespace selection
{
    // How many generator runs a selection compares to find the one most like the part.
    inline constexpr int maxScratchRuns = 8;

    // How many generator runs regenerateSpan compares to find the one most like the part.
    inline constexpr int spanScratchRuns = 8;

    // A stretch of time to fill, steps from .. to - 1.
    struct Stretch
    {
        std::int32_t from;
        std::int32_t to;
    };

    // How the notes of a part may sit together.
    struct PartRules
    {
        bool notesMayOverlap;          // the arpeggio lets a doubled note sound under the next
        std::int32_t minimumLength;    // no note of the part is ever shorter
    };

    // Melody: no overlaps, 1 step. Bass: no overlaps, 2 steps. Arp and drums (a kick under a
    // hat): overlaps allowed, 1 step. Chords have no notes to fit and get the arpeggio's rules.
    PartRules rulesFor (Part part) noexcept;

    // The indexes of selected that lie in 0 .. itemCount - 1, ascending and without repeats.
    std::vector<int> validSelection (const std::vector<int>& selected, std::size_t itemCount);

    // The scale degree (0..6) whose interval above key equals root - key, or -1 when none does.
    std::int32_t degreeOf (std::int32_t root, std::int32_t key, Mode mode) noexcept;
    inline std::int32_t degreeOf (std::int32_t root, std::int32_t key, bool isMinor) noexcept
    {
        return degreeOf (root, key, plainMode (isMinor));
    }

    struct ReplacedNotes
    {
        std::vector<NoteEvent> notes;   // kept and new notes together, in ascending start order
        std::vector<int> newIndexes;    // where the new notes are in it, ascending
    };

    // The time chosen notes (read as validSelection reads it) cover: the union of their spans
    // (a note of no length still covers its start step), each reaching on to the start of the
    // part's next note when that note is chosen too, so that the rests between selected notes
    // are selected with them; disjoint stretches in ascending order, those that touch joined
    // (a new note may run on across them).
    std::vector<Stretch> selectedTime (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen);

    // Removes the notes at chosen (read as validSelection reads it) and fills their selectedTime
    // with the scratch notes that start inside it:
    // - a new note ends where its stretch of selected time ends;
    // - a new note that starts together with a kept note is dropped: kept notes stay;
    // - without overlaps (melody, bass) a new note ends at the next kept note's start, and a
    //   kept or earlier new note that still sounds where a new one starts is cut there; a new
    //   note is dropped instead when that cut, or its own length, would fall below the part's
    //   minimum length, so kept notes are only ever shortened, never removed;
    // - a new note shorter than the minimum length is dropped.
    // Kept notes keep pitch, start and velocity, and their length unless a new note cuts them.
    ReplacedNotes replaceSelectedNotes (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen,
                                        const std::vector<NoteEvent>& scratch, const PartRules& rules);

    // The same with the time to fill given: disjoint stretches in ascending order, which
    // may reach beyond the chosen notes' spans.
    ReplacedNotes replaceNotesIn (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen,
                                  const std::vector<Stretch>& time, const std::vector<NoteEvent>& scratch,
                                  const PartRules& rules);
}

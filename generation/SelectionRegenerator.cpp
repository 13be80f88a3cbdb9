/*
 * Regenerates chosen items of one part of a state, or a stretch of its time, in place. Chords are
 * redrawn one by one, each voiced from its already updated predecessor. For the note parts, the
 * generator runs several times into fresh scratch states, each run is fitted into a copy of the
 * part, and the result whose rhythm elsewhere is closest to the part's is written back. The real
 * note list changes only after the last run, so all runs are fitted to and measured against the
 * same notes. All draws come from the one random source passed through, so the order and number of
 * runs decide the outcome.
 */
#include "generation/SelectionRegenerator.h"

#include "generation/ArpGenerator.h"
#include "generation/BassGenerator.h"
#include "generation/ChordGenerator.h"
#include "generation/ChordLookup.h"
#include "generation/ChordRevoicing.h"
#include "generation/DrumGenerator.h"
#include "generation/HarmonyProfile.h"
#include "generation/MelodyGenerator.h"
#include "generation/MelodyScale.h"
#include "generation/StyleProfile.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <set>

namespace selection
{
    PartRules rulesFor (Part part) noexcept
    {
        switch (part)
        {
            case Part::Melody: return { false, 1 };
            case Part::Bass:   return { false, 2 };
            case Part::Chords:
            case Part::Arp:
            case Part::Drums:  return { true, 1 };
        }
        // Reached only by a value outside the enumerators, which gets the lenient rules.
        return { true, 1 };
    }

    // Selected {5, 2, 0, 2, -1} over 4 items gives {0, 2}. The ascending order without repeats is
    // a guarantee that replaceNotesIn needs for its single pass and regenerateChords for its
    // left-to-right voicing.
    std::vector<int> validSelection (const std::vector<int>& selected, std::size_t itemCount)
    {
        std::vector<int> valid;
        valid.reserve (selected.size());

        for (const auto index : selected)
            if (index >= 0 && static_cast<std::size_t> (index) < itemCount)
                valid.push_back (index);

        std::sort (valid.begin(), valid.end());
        valid.erase (std::unique (valid.begin(), valid.end()), valid.end());
        return valid;
    }

    // The interval is compared as it stands, without folding octaves, so a root below the key or
    // an octave above its degree gives -1.
    std::int32_t degreeOf (std::int32_t root, std::int32_t key, Mode mode) noexcept
    {
        const auto& scale = scaleOf (mode);

        for (std::size_t degree = 0; degree < scale.size(); ++degree)
            if (root - key == scale[degree])
                return static_cast<std::int32_t> (degree);

        return -1;
    }

    std::vector<Stretch> selectedTime (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen)
    {
        const auto valid = validSelection (chosen, notes.size());

        // The part's notes in order of their starts, to find the note after each selected one.
        std::vector<std::size_t> order (notes.size());
        for (std::size_t n = 0; n < order.size(); ++n)
            order[n] = n;
        // The list itself may be in another order, so positions are sorted instead of notes. Being
        // stable, the sort leaves notes that start together in list order.
        std::stable_sort (order.begin(), order.end(),
                          [&notes] (std::size_t a, std::size_t b) { return notes[a].start < notes[b].start; });

        // Flags by list position, so that the walk in time order can tell at once whether a note
        // and its successor are both chosen.
        std::vector<bool> isChosen (notes.size(), false);
        for (const auto index : valid)
            isChosen[static_cast<std::size_t> (index)] = true;

        std::vector<Stretch> spans;
        spans.reserve (valid.size());

        for (std::size_t k = 0; k < order.size(); ++k)
        {
            if (! isChosen[order[k]])
                continue;

            const auto& note = notes[order[k]];
            auto to = note.start + std::max (1, note.length);
            // Chosen notes at 0 and 4, each 2 long, give spans 0..4 and 4..6, which join to 0..6.
            // With an unchosen note starting at 3 between them, the first span stays 0..2 and the
            // rest after it is not filled.
            if (k + 1 < order.size() && isChosen[order[k + 1]])
                to = std::max (to, notes[order[k + 1]].start);
            spans.push_back ({ note.start, to });
        }

        std::vector<Stretch> joined;
        // The spans come in ascending order of start, so comparing with the last joined stretch is
        // enough. The larger end is kept because a long note can outlast the one after it.
        for (const auto& span : spans)
        {
            if (! joined.empty() && span.from <= joined.back().to)
                joined.back().to = std::max (joined.back().to, span.to);
            else
                joined.push_back (span);
        }

        return joined;
    }

    namespace
    {
        // The end step is outside the stretch. The pointer refers into the given vector and holds
        // only while that vector is unchanged.
        const Stretch* stretchHolding (const std::vector<Stretch>& stretches, std::int32_t step) noexcept
        {
            for (const auto& stretch : stretches)
                if (stretch.from <= step && step < stretch.to)
                    return &stretch;

            return nullptr;
        }

        std::int32_t endOf (const NoteEvent& note) noexcept
        {
            return note.start + note.length;
        }

        // Fits one candidate into the part without overlaps. Returns false when it must be
        // dropped; otherwise shortens it and the notes sounding into its start as needed.
        bool fitWithoutOverlap (NoteEvent& candidate, std::vector<NoteEvent>& kept,
                                std::vector<NoteEvent>& added, std::int32_t minimumLength)
        {
            // The largest value stands for no later kept note, in which case the candidate keeps
            // its length. The caller has already dropped candidates that start together with a
            // kept note, which neither this search nor soundsInto would notice.
            auto nextKeptStart = std::numeric_limits<std::int32_t>::max();
            for (const auto& note : kept)
                if (note.start > candidate.start)
                    nextKeptStart = std::min (nextKeptStart, note.start);

            if (nextKeptStart != std::numeric_limits<std::int32_t>::max())
                candidate.length = std::min (candidate.length, nextKeptStart - candidate.start);

            // With a minimum of 2, a candidate at 5 before a kept note at 6 is left with 1 step
            // and is dropped.
            if (candidate.length < minimumLength)
                return false;

            const auto soundsInto = [&candidate] (const NoteEvent& note)
            {
                return note.start < candidate.start && endOf (note) > candidate.start;
            };
            const auto wouldBeTooShort = [&candidate, minimumLength] (const NoteEvent& note)
            {
                return candidate.start - note.start < minimumLength;
            };

            // All refusals are settled before anything is cut, so a dropped candidate leaves the
            // other notes as they were. With a minimum of 2, a kept note from 3 still sounding at
            // 4 would be left with 1 step, so a candidate at 4 is refused.
            for (const auto& note : kept)
                if (soundsInto (note) && wouldBeTooShort (note))
                    return false;

            if (! added.empty() && soundsInto (added.back()) && wouldBeTooShort (added.back()))
                return false;

            // A kept note from 0 with length 8 becomes 4 long when the candidate starts at 4; its
            // remainder does not return after the new note ends.
            for (auto& note : kept)
                if (soundsInto (note))
                    note.length = candidate.start - note.start;

            // Earlier new notes were already cut at their successor, so only the last can sound here.
            if (! added.empty() && soundsInto (added.back()))
                added.back().length = candidate.start - added.back().start;

            return true;
        }
    }

    ReplacedNotes replaceSelectedNotes (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen,
                                        const std::vector<NoteEvent>& scratch, const PartRules& rules)
    {
        return replaceNotesIn (notes, chosen, selectedTime (notes, chosen), scratch, rules);
    }

    ReplacedNotes replaceNotesIn (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen,
                                  const std::vector<Stretch>& stretches, const std::vector<NoteEvent>& scratch,
                                  const PartRules& rules)
    {
        const auto valid = validSelection (chosen, notes.size());

        std::vector<NoteEvent> kept;
        kept.reserve (notes.size());
        // One cursor moves through the chosen indexes alongside the notes, which works only
        // because they are ascending and distinct.
        for (std::size_t n = 0, next = 0; n < notes.size(); ++n)
        {
            if (next < valid.size() && static_cast<std::size_t> (valid[next]) == n)
                ++next;
            else
                kept.push_back (notes[n]);
        }

        auto candidates = scratch;
        // Ascending starts let the steps below look only at the last added note, both for an equal
        // start and for one still sounding.
        std::stable_sort (candidates.begin(), candidates.end(),
                          [] (const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });

        std::vector<NoteEvent> added;

        for (auto candidate : candidates)
        {
            const auto* stretch = stretchHolding (stretches, candidate.start);
            if (stretch == nullptr)
                continue;

            // In a stretch 4..8, a candidate at 6 with length 4 is cut to 2. This comes before the
            // overlap fitting, which may shorten it further.
            candidate.length = std::min (candidate.length, stretch->to - candidate.start);
            if (candidate.length < rules.minimumLength)
                continue;

            const auto sameStart = [&candidate] (const NoteEvent& note) { return note.start == candidate.start; };
            if (std::any_of (kept.begin(), kept.end(), sameStart)
                || (! added.empty() && sameStart (added.back())))
                continue;

            // Where notes may overlap, the fitting is skipped entirely, so no kept note is
            // shortened.
            if (! rules.notesMayOverlap && ! fitWithoutOverlap (candidate, kept, added, rules.minimumLength))
                continue;

            added.push_back (candidate);
        }

        // Kept notes first on equal starts; none share one with a new note, so this only
        // keeps the kept notes' own order.
        struct Placed
        {
            // The flag travels with its note through the sort, so that the new notes can be found
            // again at their final places.
            NoteEvent note;
            bool isNew;
        };

        std::vector<Placed> placed;
        placed.reserve (kept.size() + added.size());
        for (const auto& note : kept)
            placed.push_back ({ note, false });
        for (const auto& note : added)
            placed.push_back ({ note, true });

        std::stable_sort (placed.begin(), placed.end(),
                          [] (const Placed& a, const Placed& b) { return a.note.start < b.note.start; });

        ReplacedNotes result;
        result.notes.reserve (placed.size());
        // An index is taken just before its note is appended, so it equals the note's final place.
        // Kept notes at 0 and 8 with a new one at 4 give the new index 1.
        for (const auto& item : placed)
        {
            if (item.isNew)
                result.newIndexes.push_back (static_cast<int> (result.notes.size()));
            result.notes.push_back (item.note);
        }

        return result;
    }
}

namespace
{
    // The settings and chords the generators read, without the other parts.
    MusicalState scratchOf (const MusicalState& state)
    {
        auto scratch = state.withSettingsOnly();
        scratch.chords = state.chords;
        return scratch;
    }

    // The drum generator returns its notes, while the others write into the scratch state. Chords
    // do nothing here, since regenerateChords handles them directly.
    void runGenerator (MusicalState& scratch, juce::Random& random, Part part)
    {
        switch (part)
        {
            case Part::Melody: generateMelody (scratch, random); break;
            case Part::Bass:   generateBass (scratch, random); break;
            case Part::Arp:    generateArp (scratch, random); break;
            case Part::Drums:  scratch.drums = generateDrums (scratch.style, scratch.bars, scratch.drumsDensity, random); break;
            case Part::Chords: break;
        }
    }

    // The melody's ending rule, for a melody that now ends on a new note.
    void closeMelody (selection::ReplacedNotes& melody, const MusicalState& state)
    {
        // Testing for an empty list first keeps back() valid. The last new index must also be the
        // list's last place, otherwise the melody ends on a kept note.
        if (melody.newIndexes.empty()
            || static_cast<std::size_t> (melody.newIndexes.back()) + 1 != melody.notes.size())
            return;

        applyMelodyEnding (melody.notes.back(), state, lookUpStyleProfile (state.style), lookUpHarmonyProfile (state.style));
    }

    // Chords are rewritten at their own places, so the valid selection also names the new items
    // and is returned as it is.
    RegeneratedSelection regenerateChords (MusicalState& state, juce::Random& random, const std::vector<int>& selected)
    {
        const auto chosen = selection::validSelection (selected, state.chords.size());
        if (chosen.empty())
            return {};

        const auto harmony = lookUpHarmonyProfile (state.style);
        const auto mode = modeOf (state);
        const auto& scale = scaleOf (mode);

        for (const auto index : chosen)
        {
            auto& chord = state.chords[static_cast<std::size_t> (index)];

            const auto current = selection::degreeOf (chord.root, state.key, mode);
            std::int32_t degree = 0;
            if (current >= 0)
            {
                // The draw is 0..5, and values from the current degree upwards move up by one to
                // step over it. With current degree 2, draws 0 and 1 stay, and 2..5 become 3..6.
                const auto other = random.nextInt (6);
                degree = other < current ? other : other + 1;
            }
            else
            {
                degree = random.nextInt (7);
            }

            // Drawn for each chosen chord even where the chance is 0, so the number of draws does
            // not depend on the style.
            const bool withNinth = random.nextFloat() < harmony.ninthChance;

            // The chord before, as it stands now: already regenerated when it was selected too.
            const std::vector<std::int32_t> previous = index > 0 ? state.chords[static_cast<std::size_t> (index - 1)].pitches
                                                                 : std::vector<std::int32_t> {};

            chord.root = state.key + scale[static_cast<std::size_t> (degree)];
            chord.pitches = chords::voiceChord (state.key, mode, degree, harmony, withNinth, previous);
            // Works on the chord in the list, so the new root and pitches must be stored first.
            // The next chosen chord then voices from this final form.
            revoiceChordAt (state.chords, static_cast<std::size_t> (index), state.voicing);
        }

        return { chosen, static_cast<int> (chosen.size()) };
    }

    // Uses the same half-open bounds as stretchHolding, so the notes left out of the rhythm
    // comparison are those starting where a run may fill.
    bool startsIn (const NoteEvent& note, const std::vector<selection::Stretch>& time) noexcept
    {
        return std::any_of (time.begin(), time.end(), [&note] (const selection::Stretch& stretch)
        {
            return note.start >= stretch.from && note.start < stretch.to;
        });
    }

    // How alike a scratch run's rhythm is to the part's around the time it is to fill: the
    // onset steps outside that time that both have, and those that either has.
    struct Likeness
    {
        std::size_t shared = 0;
        std::size_t either = 0;

        // A greater share of the onsets in common (shared / either, compared without
        // division); a share on a larger or smaller union counts alike, so that a sparse run
        // is not preferred merely for having fewer onsets to miss.
        bool isCloserThan (const Likeness& other) const noexcept
        {
            // A run sharing 3 of 4 onsets beats one sharing 5 of 8, as 3 * 8 = 24 exceeds 5 * 4 =
            // 20. The floor of 1 makes an empty union count as a share of 0.
            return shared * std::max<std::size_t> (1, other.either) > other.shared * std::max<std::size_t> (1, either);
        }
    };

    Likeness likenessOf (const std::vector<NoteEvent>& part, const std::vector<NoteEvent>& scratch,
                         const std::vector<selection::Stretch>& time)
    {
        const auto onsetsOutside = [&time] (const std::vector<NoteEvent>& notes)
        {
            // A set counts notes starting together once and yields the sorted order that the
            // intersection and union need. Onsets 0, 4, 8 against 0, 4, 6, 8 give 3 shared of 4.
            std::set<std::int32_t> onsets;
            for (const auto& note : notes)
                if (! startsIn (note, time))
                    onsets.insert (note.start);
            return onsets;
        };

        const auto a = onsetsOutside (part), b = onsetsOutside (scratch);
        std::vector<std::int32_t> shared, either;
        std::set_intersection (a.begin(), a.end(), b.begin(), b.end(), std::back_inserter (shared));
        std::set_union (a.begin(), a.end(), b.begin(), b.end(), std::back_inserter (either));
        return { shared.size(), either.size() };
    }

    // Runs the part's generator `runs` times and fills the time with the notes of the run whose
    // rhythm outside it is most like the part's (the earliest on a tie), so that the new notes
    // keep the part's density and rhythm. For a selection, a run that places nothing in the
    // time, or gives back the very notes selected, does not compete, and when no run is left
    // the part stays as it is.
    // True when the part was changed; `result` then holds the new notes' indexes.
    bool fillWithLikestRun (MusicalState& state, juce::Random& random, Part part, const std::vector<int>& chosen,
                            const std::vector<selection::Stretch>& time, int runs, bool forSelection,
                            std::vector<int>& newIndexes)
    {
        // A reference into the real state, read by every run and overwritten at the end. Both
        // callers turn Part::Chords away beforehand.
        auto& notes = *noteListFor (state, part);
        const auto rules = selection::rulesFor (part);

        std::optional<selection::ReplacedNotes> best;
        Likeness bestLikeness;
        // No early exit on a perfect match: each run draws from the random source, so stopping
        // early would shift later draws.
        for (int run = 0; run < runs; ++run)
        {
            auto scratch = scratchOf (state);
            runGenerator (scratch, random, part);

            const auto& fresh = *noteListFor (scratch, part);
            auto replaced = selection::replaceNotesIn (notes, chosen, time, fresh, rules);
            // Skipping happens after the run has drawn, so a rejected run still advances the
            // random source.
            if (forSelection && (replaced.newIndexes.empty() || replaced.notes == notes))
                continue;

            // Measures the whole fresh run, not the fitted result, whose kept notes would match
            // the part by themselves.
            const auto likeness = likenessOf (notes, fresh, time);
            // The first competing run is taken even with a share of 0, which would not beat the
            // initial likeness. Later runs need a strictly greater share. When the part has no
            // onsets outside the time, all shares are 0 and the first competing run wins.
            if (! best.has_value() || likeness.isCloserThan (bestLikeness))
            {
                bestLikeness = likeness;
                best = std::move (replaced);
            }
        }

        if (! best.has_value())
            return false;

        // Applied once, to the winner, so the ending rule has no influence on which run is picked.
        if (part == Part::Melody)
            closeMelody (*best, state);

        notes = std::move (best->notes);
        newIndexes = std::move (best->newIndexes);
        return true;
    }

    // The count returned is that of the notes replaced, which can differ from the number of new
    // notes in the indexes.
    RegeneratedSelection regenerateNotes (MusicalState& state, juce::Random& random, Part part,
                                          const std::vector<int>& selected)
    {
        const auto& notes = *noteListFor (state, part);
        const auto chosen = selection::validSelection (selected, notes.size());
        if (chosen.empty())
            return {};

        // Without chords the pitched parts' generators place nothing: removing the selection
        // would only lose it. The drums follow no chords.
        if (state.chords.empty() && part != Part::Drums)
            return { chosen, 0 };

        // Must be worked out before the fill, which replaces the list that the chosen indexes
        // refer to.
        const auto time = selection::selectedTime (notes, chosen);
        std::vector<int> newIndexes;
        if (! fillWithLikestRun (state, random, part, chosen, time, selection::maxScratchRuns, true, newIndexes))
            return { chosen, 0 };

        return { std::move (newIndexes), static_cast<int> (chosen.size()) };
    }
}

RegeneratedSelection regenerateSpan (MusicalState& state, juce::Random& random, Part part,
                                     std::int32_t from, std::int32_t to)
{
    if (part == Part::Chords || from >= to)
        return {};

    const auto& notes = *noteListFor (state, part);
    const std::vector<selection::Stretch> span { { from, to } };
    std::vector<int> inSpan;
    bool soundsInto = false;
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        // Only notes starting in the span are removed. For a span 16..32, a note from 12 with
        // length 8 still sounds at 16, so the span is not silent, yet the note is kept and at most
        // shortened by the fitting.
        if (startsIn (notes[i], span))
            inSpan.push_back (static_cast<int> (i));
        else if (notes[i].start < from && notes[i].start + notes[i].length > from)
            soundsInto = true;
    }

    if (inSpan.empty() && ! soundsInto)
        return {};

    if (state.chords.empty() && part != Part::Drums)
        return { inSpan, 0 };

    std::vector<int> newIndexes;
    // The returned flag is not needed: outside a selection every run competes, so the first one
    // already provides a result.
    fillWithLikestRun (state, random, part, inSpan, span, selection::spanScratchRuns, false, newIndexes);
    // The count can be 0 although new notes were written, when the span held only a note sounding
    // in from before it.
    return { std::move (newIndexes), static_cast<int> (inSpan.size()) };
}

RegeneratedSelection regenerateSelection (MusicalState& state, juce::Random& random,
                                          Part part, const std::vector<int>& selected)
{
    // Chords are no note list and cannot go through the scratch runs, so they take their own path.
    if (part == Part::Chords)
        return regenerateChords (state, random, selected);

    return regenerateNotes (state, random, part, selected);
}

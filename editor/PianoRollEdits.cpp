/*
 * Pure functions work out what a gesture would make of a vector of notes or chords and return a
 * new value, leaving their input untouched. Moves and resizes come in two halves: a limit function
 * first cuts the wanted amount down to what the whole choice can take, and its partner then adds
 * that amount without checking it, so callers pass the limited value on. Chord edits take note
 * numbers that count pitches chord by chord, and translate between these and chord indexes. Edits
 * of single notes keep the notes in their given places; inStartOrder and settled restore the order
 * and renumber the selection to match.
 */
#include "editor/PianoRollEdits.h"

#include "model/NoteOverlaps.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

namespace
{
    // Stands for a limit that nothing has tightened yet. Its negative is also a valid int, so it
    // serves both ends of a range.
    constexpr int noLimit = std::numeric_limits<int>::max();

    bool contains (const std::vector<int>& indexes, int index)
    {
        return std::find (indexes.begin(), indexes.end(), index) != indexes.end();
    }

    // The chosen indexes that name notes.
    std::vector<int> valid (const std::vector<int>& chosen, size_t count)
    {
        // Repeated indexes are dropped as well as those out of range: callers add an amount once
        // per index, so { 2, 2 } would otherwise move note 2 twice.
        std::vector<int> result;
        for (const auto index : chosen)
            if (index >= 0 && (size_t) index < count && ! contains (result, index))
                result.push_back (index);
        return result;
    }

    // Where each chord starts, then the idea's end.
    std::vector<int> boundariesOf (const std::vector<ChordEvent>& chords)
    {
        // n chords give n + 1 entries, and chord c lies between entries c and c + 1. Lengths 16,
        // 16 and 8 from step 0 give { 0, 16, 32, 40 }; no chords give { 0 }.
        std::vector<int> bounds;
        for (const auto& chord : chords)
            bounds.push_back (chord.start);
        bounds.push_back (chords.empty() ? 0 : chords.back().start + chords.back().length);
        return bounds;
    }

    // Which boundaries a time move of the chosen chords takes along; none when the first
    // or the last chord is among them.
    std::vector<bool> movingBoundaries (const std::vector<ChordEvent>& chords, const std::vector<int>& chosenChords)
    {
        const auto n = chords.size();
        std::vector<bool> moving (n + 1, false);

        // One outer chord in the choice holds the whole choice still in time. With four chords,
        // choosing 0 and 2 moves no boundary, though 2 alone would move boundaries 2 and 3.
        if (n == 0 || contains (chosenChords, 0) || contains (chosenChords, (int) n - 1))
            return moving;

        // Neighbours share a boundary, so choosing chords 1 and 2 marks boundaries 1, 2 and 3, and
        // both chords keep their lengths.
        for (const auto c : chosenChords)
        {
            moving[(size_t) c] = true;
            moving[(size_t) c + 1] = true;
        }
        return moving;
    }
}

namespace rollEdits
{
    Notes inStartOrder (const std::vector<NoteEvent>& notes, const std::vector<int>& selected)
    {
        // Places are sorted rather than notes, so order[i] still names the old index to look up in
        // `selected`. With starts { 8, 0 } and note 0 selected, order is { 1, 0 } and the new
        // selection is { 1 }.
        std::vector<int> order (notes.size());
        std::iota (order.begin(), order.end(), 0);
        std::stable_sort (order.begin(), order.end(), [&notes] (int a, int b) { return notes[(size_t) a].start < notes[(size_t) b].start; });

        Notes result;
        for (size_t i = 0; i < order.size(); ++i)
        {
            result.notes.push_back (notes[(size_t) order[i]]);
            if (contains (selected, order[i]))
                result.selection.push_back ((int) i);
        }
        return result;
    }

    Notes settled (const std::vector<NoteEvent>& notes, const std::vector<int>& selected)
    {
        // placeOfEach is indexed by places in ordered.notes, so the ordered selection has to be
        // looked up in it, not `selected`.
        const auto ordered = inStartOrder (notes, selected);

        std::vector<int> placeOfEach;
        Notes result;
        result.notes = noteOverlaps::withoutOverlapsOfOnePitch (ordered.notes, &placeOfEach);

        for (const auto index : ordered.selection)
            result.selection.push_back (placeOfEach[(size_t) index]);
        // Selected notes that became one share a place. Sorting comes first because unique drops
        // equal values only when they are neighbours.
        std::sort (result.selection.begin(), result.selection.end());
        result.selection.erase (std::unique (result.selection.begin(), result.selection.end()), result.selection.end());
        return result;
    }

    Move limitMove (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen, Move wanted,
                    int totalSteps, int lowest, int highest)
    {
        int earliest = -noLimit, latest = noLimit, down = -noLimit, up = noLimit;

        // Each chosen note can only narrow the range, so the tightest one decides for them all.
        // Notes of length 2 at steps 4 and 10 in 16 steps give -4 to 4, and a wanted 7 becomes 4.
        for (const auto index : valid (chosen, notes.size()))
        {
            const auto& note = notes[(size_t) index];
            earliest = std::max (earliest, -note.start);
            latest = std::min (latest, totalSteps - note.start - note.length);
            down = std::max (down, lowest - note.pitch);
            up = std::min (up, highest - note.pitch);
        }

        const auto limit = [] (int value, int low, int high) { return low > high ? 0 : std::clamp (value, low, high); };
        // Zero is kept inside both ranges, so a note that already lies outside them forces no move
        // by itself. A note of length 20 at step 0 in 16 steps makes latest -4, which is raised to
        // 0.
        return { limit (wanted.steps, std::min (earliest, 0), std::max (latest, 0)),
                 limit (wanted.semitones, std::min (down, 0), std::max (up, 0)) };
    }

    std::vector<NoteEvent> moved (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen, Move move)
    {
        // Nothing is reordered, so the caller's indexes still fit the result, although its starts
        // may no longer ascend.
        auto result = notes;
        for (const auto index : valid (chosen, notes.size()))
        {
            result[(size_t) index].start += move.steps;
            result[(size_t) index].pitch += move.semitones;
        }
        return result;
    }

    int limitResize (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen, int steps, int totalSteps)
    {
        int shortest = -noLimit, longest = noLimit;

        // The shortest chosen note limits shrinking for the rest: lengths 4 and 2 with a wanted -3
        // give shortest -1, so both lose one step.
        for (const auto index : valid (chosen, notes.size()))
        {
            const auto& note = notes[(size_t) index];
            shortest = std::max (shortest, 1 - note.length);
            longest = std::min (longest, totalSteps - note.start - note.length);
        }

        return std::clamp (steps, std::min (shortest, 0), std::max (longest, 0));
    }

    std::vector<NoteEvent> resized (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen, int steps)
    {
        auto result = notes;
        for (const auto index : valid (chosen, notes.size()))
            result[(size_t) index].length += steps;
        return result;
    }

    std::vector<NoteEvent> withVelocityChange (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen, int change)
    {
        auto result = notes;
        // The clamp works on each note by itself, unlike the limits for moves, so differences can
        // shrink at the ends: 120 and 100 raised by 20 become 127 and 120.
        for (const auto index : valid (chosen, notes.size()))
            result[(size_t) index].velocity = std::clamp (result[(size_t) index].velocity + change, 1, 127);
        return result;
    }

    std::vector<NoteEvent> without (const std::vector<NoteEvent>& notes, const std::vector<int>& chosen)
    {
        std::vector<NoteEvent> result;
        for (size_t i = 0; i < notes.size(); ++i)
            if (! contains (chosen, (int) i))
                result.push_back (notes[i]);
        return result;
    }

    Notes withNote (const std::vector<NoteEvent>& notes, NoteEvent note)
    {
        auto result = notes;
        result.push_back (note);
        // The old size is the index of the appended note. The stable sort puts it after notes that
        // already start at its step.
        return inStartOrder (result, { (int) notes.size() });
    }

    int usualVelocity (const std::vector<NoteEvent>& notes, int fallback)
    {
        std::array<int, 128> counts {};
        for (const auto& note : notes)
            ++counts[(size_t) std::clamp (note.velocity, 0, 127)];

        // The search skips entry 0, so velocity 0 is never the answer. max_element returns the
        // first of equal counts, hence the lower velocity, and a highest count of 0 gives the
        // fallback.
        const auto most = std::max_element (counts.begin() + 1, counts.end());
        return *most > 0 ? (int) std::distance (counts.begin(), most) : fallback;
    }

    //==============================================================================
    std::vector<NoteEvent> notesOf (const std::vector<ChordEvent>& chords, int velocity)
    {
        std::vector<NoteEvent> notes;
        // This order, chord by chord and pitch by pitch, defines the note numbers that chordOfNote
        // and firstNoteOf count out.
        for (const auto& chord : chords)
            for (const auto pitch : chord.pitches)
                notes.push_back ({ pitch, chord.start, chord.length, velocity });
        return notes;
    }

    int chordOfNote (const std::vector<ChordEvent>& chords, int note)
    {
        // Each chord passed takes its pitches off the number. With 3, 4 and 3 pitches, note 5
        // becomes 2 after chord 0 and so belongs to chord 1. A negative number skips the loop and
        // gives -1.
        for (size_t c = 0; c < chords.size() && note >= 0; ++c)
        {
            if (note < (int) chords[c].pitches.size())
                return (int) c;
            note -= (int) chords[c].pitches.size();
        }
        return -1;
    }

    int firstNoteOf (const std::vector<ChordEvent>& chords, int chord)
    {
        int first = 0;
        for (int c = 0; c < chord && (size_t) c < chords.size(); ++c)
            first += (int) chords[(size_t) c].pitches.size();
        return first;
    }

    std::vector<int> chordsOfNotes (const std::vector<ChordEvent>& chords, const std::vector<int>& notes)
    {
        std::vector<int> result;
        for (const auto note : notes)
            if (const auto c = chordOfNote (chords, note); c >= 0 && ! contains (result, c))
                result.push_back (c);
        std::sort (result.begin(), result.end());
        return result;
    }

    std::vector<int> notesOfChords (const std::vector<ChordEvent>& chords, const std::vector<int>& chordIndexes)
    {
        std::vector<int> notes;
        for (const auto c : chordIndexes)
            if (c >= 0 && (size_t) c < chords.size())
                for (int n = 0; n < (int) chords[(size_t) c].pitches.size(); ++n)
                    notes.push_back (firstNoteOf (chords, c) + n);
        std::sort (notes.begin(), notes.end());
        return notes;
    }

    Move limitChordMove (const std::vector<ChordEvent>& chords, const std::vector<int>& chosenNotes, Move wanted,
                         int lowest, int highest)
    {
        // The velocity is a filler; only the pitches and the number of notes matter here.
        const auto notes = notesOf (chords, 1);
        const auto chosen = valid (chosenNotes, notes.size());
        const auto moving = movingBoundaries (chords, chordsOfNotes (chords, chosen));

        int earliest = -noLimit, latest = noLimit;
        // A chord changes length only when exactly one of its boundaries moves, and it must keep
        // one step. With lengths 16, 16 and 8 and the middle chord chosen, chord 0 allows -15 and
        // chord 2 allows 7.
        for (size_t c = 0; c < chords.size(); ++c)
        {
            const auto length = chords[c].length;
            if (moving[c] && ! moving[c + 1])
                latest = std::min (latest, length - 1);
            else if (moving[c + 1] && ! moving[c])
                earliest = std::max (earliest, 1 - length);
        }

        // Without a moving boundary the loop sets no limit, so the wanted steps would pass
        // through; they are set to 0 instead.
        const bool movesInTime = std::find (moving.begin(), moving.end(), true) != moving.end();
        const auto steps = movesInTime ? std::clamp (wanted.steps, std::min (earliest, 0), std::max (latest, 0)) : 0;

        // The pitch part as for notes, over an idea long enough for any step.
        const auto pitchOnly = limitMove (notes, chosen, { 0, wanted.semitones }, noLimit / 2, lowest, highest);
        return { steps, pitchOnly.semitones };
    }

    std::vector<ChordEvent> movedChords (const std::vector<ChordEvent>& chords, const std::vector<int>& chosenNotes, Move move)
    {
        auto result = chords;
        const auto chosen = valid (chosenNotes, notesOf (chords, 1).size());

        for (const auto note : chosen)
        {
            // valid has dropped numbers without a note, so c is never -1. Positions are counted in
            // `chords`, whose pitch counts equal those of result.
            const auto c = chordOfNote (chords, note);
            result[(size_t) c].pitches[(size_t) (note - firstNoteOf (chords, c))] += move.semitones;
        }

        const auto moving = movingBoundaries (chords, chordsOfNotes (chords, chosen));
        auto bounds = boundariesOf (chords);
        for (size_t k = 0; k < bounds.size(); ++k)
            if (moving[k])
                bounds[k] += move.steps;

        // Start and length both come from the shared boundaries, so neighbours stay joined. Moving
        // the middle of 16, 16 and 8 by 4 gives lengths 20, 16 and 4.
        for (size_t c = 0; c < result.size(); ++c)
        {
            result[c].start = bounds[c];
            result[c].length = bounds[c + 1] - bounds[c];
        }
        return result;
    }

    int limitChordEnd (const std::vector<ChordEvent>& chords, int index, int steps)
    {
        if (index < 0 || (size_t) index + 1 >= chords.size())
            return 0;

        const auto& chord = chords[(size_t) index];
        const auto& next = chords[(size_t) index + 1];
        // An earlier end takes steps from this chord, a later one from the next: lengths 16 and 8
        // allow -15 to 7.
        return std::clamp (steps, std::min (1 - chord.length, 0), std::max (next.length - 1, 0));
    }

    std::vector<ChordEvent> withChordEndMoved (const std::vector<ChordEvent>& chords, int index, int steps)
    {
        auto result = chords;
        if (index < 0 || (size_t) index + 1 >= chords.size())
            return result;

        result[(size_t) index].length += steps;
        result[(size_t) index + 1].start += steps;
        result[(size_t) index + 1].length -= steps;
        return result;
    }

    std::vector<ChordEvent> withoutChordNotes (const std::vector<ChordEvent>& chords, const std::vector<int>& chosenNotes)
    {
        std::vector<ChordEvent> kept;
        int carried = 0;   // the time of chords gone before the first chord kept
        int note = 0;

        for (auto chord : chords)
        {
            std::vector<std::int32_t> pitches;
            // note counts removed pitches too, across chords, so it stays in step with the
            // numbering of notesOf.
            for (const auto pitch : chord.pitches)
                if (! contains (chosenNotes, note++))
                    pitches.push_back (pitch);
            chord.pitches = std::move (pitches);

            if (chord.pitches.empty())
            {
                if (kept.empty())
                    carried += chord.length;
                else
                    kept.back().length += chord.length;
                continue;
            }

            // With lengths 8, 8 and 16 and the first chord emptied, carried is 8, so the second
            // chord starts at 0 and lasts 16.
            if (kept.empty())
            {
                chord.start -= carried;
                chord.length += carried;
            }
            kept.push_back (std::move (chord));
        }

        return kept;
    }

    int chordAddingPitch (const std::vector<ChordEvent>& chords, int step, int pitch)
    {
        for (size_t c = 0; c < chords.size(); ++c)
        {
            const auto& chord = chords[c];
            // The end step is excluded, so where two chords meet the later one is found.
            if (step >= chord.start && step < chord.start + chord.length)
                return std::find (chord.pitches.begin(), chord.pitches.end(), pitch) == chord.pitches.end() ? (int) c : -1;
        }
        return -1;
    }
}

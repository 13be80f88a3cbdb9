/*
 * Decides whether hand-edited notes or chords may enter an idea and brings accepted ones into the
 * form the idea keeps. Nothing here holds state: each function works on its arguments and returns
 * a result. A caller runs the check first and converts afterwards, as the conversions refuse
 * nothing. Roots are found by comparing voicings pitch by pitch, so both sides are sorted before
 * that starts.
 */
#include "session/HandEdits.h"

#include "analysis/ChordRecognition.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <optional>

namespace
{
    bool within (std::int32_t value, std::int32_t low, std::int32_t high) noexcept { return value >= low && value <= high; }
    bool isMidiNote (std::int32_t value) noexcept { return within (value, 0, 127); }

    // The semitones every pitch of `after` lies above the same pitch of `before` (both
    // ascending), or nothing when the two are not one chord transposed.
    std::optional<std::int32_t> transposition (const std::vector<std::int32_t>& before, const std::vector<std::int32_t>& after)
    {
        if (before.empty() || before.size() != after.size())
            return std::nullopt;

        // 60 64 67 to 62 66 69 gives 2 throughout; 60 63 67 to 62 66 69 gives 2, then 3, and is no
        // transposition.
        const auto shift = after.front() - before.front();
        for (size_t i = 1; i < before.size(); ++i)
            if (after[i] - before[i] != shift)
                return std::nullopt;

        return shift;
    }

    // The chords before, the one at `index` first, then the others by their distance in time.
    std::vector<size_t> candidatesFor (const ChordEvent& chord, size_t index, const std::vector<ChordEvent>& before)
    {
        std::vector<size_t> order (before.size());
        std::iota (order.begin(), order.end(), size_t { 0 });
        std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b)
        {
            // An index past the end of `before` matches no chord, so distance alone decides; at
            // equal distances the stable sort keeps the chord listed first in front.
            if ((a == index) != (b == index))
                return a == index;
            return std::abs (before[a].start - chord.start) < std::abs (before[b].start - chord.start);
        });
        return order;
    }

    // `before` with ascending voicings.
    std::int32_t rootOf (const ChordEvent& chord, size_t index, const std::vector<ChordEvent>& before,
                         std::int32_t key, Mode mode)
    {
        const auto candidates = candidatesFor (chord, index, before);

        for (const auto c : candidates)
            if (before[c].pitches == chord.pitches)
                return before[c].root;

        // Only the chord in its own place counts as transposed: any two major triads are
        // one another transposed, and the others would only move the root's octave.
        if (index < before.size())
            if (const auto shift = transposition (before[index].pitches, chord.pitches); shift.has_value() && isMidiNote (before[index].root + *shift))
                return before[index].root + *shift;

        // Also reached when the transposed root would leave the MIDI range: 126 moved up 3 would
        // be 129.
        const auto rootClass = recogniseChordRoot (chord.pitches, EstimatedKey { pitchClassOf (key), mode });
        // Takes the first note of that pitch class at or above the key: key 57 and class 0 give
        // -57, which wraps to 3, so the root is 60.
        return key + pitchClassOf (rootClass - key);
    }
}

namespace handEdits
{
    bool notesFit (const std::vector<NoteEvent>& notes, std::int32_t totalSteps)
    {
        return std::all_of (notes.begin(), notes.end(), [totalSteps] (const NoteEvent& note)
        {
            // The start is checked before the length, whose limit depends on it: in 32 steps a
            // note at 30 may last 1 or 2. An empty list passes, so an edit may remove every note.
            return isMidiNote (note.pitch) && within (note.velocity, 1, 127) && within (note.start, 0, totalSteps - 1)
                && within (note.length, 1, totalSteps - note.start);
        });
    }

    bool chordsFit (const std::vector<ChordEvent>& chords, std::int32_t totalSteps)
    {
        std::int32_t end = 0;

        for (const auto& chord : chords)
        {
            // `end` is where the next chord must begin. Limiting each length to what is left keeps
            // it from passing totalSteps; once it gets there, a further chord is refused.
            if (chord.start != end || ! within (chord.length, 1, totalSteps - end) || chord.pitches.empty()
                || ! std::all_of (chord.pitches.begin(), chord.pitches.end(), isMidiNote))
                return false;

            end += chord.length;
        }

        return ! chords.empty() && end == totalSteps;
    }

    std::vector<NoteEvent> inStartOrder (std::vector<NoteEvent> notes)
    {
        std::stable_sort (notes.begin(), notes.end(), [] (const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });
        return notes;
    }

    std::vector<ChordEvent> withSortedVoicings (std::vector<ChordEvent> chords)
    {
        for (auto& chord : chords)
        {
            std::sort (chord.pitches.begin(), chord.pitches.end());
            // unique drops only neighbouring equals, hence the sort first: 67 60 60 64 becomes 60
            // 64 67.
            chord.pitches.erase (std::unique (chord.pitches.begin(), chord.pitches.end()), chord.pitches.end());
        }
        return chords;
    }

    std::vector<ChordEvent> withRoots (std::vector<ChordEvent> edited, const std::vector<ChordEvent>& before,
                                       std::int32_t key, Mode mode)
    {
        edited = withSortedVoicings (std::move (edited));
        const auto sortedBefore = withSortedVoicings (before);

        for (size_t i = 0; i < edited.size(); ++i)
            if (! edited[i].pitches.empty())
                edited[i].root = rootOf (edited[i], i, sortedBefore, key, mode);

        return edited;
    }
}

/*
 * Settles notes of one pitch that sound together, or just reports whether there are such notes.
 * Both functions walk the notes by ascending start and remember the latest note in a slot per
 * pitch. The walk goes through sorted indexes, so the notes stay where they are and the result can
 * be built in the order given.
 */
#include "model/NoteOverlaps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

namespace
{
    constexpr std::size_t none = SIZE_MAX;

    // The notes' indexes in ascending start order; notes that start together keep their order.
    std::vector<std::size_t> startOrder (const std::vector<NoteEvent>& notes)
    {
        std::vector<std::size_t> order (notes.size());
        std::iota (order.begin(), order.end(), std::size_t { 0 });
        std::stable_sort (order.begin(), order.end(), [&notes] (std::size_t a, std::size_t b)
        {
            return notes[a].start < notes[b].start;
        });
        return order;
    }
}

namespace noteOverlaps
{
    std::vector<NoteEvent> withoutOverlapsOfOnePitch (const std::vector<NoteEvent>& notes, std::vector<int>* placeOfEach)
    {
        // Settled in start order, pitch by pitch: `heldBy[i]` is the note that note i became.
        auto settled = notes;
        std::vector<std::size_t> heldBy (notes.size());
        std::iota (heldBy.begin(), heldBy.end(), std::size_t { 0 });

        std::array<std::size_t, 128> lastOfPitch;
        lastOfPitch.fill (none);

        for (const auto i : startOrder (notes))
        {
            // The mask keeps the index within the 128 slots whatever the pitch. Pitch 188 lands in
            // slot 60 too, hence the comparison of pitches below.
            auto& last = lastOfPitch[(std::size_t) (notes[i].pitch & 127)];

            if (last != none && settled[last].pitch == notes[i].pitch)
            {
                auto& earlier = settled[last];

                if (earlier.start == notes[i].start)
                {
                    earlier.length = std::max (earlier.length, notes[i].length);
                    // The slot stays with the first note, so heldBy leads straight to a note that
                    // is kept, never through a chain of merged ones.
                    heldBy[i] = last;
                    continue;
                }

                // A note from step 0 with length 8 becomes 4 long when the next starts at 4; one
                // that ends sooner keeps its length.
                earlier.length = std::min (earlier.length, notes[i].start - earlier.start);
            }

            last = i;
        }

        std::vector<NoteEvent> result;
        result.reserve (notes.size());
        std::vector<int> place (notes.size(), -1);

        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            if (heldBy[i] != i)
                continue;

            place[i] = (int) result.size();
            result.push_back (settled[i]);
        }

        if (placeOfEach != nullptr)
        {
            placeOfEach->resize (notes.size());
            for (std::size_t i = 0; i < notes.size(); ++i)
                (*placeOfEach)[i] = place[heldBy[i]];
        }

        return result;
    }

    bool haveOverlapsOfOnePitch (const std::vector<NoteEvent>& notes)
    {
        std::array<std::size_t, 128> lastOfPitch;
        lastOfPitch.fill (none);

        for (const auto i : startOrder (notes))
        {
            auto& last = lastOfPitch[(std::size_t) (notes[i].pitch & 127)];

            // Notes that merely touch do not count: start 0 with length 4 leaves step 4 free. The
            // latest note is enough to check, as an earlier one reaching this far would have
            // overlapped that one first. The 64-bit sum cannot overflow.
            if (last != none && notes[last].pitch == notes[i].pitch
                && (notes[last].start == notes[i].start || (std::int64_t) notes[last].start + notes[last].length > notes[i].start))
                return true;

            last = i;
        }

        return false;
    }
}

#pragma once

#include "model/MusicalState.h"

#include <vector>

// Within a part a pitch sounds once at a time, as on one MIDI channel: a note that starts
// while the same pitch sounds ends the earlier one there, and notes of one pitch that
// start together become one, as long as the longest and as loud as the first of them in
// the order given. Everything that puts notes into a part keeps to it: the import, the
// edits in the rolls, a restored project; the MIDI file writer keeps to it in ticks.
namespace noteOverlaps
{
    // The notes with every overlap of one pitch settled as above, in the order given
    // (a note merged into another is gone); notes that do not overlap come back unchanged.
    // Any order will do: overlaps are judged by start. Where given, placeOfEach receives,
    // for each note given, the index in the result of the note it became.
    std::vector<NoteEvent> withoutOverlapsOfOnePitch (const std::vector<NoteEvent>& notes,
                                                      std::vector<int>* placeOfEach = nullptr);

    // Whether two notes of one pitch sound at once (start together, or one starts before
    // the other ends).
    bool haveOverlapsOfOnePitch (const std::vector<NoteEvent>& notes);
}

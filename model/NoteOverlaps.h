#pragma once

#include "model/MusicalState.h"

#include <vector>

// Within a part a pitch sounds once at a time, as on one MIDI channel: a note that starts
// while the same pitch sounds ends the earlier one there, and notes of one pitch that
// start together become one, as long as the longest and as loud as the first of them in
// the order given. The import and every hand edit keep a part so; the MIDI file writer
// writes any notes so, whatever a part holds.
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

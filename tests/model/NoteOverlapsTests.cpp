/*
 * Runs a table of note lists through withoutOverlapsOfOnePitch and compares both the settled notes
 * and the index list it fills with the expected ones. The input must be reported as overlapping
 * exactly when the expected list differs from it. The settled list is then checked for leftover
 * overlaps and passed through again, where a second pass must change nothing.
 */
#include "model/NoteOverlaps.h"

#include <gtest/gtest.h>

// One pitch sounds once at a time within a part, whatever order the notes come in.
TEST (NoteOverlaps, NotesOfOnePitchThatMeetAreTrimmedOrMergedInTheOrderGiven)
{
    struct Case
    {
        const char* what;
        std::vector<NoteEvent> notes, expected;
        // One entry per input note: the index in the result of the note it became. Merged notes
        // share an index, so the two 60s at step 8, inputs 1 and 3, both give 1.
        std::vector<int> places;
    };
    const Case cases[] = {
        { "apart, touching, or of other pitches: unchanged",
          { { 60, 4, 4, 90 }, { 60, 0, 4, 80 }, { 62, 1, 8, 70 }, { 60, 8, 2, 60 } },
          { { 60, 4, 4, 90 }, { 60, 0, 4, 80 }, { 62, 1, 8, 70 }, { 60, 8, 2, 60 } },
          { 0, 1, 2, 3 } },
        { "one starting while the other sounds ends it there, whichever comes first",
          { { 60, 4, 4, 90 }, { 62, 0, 2, 70 }, { 60, 0, 8, 80 } },
          { { 60, 4, 4, 90 }, { 62, 0, 2, 70 }, { 60, 0, 4, 80 } },
          { 0, 1, 2 } },
        { "a long note under a short one of its pitch ends where the short one starts",
          { { 60, 0, 16, 80 }, { 60, 2, 1, 90 }, { 60, 6, 1, 100 } },
          { { 60, 0, 2, 80 }, { 60, 2, 1, 90 }, { 60, 6, 1, 100 } },
          { 0, 1, 2 } },
        { "starting together: one note, as long as the longest and as loud as the first given",
          { { 64, 8, 1, 70 }, { 60, 8, 2, 110 }, { 62, 0, 1, 90 }, { 60, 8, 4, 50 } },
          { { 64, 8, 1, 70 }, { 60, 8, 4, 110 }, { 62, 0, 1, 90 } },
          { 0, 1, 2, 1 } },
        { "an exact duplicate is one note",
          { { 36, 0, 1, 100 }, { 36, 0, 1, 100 }, { 38, 4, 1, 100 } },
          { { 36, 0, 1, 100 }, { 38, 4, 1, 100 } },
          { 0, 0, 1 } },
    };

    for (const auto& c : cases)
    {
        std::vector<int> places;
        const auto settled = noteOverlaps::withoutOverlapsOfOnePitch (c.notes, &places);
        EXPECT_EQ (settled, c.expected) << c.what;
        EXPECT_EQ (places, c.places) << c.what;
        // No row states this flag: it follows from whether the notes had to change.
        EXPECT_EQ (noteOverlaps::haveOverlapsOfOnePitch (c.notes), c.notes != c.expected) << c.what;
        EXPECT_FALSE (noteOverlaps::haveOverlapsOfOnePitch (settled)) << c.what;
        EXPECT_EQ (noteOverlaps::withoutOverlapsOfOnePitch (settled), settled) << c.what;
    }
}

#include "model/MusicText.h"

#include <gtest/gtest.h>

// Notes outside the key are spelt as musicians read them: in a flat key a note borrowed
// from the parallel major or minor keeps the letter of the degree it alters, other notes
// are flats; keys without flats keep today's sharps.
TEST (MusicText, NotesOutsideAFlatKeyAreSpeltByTheDegreeTheyAlter)
{
    struct Case { int key; Mode mode; int pitch; const char* name; };
    const Case cases[] {
        { 50, Mode::Minor, 66, "F#" },   // D minor's III of D major: F#m, not Gbm
        { 50, Mode::Minor, 61, "C#" },   // its raised seventh
        { 50, Mode::Minor, 59, "B" },    // its raised sixth
        { 50, Mode::Minor, 63, "Eb" },   // the Neapolitan
        { 50, Mode::Minor, 56, "Ab" },
        { 53, Mode::Major, 56, "Ab" },   // F major's borrowed bIII from F minor
        { 53, Mode::Major, 61, "Db" },
        { 53, Mode::Major, 54, "Gb" },
        { 53, Mode::Major, 59, "B" },
        { 54, Mode::Minor, 58, "A#" },   // sharp keys and C major as they always were
        { 48, Mode::Major, 58, "A#" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (quillfold::pitchClassName (c.pitch, c.key, c.mode), c.name) << c.key << " " << c.pitch;
}

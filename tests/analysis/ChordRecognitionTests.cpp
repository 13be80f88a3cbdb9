/*
 * Table-driven checks of chord reading in both directions: from sounding pitches and a key to a
 * root, from a written name to a root or pitch class, and from a root with its pitches to a name.
 * Roots and pitch classes count semitones from C, 0 to 11, while pitches are MIDI note numbers, so
 * 57 is an A and 57 % 12 = 9. The tests share no mutable state and can run in any order. Each loop
 * streams its row's label or input into the expectation, so a failure names the row.
 */
#include "analysis/ChordNaming.h"
#include "analysis/ChordRecognition.h"
#include "model/MusicText.h"

#include <gtest/gtest.h>

namespace
{
    constexpr EstimatedKey cMajor { 0, Mode::Major }, aMinor { 9, Mode::Minor }, eMajor { 4, Mode::Major };
}

TEST (ChordRecognition, RootsOfTriadsInversionsSeventhsNinthsAndClusters)
{
    struct Case { std::vector<int> pitches; EstimatedKey key; int root; const char* what; };
    // Pitches need not ascend: the G Phrygian and D harmonic minor rows list the ninth last,
    // although it sounds right beside the root (56 over 55). The key can decide between readings
    // of the same notes: 49 52 55 59 has root 1 in F# minor but 4 in A minor. When no chord fits,
    // the lowest note decides, as with 47 60 61, where 47 % 12 = 11.
    const std::vector<Case> cases {
        { { 60, 64, 67 }, cMajor, 0, "C" },
        { { 64, 67, 72 }, cMajor, 0, "C/E" },
        { { 55, 60, 64 }, cMajor, 0, "C/G" },
        { { 57, 60, 64, 67 }, cMajor, 9, "Am7 from A" },
        { { 60, 64, 67, 69 }, cMajor, 9, "C E G A: Am7 over C before C6" },
        { { 60, 63, 67, 69 }, cMajor, 9, "C Eb G A: Am7b5 over C before Cm6" },
        { { 60, 64, 69 }, cMajor, 9, "A minor over C: no sixth chord needed" },
        { { 55, 58, 62, 65, 56 }, { 7, Mode::Phrygian }, 7, "Gm7(b9) in G Phrygian" },
        { { 50, 53, 57, 61, 52 }, { 2, Mode::HarmonicMinor }, 2, "Dm(maj9)" },
        { { 60, 64, 67, 69 }, eMajor, 9, "C6 shape read as Am7: C is not in E major" },
        { { 57, 60, 64, 67 }, aMinor, 9, "Am7 in A minor" },
        { { 54, 57, 61, 64, 68 }, aMinor, 6, "F#m9" },
        { { 57, 61, 64, 68, 71 }, eMajor, 9, "Amaj9" },
        { { 52, 56, 59, 62, 66 }, eMajor, 4, "E9" },
        { { 56, 59, 62, 66 }, eMajor, 8, "G#m7b5" },
        { { 49, 52, 55, 59 }, { 6, Mode::Minor }, 1, "C#m7b5 in F# minor" },
        { { 49, 52, 55, 59 }, aMinor, 4, "the same notes as Em6 in A minor, where C# is foreign" },
        { { 62, 65, 72 }, cMajor, 2, "Dm7 without fifth" },
        { { 60, 61, 62, 63 }, cMajor, 0, "cluster: lowest note" },
        { { 47, 60, 61 }, cMajor, 11, "cluster: lowest note B" },
        { { 43 }, cMajor, 7, "one note" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (recogniseChordRoot (c.pitches, c.key), c.root) << c.what;
}

TEST (ChordRecognition, RootsOfChordNames)
{
    struct Case { const char* name; int root; };
    // An accidental may wrap round the octave: Cb is 0 - 1, hence 11. A slash bass does not change
    // the root, so Am/C stays 9, and -1 means the text names no chord.
    for (const auto& c : { Case { "F#m9", 6 }, Case { "Amaj9", 9 }, Case { "E9", 4 }, Case { "C#m7b5", 1 },
                           Case { "Bbmaj7", 10 }, Case { "Cb", 11 }, Case { "B", 11 }, Case { "Gsus4", 7 },
                           Case { "Am/C", 9 }, Case { "Dm(maj7)b5", 2 }, Case { "Ebdim(add9)", 3 }, Case { "G7#5", 7 },
                           Case { "", -1 }, Case { "Intro", -1 }, Case { "7", -1 },
                           // Section markers that start with a note letter name no chord.
                           Case { "Chorus", -1 }, Case { "Bridge", -1 }, Case { "Drop", -1 }, Case { "End", -1 },
                           Case { "Break", -1 }, Case { "Amen", -1 }, Case { "Bass", -1 } })
        EXPECT_EQ (rootOfChordName (c.name), c.root) << c.name;
}

// A name typed or read gives its pitch class in either spelling; a chord name matches
// the same chord spelt the other way, and nothing else.
TEST (ChordNaming, NamesAreReadInEitherSpelling)
{
    // Lower-case letters count as notes here, so in "bb" the first b is the note and the second
    // the flat: 11 - 1 = 10.
    const struct { const char* text; int pitchClass; } named[] = {
        { "C", 0 }, { "C#", 1 }, { "Db", 1 }, { "Bb", 10 }, { "A#", 10 }, { "bb", 10 }, { "f#", 6 },
        { "Cb", 11 }, { "E#", 5 }, { "Gb", 6 }, { "b", 11 },
    };
    for (const auto& n : named)
        EXPECT_EQ (quillfold::pitchClassNamed (n.text), std::optional<std::int32_t> (n.pitchClass)) << n.text;
    // The whole text must be one letter with at most one accidental; a chord suffix or a second
    // accidental gives no value.
    for (const auto* text : { "", "H", "Bbb", "C##", "F#m", "#", "10" })
        EXPECT_FALSE (quillfold::pitchClassNamed (text).has_value()) << text;

    EXPECT_TRUE (quillfold::sameChordName ("A#maj9", "Bbmaj9"));
    EXPECT_TRUE (quillfold::sameChordName ("Gbmaj7", "F#maj7"));
    EXPECT_TRUE (quillfold::sameChordName ("C", "C"));
    EXPECT_TRUE (quillfold::sameChordName ("Db7sus4", "C#7sus4"));
    EXPECT_FALSE (quillfold::sameChordName ("Bbmaj9", "Bbmaj7"));
    EXPECT_FALSE (quillfold::sameChordName ("Bb", "B"));
    // Case matters in chord names, although pitchClassNamed reads "bb" as Bb.
    EXPECT_FALSE (quillfold::sameChordName ("Bbm", "bbm"));
    EXPECT_FALSE (quillfold::sameChordName ("Ebm", "D#"));
}

TEST (ChordNaming, SuspendedSixthAndEleventhChordsAreNamed)
{
    // Here root is a MIDI pitch, not a pitch class, and the intervals are semitones above it.
    struct Case { int root; std::vector<int> intervals; const char* name; };
    // The stated root settles what the notes alone leave open: 0 4 7 9 over 65 is F6, though D F A
    // C would also spell Dm7.
    for (const auto& c : { Case { 62, { 0, 5, 7 }, "Dsus4" }, Case { 64, { 0, 2, 7 }, "Esus2" }, Case { 67, { 0, 5, 7, 10 }, "G7sus4" },
                           Case { 65, { 0, 4, 7, 9 }, "F6" }, Case { 69, { 0, 3, 7, 9 }, "Am6" }, Case { 60, { 0, 4, 7, 9, 14 }, "C6/9" },
                           Case { 60, { 0, 4, 7, 10, 14, 17 }, "C11" }, Case { 62, { 0, 3, 7, 10, 14, 17 }, "Dm11" },
                           Case { 60, { 0, 4, 7, 17 }, "C(add11)" },
                           // Chords as the generator voices them keep their names.
                           Case { 66, { 0, 3, 7, 10, 14 }, "F#m9" }, Case { 62, { 0, 4, 7, 11 }, "Dmaj7" }, Case { 56, { 0, 3, 6, 10 }, "G#m7b5" } })
    {
        ChordEvent chord;
        chord.root = c.root;
        for (const auto interval : c.intervals)
            chord.pitches.push_back (c.root + interval);
        EXPECT_EQ (quillfold::chordName (chord, 54, Mode::Minor), juce::String (c.name));
    }
}

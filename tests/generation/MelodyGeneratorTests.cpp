#include "generation/MelodyGenerator.h"
#include "generation/MelodyScale.h"
#include "ScriptedDraws.h"

#include <gtest/gtest.h>

namespace
{
    // A "Lyrical" profile with every chance at zero: the motifs play as written.
    StyleProfile plainLyrical()
    {
        StyleProfile style;
        style.melodyMode = "Lyrical";
        return style;
    }

    std::vector<int> pitchesOf (const std::vector<NoteEvent>& notes, int from, int to)
    {
        std::vector<int> pitches;
        for (const auto& n : notes)
            if (n.start >= from && n.start < to)
                pitches.push_back (n.pitch);
        return pitches;
    }
}

TEST (MelodyScale, LaddersFiveOctavesOfTheScaleAndClampsTheTop)
{
    const MelodyLadder fSharp { 54, 56, 57, 59, 61, 62, 64,  66, 68, 69, 71, 73, 74, 76,
                                78, 80, 81, 83, 85, 86, 88,  90, 92, 93, 95, 97, 98, 100,
                                102, 104, 105, 107, 108, 108, 108 };
    EXPECT_EQ (buildMelodyScale (54, true), fSharp);

    const auto cMajor = buildMelodyScale (48, false);
    EXPECT_EQ (std::vector<int> (cMajor.begin(), cMajor.begin() + 7), (std::vector<int> { 48, 50, 52, 53, 55, 57, 59 }));

    const auto lowest = buildMelodyScale (24, true);
    EXPECT_EQ (lowest.front(), 24);
    EXPECT_EQ (lowest.back(), 24 + 48 + 10);
}

TEST (MelodyScale, SnapsToTheNearestChordToneInRangeAndFoldsWideLeaps)
{
    const auto chord = fSharpMinorNinth (0, 32);

    struct SnapCase { int pitch; ChordEvent chord; int low; int high; int expected; };
    const SnapCase snaps[] {
        { 71, chord, 62, 92, 69 },                  // 69 and 73 tie; the first found wins
        { 83, chord, 62, 92, 81 },                  // 69 an octave up
        { 90, { 48, { 60 }, 0, 32 }, 62, 92, 84 },  // only the octaves of 60 in range count
        { 50, chord, 62, 92, 64 },                  // 76 - 12 is the lowest tone in range
        { 71, { 31, { 31 }, 0, 32 }, 62, 92, 71 },  // no tone in range: unchanged
        { 71, { 54, {}, 0, 32 }, 62, 92, 71 },      // no pitches at all: unchanged
    };
    for (const auto& c : snaps)
        EXPECT_EQ (snapToChordTone (c.pitch, c.chord, c.low, c.high), c.expected) << c.pitch;

    EXPECT_EQ (foldLeap (83, 66), 71);
    EXPECT_EQ (foldLeap (40, 66), 64);
    EXPECT_EQ (foldLeap (78, 66), 78);   // an octave exactly is kept
    EXPECT_EQ (foldLeap (54, 66), 54);
    EXPECT_EQ (foldLeap (53, 66), 65);
}

TEST (MelodyGenerator, PlaysTheMotifFromTheStartDegreeAndSnapsStrongNotes)
{
    // startDegree 8 + 2, "Lyrical" motif 0 in phrase 0, every strong note snapped.
    auto style = plainLyrical();
    style.chordToneChance = 1.0f;

    auto state = fSharpMinor (2, { fSharpMinorNinth (0, 32) });
    ScriptedDraws draws (0.5f, 5);
    draws.ints = { 2, 3, 0 };
    generateMelody (state, draws, style, liquidRegister());

    const std::vector<NoteEvent> expected {
        { 69, 0, 6, 100 },    // 71 snapped
        { 73, 6, 4, 87 },     // weak: 82 + 5
        { 69, 12, 8, 100 },   // strong by its length of 8
        { 73, 22, 4, 87 },
        { 69, 26, 6, 100 },   // last
    };
    EXPECT_EQ (state.melody, expected);

    // Without strong snaps the ladder pitches stay, but the ending is always a chord tone.
    style.chordToneChance = 0.0f;
    ScriptedDraws plainDraws (0.5f, 5);
    plainDraws.ints = { 2, 3, 0 };
    generateMelody (state, plainDraws, style, liquidRegister());
    EXPECT_EQ (pitchesOf (state.melody, 0, 32), (std::vector<int> { 71, 73, 71, 73, 69 }));
}

TEST (MelodyGenerator, ShapesTheSecondThirdAndFourthPhrases)
{
    // Four phrases of "Lyrical" motif 0 from ladder index 10 (71): phrase 1 lifts its third
    // note, phrase 2 lowers every note off i % 3 == 0 (nextBool false), phrase 3 ends a step
    // lower. The last chord has no pitches, so the final snap leaves the ending visible.
    auto state = fSharpMinor (8, { fSharpMinorNinth (0, 96), { 54, {}, 96, 32 } });
    ScriptedDraws draws (0.5f, 0);
    draws.ints = { 2 };
    generateMelody (state, draws, plainLyrical(), liquidRegister());

    EXPECT_EQ (pitchesOf (state.melody, 0, 32), (std::vector<int> { 71, 73, 71, 73, 71 }));
    EXPECT_EQ (pitchesOf (state.melody, 32, 64), (std::vector<int> { 71, 73, 73, 73, 71 }));
    EXPECT_EQ (pitchesOf (state.melody, 64, 96), (std::vector<int> { 71, 71, 69, 73, 69 }));
    EXPECT_EQ (pitchesOf (state.melody, 96, 128), (std::vector<int> { 71, 73, 71, 73, 69 }));
    EXPECT_EQ (state.melody.back().length, 6);
}

TEST (MelodyGenerator, OddLengthsCutTheLastPhraseAndEndInsideTheSpan)
{
    // Three bars: phrase 1 keeps only its notes before step 48, and the last note is held
    // for at least six steps but never past the end.
    auto style = plainLyrical();
    auto state = fSharpMinor (3, { fSharpMinorNinth (0, 48) });
    ScriptedDraws draws (0.5f, 0);
    generateMelody (state, draws, style, liquidRegister());

    ASSERT_EQ (state.melody.size(), 8u);
    const auto& last = state.melody.back();
    EXPECT_EQ (last.start, 44);          // phrase 1, offset 12
    EXPECT_EQ (last.length, 4);          // 8 in the motif, cut to the end of bar 3
    EXPECT_EQ (state.melody[4].length, 6);  // phrase 0's last note keeps its written 6
}

TEST (MelodyGenerator, AmbientNotesAreTwelveSofterAndTheLastRunsToTheEnd)
{
    auto style = plainLyrical();
    style.melodyMode = "Ambient";
    auto state = fSharpMinor (2, { fSharpMinorNinth (0, 32) });
    ScriptedDraws draws (0.5f, 0);
    draws.ints = { 0, 0, 0 };
    generateMelody (state, draws, style, liquidRegister());

    // "Ambient" motif 0: 0/16 and 24/8, both strong: 100 - 12.
    ASSERT_EQ (state.melody.size(), 2u);
    EXPECT_EQ (state.melody[0].velocity, 88);
    EXPECT_EQ (state.melody[0].length, 16);
    EXPECT_EQ (state.melody[1].velocity, 88);
    EXPECT_EQ (state.melody[1].start + state.melody[1].length, 32);
}

/*
 * Pins the arpeggio generator note by note by replacing its random source with ScriptedDraws. The
 * constructor value answers the chance draws, while the ints list feeds chosen integers, so a test
 * can fix the starting index or the gate phase. The tests begin with openBroken, change a few
 * style fields, run generateArp on a hand-made chord list and compare the notes left in state.arp.
 * Because the scripted integers are used in order, a change to the order of draws in the generator
 * also changes what these scripts mean.
 */
#include "generation/ArpGenerator.h"
#include "ScriptedDraws.h"

#include <gtest/gtest.h>

namespace
{
    // Liquid DnB's arpeggio settings, with the gate open on every step.
    StyleProfile openBroken()
    {
        StyleProfile style;
        style.arpMode = "Broken";
        style.sustain = 0.35f;
        style.arpDensity = 0.58f;
        style.arpRestChance = 0.10f;
        style.arpStepLength = 2;
        // The eight entries agree with arpGateLength below; a test that swaps the pattern keeps
        // eight entries because it leaves the length alone.
        style.arpGatePattern = { 1, 1, 1, 1, 1, 1, 1, 1 };
        style.arpGateLength = 8;
        style.arpDensityJitter = 0.34f;
        style.arpPatternHold = 0.72f;
        return style;
    }

    // Keeps the order of the list, so a comparison checks the order of the notes as well as their
    // pitches.
    std::vector<int> pitchesOf (const std::vector<NoteEvent>& notes)
    {
        std::vector<int> pitches;
        for (const auto& n : notes)
            pitches.push_back (n.pitch);
        return pitches;
    }

    std::vector<int> velocitiesOf (const std::vector<NoteEvent>& notes)
    {
        std::vector<int> velocities;
        for (const auto& n : notes)
            velocities.push_back (n.velocity);
        return velocities;
    }
}

TEST (ArpGenerator, BreaksTheChordInTheBrokenOrderFromTheRunsFirstIndex)
{
    // Velocity follows the running index too, as 72 + 6 * (index % 4). A run from index 2
    // therefore opens with 84 and 90 and then drops to 72. The pitch order repeats after eight
    // indices, so in that run the seventh note, index 8, is 66 again.
    struct Case { int firstIndex; std::vector<int> pitches; std::vector<int> velocities; };
    const Case cases[] {
        // Running index 7 lifts the eighth note an octave (73 + 12).
        { 0, { 66, 73, 69, 73, 66, 69, 76, 85 }, { 72, 78, 84, 90, 72, 78, 84, 90 } },
        { 2, { 69, 73, 66, 69, 76, 85, 66, 73 }, { 84, 90, 72, 78, 84, 90, 72, 78 } },
    };

    for (const auto& c : cases)
    {
        // One chord of 16 steps at step length 2 leaves room for eight notes.
        auto state = fSharpMinor (MusicalState::defaultBars, { fSharpMinorNinth (0, 16) });
        ScriptedDraws draws (0.5f);
        draws.ints = { c.firstIndex };
        generateArp (state, draws, openBroken(), liquidRegister());

        EXPECT_EQ (pitchesOf (state.arp), c.pitches) << c.firstIndex;
        EXPECT_EQ (velocitiesOf (state.arp), c.velocities) << c.firstIndex;
        ASSERT_EQ (state.arp.size(), 8u);
        for (int j = 0; j < 8; ++j)
        {
            EXPECT_EQ (state.arp[(size_t) j].start, 2 * j);
            EXPECT_EQ (state.arp[(size_t) j].length, 2);
        }
    }
}

TEST (ArpGenerator, TopsSmallChordsUpToFourPitches)
{
    // Missing pitches are stacked an octave above the last one until there are four: 67 + 12 = 79,
    // and 60 grows to 72, 84, 96. Five pitches pass unchanged, and an empty chord stays empty
    // because it has no pitch to build on.
    EXPECT_EQ (arpPitchList ({ 60, 64, 67 }), (std::vector<int> { 60, 64, 67, 79 }));
    EXPECT_EQ (arpPitchList ({ 60 }), (std::vector<int> { 60, 72, 84, 96 }));
    EXPECT_EQ (arpPitchList ({ 60, 63, 67, 70, 74 }), (std::vector<int> { 60, 63, 67, 70, 74 }));
    EXPECT_TRUE (arpPitchList ({}).empty());

    // A chord without pitches gets no notes; the next one still plays.
    auto state = fSharpMinor (MusicalState::defaultBars, { { 54, {}, 0, 16 }, fSharpMinorNinth (16, 16) });
    ScriptedDraws draws (0.5f);
    generateArp (state, draws, openBroken(), liquidRegister());
    ASSERT_FALSE (state.arp.empty());
    EXPECT_EQ (state.arp.front().start, 16);
}

TEST (ArpGenerator, OctaveModesDisplaceByRunningIndexAndTheRegisterBoundsEveryPitch)
{
    // "Pulse" over 60 64 67 72: order 0 1 2 1 gives 60 64 67 64 ...
    struct Case { int octaveMode; int low; int high; std::vector<int> pitches; };
    // The floor lies an octave below melodyLow: 62 gives 50 and 68 gives 56, and both lift the
    // displaced 60 - 12 = 48. The ceiling is melodyHigh itself: the sixth note, 64 + 12 = 76, just
    // fits under 76 and is pulled down to 70 in the last case. Undisplaced pitches below
    // melodyLow, such as 60 under 62, stay as they are.
    const Case cases[] {
        { 1, 62, 92, { 60, 64, 67, 64, 60, 64, 67, 64 } },
        { 0, 62, 92, { 50, 64, 67, 64, 50, 64, 67, 64 } },   // i % 4 == 0 down an octave, then the floor 50
        { 0, 68, 92, { 56, 64, 67, 64, 56, 64, 67, 64 } },
        { 3, 62, 76, { 60, 64, 67, 64, 60, 76, 67, 64 } },   // i % 8 == 5 up an octave: 76, the ceiling
        { 3, 62, 70, { 60, 64, 67, 64, 60, 70, 67, 64 } },
    };

    for (const auto& c : cases)
    {
        auto style = openBroken();
        // The order 0 1 2 1 never reaches the fourth pitch, so 72 is missing from the expected
        // lists.
        style.arpMode = "Pulse";
        auto harmony = liquidRegister (c.octaveMode);
        harmony.melodyLow = c.low;
        harmony.melodyHigh = c.high;

        auto state = fSharpMinor (MusicalState::defaultBars, { { 48, { 60, 64, 67, 72 }, 0, 16 } });
        ScriptedDraws draws (0.5f);
        generateArp (state, draws, style, harmony);
        EXPECT_EQ (pitchesOf (state.arp), c.pitches) << c.octaveMode << " " << c.low << ".." << c.high;
    }
}

TEST (ArpGenerator, NoNoteEverPassesItsChord)
{
    // Step length 3 over an 8-step chord (as imported chords may last): steps at 0, 3 and 6.
    struct Case { float draw; std::vector<int> lengths; };
    // The chord ends at step 8. A plain note from 6 keeps 8 - 6 = 2 steps. Doubled to 6, the note
    // from 0 fits, the one from 3 would end at 9 and keeps 5, and the one from 6 again keeps 2.
    // The doubled notes overlap the next start, so it is the chord's end that cuts them, not the
    // following note.
    const Case cases[] {
        { 0.5f, { 3, 3, 2 } },   // plain: the last note cut at the chord's end
        { 0.1f, { 6, 5, 2 } },   // doubled: each cut at the chord's end
    };

    for (const auto& c : cases)
    {
        auto style = openBroken();
        style.arpMode = "Pulse";
        style.arpStepLength = 3;
        style.sustain = 0.9f;
        style.arpDensity = 0.5f;
        // Without rests the low draw of 0.1 can lengthen notes but cannot remove a step, so both
        // cases keep three notes.
        style.arpRestChance = 0.0f;

        auto state = fSharpMinor (MusicalState::defaultBars, { { 48, { 60, 64, 67, 72 }, 0, 8 } });
        ScriptedDraws draws (c.draw);
        generateArp (state, draws, style, liquidRegister());

        std::vector<int> lengths;
        for (const auto& n : state.arp)
            lengths.push_back (n.length);
        EXPECT_EQ (lengths, c.lengths) << c.draw;
    }
}

TEST (ArpGenerator, TheGateSilencesClosedStepsAndItsPhaseRotatesWhenNotHeld)
{
    // Sparse run (no dense flag, no hold, no flips): only open gate entries sound,
    // read from the drawn phase on.
    struct Case { int phase; std::vector<int> starts; };
    // Steps are 2 apart and the even gate entries are open. From phase 0, steps 0, 2, 4 and 6
    // sound, starting at 0, 4, 8 and 12. From phase 1, step 0 reads the closed entry 1 and step 1
    // the open entry 2, so the first note starts at 2.
    const Case cases[] {
        { 0, { 0, 4, 8, 12 } },
        { 1, { 2, 6, 10, 14 } },
    };

    for (const auto& c : cases)
    {
        auto style = openBroken();
        style.arpMode = "Pulse";
        style.arpGatePattern = { 1, 0, 1, 0, 1, 0, 1, 0 };
        style.arpRestChance = 0.0f;

        auto state = fSharpMinor (MusicalState::defaultBars, { fSharpMinorNinth (0, 16) });
        ScriptedDraws draws (0.95f);
        // The phase is the first integer taken in this run, so it has to lead the list.
        draws.ints = { c.phase, 0 };
        generateArp (state, draws, style, liquidRegister());

        std::vector<int> starts;
        for (const auto& n : state.arp)
            starts.push_back (n.start);
        EXPECT_EQ (starts, c.starts) << c.phase;
    }
}

TEST (ArpGenerator, SkipsOnlyShortChordsAndNeverRestsAChordsFirstStep)
{
    // Every chance succeeds: the 8-step chord is skipped, the 16-step chord rests every
    // step but its first.
    auto style = openBroken();
    style.arpMode = "Pulse";
    style.arpRestChance = 1.0f;
    style.sustain = 0.0f;

    auto state = fSharpMinor (MusicalState::defaultBars, { fSharpMinorNinth (0, 8), fSharpMinorNinth (8, 16) });
    ScriptedDraws draws (0.01f);
    generateArp (state, draws, style, liquidRegister());

    // The single note at step 8 proves both rules: a note at 0 would mean that the short chord had
    // played, and an empty list that the long chord's first step had rested.
    ASSERT_EQ (state.arp.size(), 1u);
    EXPECT_EQ (state.arp[0].start, 8);
}

#include "generation/BassGenerator.h"
#include "ScriptedDraws.h"

#include <gtest/gtest.h>

namespace
{
    // A plain profile: pattern bass unless the test scripts the mode draws, no rests,
    // no octave lifts, no leap smoothing, Liquid DnB's register.
    StyleProfile plainBass (const char* family)
    {
        StyleProfile style;
        style.bassMode = family;
        style.legato = 0.40f;
        style.bassLow = 36;
        style.bassHigh = 57;
        return style;
    }

    // Chords of one length with the given roots, tiling from step 0.
    std::vector<ChordEvent> chordsOn (std::initializer_list<int> roots, int length)
    {
        std::vector<ChordEvent> chords;
        for (const auto root : roots)
            chords.push_back ({ root, { root + 12, root + 15, root + 19 }, static_cast<int> (chords.size()) * length, length });
        return chords;
    }
}

TEST (BassGenerator, TakesRootSecondAndThirdAnOctaveDownAndApproachesTheNextRoot)
{
    const std::vector<ChordEvent> chords { fSharpMinorNinth (0, 32), { 62, { 62, 66, 69, 73 }, 32, 32 } };

    const auto tones = bassTonesOf (chords[0], true);
    EXPECT_EQ (tones.root, 42);
    EXPECT_EQ (tones.second, 57);
    EXPECT_EQ (tones.third, 61);   // 57 once clamped into Liquid DnB's 36..57

    EXPECT_EQ (approachNoteAt (chords, 14, 42), 49);    // target 50 from below
    EXPECT_EQ (approachNoteAt (chords, 46, 50), 49);    // no next chord: back to the root from below
    EXPECT_EQ (approachNoteAt ({ { 62, {}, 0, 16 }, { 54, {}, 16, 16 } }, 14, 50), 43);  // from above

    struct SmallChord { std::vector<int> pitches; bool isMinor; int second; int third; };
    const SmallChord smallChords[] {
        { { 60 }, true, 51, 55 },
        { { 60 }, false, 52, 55 },
        { { 60, 63 }, true, 51, 55 },
        { {}, false, 52, 55 },
    };
    for (const auto& c : smallChords)
    {
        const auto small = bassTonesOf ({ 60, c.pitches, 0, 16 }, c.isMinor);
        EXPECT_EQ (small.root, 48);
        EXPECT_EQ (small.second, c.second);
        EXPECT_EQ (small.third, c.third);
    }
}

TEST (BassGenerator, ABarsPatternDropsTheStepsThePreviousBarStillCovers)
{
    // "Groove" pattern 0 laid at every bar with no random changes. Each bar's first half
    // is covered by the previous bar's second half and dropped; from bar 7 on, steps at
    // offset 12 or later are three louder.
    auto state = fSharpMinor (9, { fSharpMinorNinth (0, 144) });
    ScriptedDraws draws (0.5f, 0);
    draws.floats = { 0.99f };   // not the sustained bass
    generateBass (state, draws, plainBass ("Groove"));

    const std::vector<NoteEvent> firstBars {
        { 42, 0, 8, 112 }, { 57, 8, 4, 88 }, { 42, 12, 4, 98 },
        { 42, 16, 8, 112 }, { 57, 24, 4, 88 }, { 42, 28, 4, 98 },
        { 42, 32, 8, 112 }, { 57, 40, 4, 88 }, { 42, 44, 4, 98 },
    };
    ASSERT_EQ (state.bass.size(), 27u);
    EXPECT_EQ (std::vector<NoteEvent> (state.bass.begin(), state.bass.begin() + 9), firstBars);

    const std::vector<NoteEvent> barSevenSecondHalfOfBarSix {
        { 42, 112, 8, 112 }, { 57, 120, 4, 88 }, { 42, 124, 4, 98 },   // laid with bar 6
        { 42, 128, 8, 115 }, { 57, 136, 4, 91 }, { 42, 140, 4, 101 },  // laid with bar 7
    };
    EXPECT_EQ (std::vector<NoteEvent> (state.bass.end() - 6, state.bass.end()), barSevenSecondHalfOfBarSix);
}

TEST (BassGenerator, PatternNotesStopAtTheNextChordChange)
{
    // The chord changes at step 4: the 8-step root at step 0 is cut to 4.
    auto state = fSharpMinor (2, { { 54, { 66, 69, 73 }, 0, 4 }, { 59, { 71, 74, 78 }, 4, 28 } });
    ScriptedDraws draws (0.5f, 0);
    draws.floats = { 0.99f };
    generateBass (state, draws, plainBass ("Groove"));

    ASSERT_FALSE (state.bass.empty());
    EXPECT_EQ (state.bass[0].start, 0);
    EXPECT_EQ (state.bass[0].length, 4);
}

TEST (BassGenerator, FallbacksKeepEveryBarAndTheRunFromStayingSilent)
{
    struct Case { const char* family; bool chordChangesRightAfterEachBar; std::vector<NoteEvent> expected; };
    const Case cases[] {
        // Every step rests: each bar gets its root, 8 steps long ("Sustain": 16).
        { "Groove", false, { { 42, 0, 8, 102 }, { 50, 16, 8, 102 }, { 45, 32, 8, 102 }, { 47, 48, 8, 102 } } },
        { "Sustain", false, { { 42, 0, 16, 102 }, { 50, 16, 16, 102 }, { 45, 32, 16, 102 }, { 47, 48, 16, 102 } } },
        // A chord change one step after each bar start leaves no room even for that, so the
        // whole run falls back to roots at every bar (every other bar for "Sustain").
        { "Groove", true, { { 42, 0, 8, 104 }, { 50, 16, 8, 104 }, { 45, 32, 8, 104 }, { 47, 48, 8, 104 } } },
        { "Sustain", true, { { 42, 0, 16, 104 }, { 45, 32, 16, 104 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.family) + (c.chordChangesRightAfterEachBar ? ", short chords" : ""));

        std::vector<ChordEvent> chords;
        for (const auto root : { 54, 62, 57, 59 })
        {
            const auto barStart = static_cast<int> (chords.size()) / (c.chordChangesRightAfterEachBar ? 2 : 1) * 16;
            if (c.chordChangesRightAfterEachBar)
            {
                chords.push_back ({ root, { root + 12, root + 15, root + 19 }, barStart, 1 });
                chords.push_back ({ root + 1, { root + 13, root + 16, root + 20 }, barStart + 1, 15 });
            }
            else
            {
                chords.push_back ({ root, { root + 12, root + 15, root + 19 }, barStart, 16 });
            }
        }

        auto style = plainBass (c.family);
        style.restChance = 100.0f;   // every step rests
        auto state = fSharpMinor (4, chords);
        ScriptedDraws draws (0.5f, 0);
        draws.floats = { 0.99f };
        generateBass (state, draws, style);

        EXPECT_EQ (state.bass, c.expected);
    }
}

TEST (BassGenerator, SustainedBassHoldsEachRootUntilItChanges)
{
    // Two-bar chords on four roots: one note per chord, the second bar lengthening it by 16.
    auto state = fSharpMinor (8, chordsOn ({ 54, 62, 57, 59 }, 32));
    ScriptedDraws draws (0.5f, 0);
    draws.floats = { 0.0f, 0.0f };   // both mode draws succeed

    auto style = plainBass ("Groove");
    style.sustainedBassChance = 0.4f;
    style.sustainedBassWeight = 0.3f;
    generateBass (state, draws, style);

    const std::vector<NoteEvent> expected {
        { 42, 0, 32, 92 }, { 50, 32, 32, 92 }, { 45, 64, 32, 92 }, { 47, 96, 32, 92 },
    };
    EXPECT_EQ (state.bass, expected);

    // A draw for 32 steps is cut at the next root change; a bar may take the chord's third pitch.
    auto shortChords = fSharpMinor (2, chordsOn ({ 54, 62 }, 16));
    ScriptedDraws longDraws (0.5f, 0);
    longDraws.floats = { 0.0f, 0.0f, 0.9f, 0.1f, 0.1f };
    generateBass (shortChords, longDraws, style);

    const std::vector<NoteEvent> expectedShort { { 42, 0, 16, 92 }, { 57, 16, 16, 92 } };  // 81 - 12 clamped to 57
    EXPECT_EQ (shortChords.bass, expectedShort);
}

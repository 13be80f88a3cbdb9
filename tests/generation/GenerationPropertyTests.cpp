/*
 * Generates whole ideas from seeds and checks rules that must hold whatever the random draws give.
 * One parameterized test runs per style name, loops over mode, length and seed, and hands each
 * finished state to the melody, bass and arp checkers. Those checkers only read the state and lean
 * on the shared invariants for the note-level rules. The remaining tests cover reproducibility by
 * seed and the behaviour of single generators when there are no chords to follow.
 */
#include "generation/ArpGenerator.h"
#include "generation/BassGenerator.h"
#include "generation/ChordGenerator.h"
#include "generation/ChordLookup.h"
#include "generation/MelodyGenerator.h"
#include "generation/StyleCatalogue.h"
#include "model/Parts.h"
#include "PartInvariants.h"

#include <gtest/gtest.h>

#include <functional>

// Whole ideas generated the way Generate All makes them, checked for what each part
// promises whatever the draws: over every style, both modes, every length and many seeds.

namespace
{
    using namespace partInvariants;

    void checkMelody (const MusicalState& state, const StyleProfile& style, const HarmonyProfile& harmony)
    {
        // Phrase 0's first note always sounds.
        ASSERT_FALSE (state.melody.empty());

        for (const auto& note : state.melody)
            expectMelodyNote (note, state.totalSteps());

        expectNoOverlaps (state.melody);
        expectMelodyEnding (state, style, harmony);
    }

    void checkBass (const MusicalState& state, const StyleProfile& style)
    {
        // The emptiness check has to come before front() is read. A fatal assertion here leaves
        // only this helper, so the calling test looks for failures itself.
        const auto& bass = state.bass;
        const auto total = state.totalSteps();

        ASSERT_FALSE (bass.empty());

        const bool sustained = bass.front().velocity == 92;   // no pattern note is ever 92
        // Sustained notes may ring across a chord change; the notes of other patterns must end by
        // the next chord's start or the end of the idea.
        const bool crossesChanges = sustained || style.bassMode == "Sustain";

        for (const auto& note : bass)
        {
            expectBassNote (note, style, total, sustained);
            if (! crossesChanges)
                expectWithinChordChange (note, state);
        }

        if (! sustained)
            expectNoOverlaps (bass);

        // No bar stays silent with the next: a bar's pattern spans two bars, and a bar whose
        // pattern placed nothing gets its root unless a note still sounds at its start.
        for (int bar = 0; bar < state.bars; ++bar)
        {
            // The window is two bars, clipped at the end: with 3 bars, bar 2 looks at steps 32 to
            // 48 rather than 64, so the last bar must sound by itself.
            const auto from = bar * 16;
            const auto to = std::min (from + 32, total);
            const bool sounds = std::any_of (bass.begin(), bass.end(), [&] (const NoteEvent& note)
                                             { return note.start < to && note.start + note.length > from; });
            EXPECT_TRUE (sounds) << "silent from bar " << bar;
        }
    }

    void checkArp (const MusicalState& state, const HarmonyProfile& harmony)
    {
        for (const auto& note : state.arp)
            expectArpNote (note, state, harmony);

        expectStartsAscend (state.arp);
    }

    class EveryStyle : public ::testing::TestWithParam<juce::String> {};

    std::vector<juce::String> allStyles()
    {
        const auto names = styleNames();
        return { names.begin(), names.end() };
    }

    std::string testNameOf (const ::testing::TestParamInfo<juce::String>& param)
    {
        // Google Test accepts only letters, digits and underscores in parameter names, so "Liquid
        // DnB" becomes "LiquidDnB". Two styles must not shrink to the same name, since names have
        // to be unique.
        return param.param.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
    }
}

TEST_P (EveryStyle, EveryPartKeepsItsPromisesOverManySeeds)
{
    const auto styleName = GetParam();
    const auto style = lookUpStyleProfile (styleName);
    const auto harmony = lookUpHarmonyProfile (styleName);
    // The keys 24 and 108 are also the lowest and highest pitches a melody note may have, so they
    // press hardest on the range checks.
    const int keys[] { 24, 48, 51, 54, 57, 59, 108 };

    for (const bool isMinor : { true, false })
    {
        for (int bars = 2; bars <= 32; ++bars)
        {
            for (juce::int64 seed = 1; seed <= 12; ++seed)
            {
                // Seed 1 with 2 bars picks index 3, key 54. Twelve consecutive seeds visit all
                // seven keys at each length.
                const auto key = keys[(size_t) (seed + bars) % std::size (keys)];
                const auto state = generateIdea (styleName, isMinor, key, bars, seed * 7919 + bars);

                SCOPED_TRACE (styleName + (isMinor ? " minor" : " major") + ", key " + juce::String (key)
                              + ", " + juce::String (bars) + " bars, seed " + juce::String (seed * 7919 + bars));
                ASSERT_FALSE (state.chords.empty());

                checkMelody (state, style, harmony);
                checkBass (state, style);
                checkArp (state, harmony);

                // Stopping at the first bad idea keeps the report to one trace instead of
                // thousands.
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Generation, EveryStyle, ::testing::ValuesIn (allStyles()), testNameOf);

TEST (Generation, TheSameSeedGivesTheSameIdea)
{
    for (const auto& style : { juce::String ("Liquid DnB"), juce::String ("Ambient"), juce::String ("Not a style") })
    {
        const auto first = generateIdea (style, true, 54, 16, 42);
        EXPECT_EQ (first, generateIdea (style, true, 54, 16, 42)) << style;
        EXPECT_NE (first, generateIdea (style, true, 54, 16, 43)) << style;
    }
}

TEST (Generation, EmptyChordsGiveEmptyPartsAndMakeNoDraws)
{
    // The lambdas select the overloads that take a juce::Random.
    const std::pair<Part, std::function<void (MusicalState&, juce::Random&)>> generators[] {
        { Part::Melody, [] (MusicalState& s, juce::Random& r) { generateMelody (s, r); } },
        { Part::Bass, [] (MusicalState& s, juce::Random& r) { generateBass (s, r); } },
        { Part::Arp, [] (MusicalState& s, juce::Random& r) { generateArp (s, r); } },
    };

    for (const auto& [part, generate] : generators)
    {
        MusicalState state;
        // Each list starts with a note, so an empty result proves that the generator cleared it.
        state.melody = state.bass = state.arp = { { 60, 0, 4, 100 } };
        juce::Random random (99), untouched (99);

        generate (state, random);

        EXPECT_TRUE (noteListFor (state, part)->empty()) << (int) part;
        // Both sources share a seed, so equal next values show that the generator drew nothing.
        EXPECT_EQ (random.nextInt64(), untouched.nextInt64()) << (int) part;
    }
}

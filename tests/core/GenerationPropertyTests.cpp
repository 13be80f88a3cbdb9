/*
 * Runs the chord, bass, arp and melody generators on seeded random numbers and tests the results
 * against ranges and timing rules instead of fixed notes. generateIdea builds one state, and
 * checkMelody, checkBass and checkArp read it against limits from the style's profiles. A
 * parameterised test sweeps mode, length, key and seed for each catalogue style; two plain tests
 * cover repeatability and the case without chords.
 */
#include "generation/ArpGenerator.h"
#include "generation/BassGenerator.h"
#include "generation/ChordGenerator.h"
#include "generation/ChordLookup.h"
#include "generation/MelodyGenerator.h"
#include "generation/StyleCatalogue.h"

#include <gtest/gtest.h>

#include <functional>

// Whole ideas generated the way Generate All makes them, checked for what each part
// promises whatever the draws: over every style, both modes, every length and many seeds.

namespace
{
    // Chords must come first, because the other three generators leave their part empty when there
    // are none. All four draw from the same Random, so changing their order or the number of draws
    // in one changes what the later ones produce for a given seed.
    MusicalState generateIdea (const juce::String& style, bool isMinor, int key, int bars, juce::int64 seed)
    {
        MusicalState state;
        state.style = style;
        state.isMinor = isMinor;
        state.key = key;
        state.bars = bars;

        juce::Random random (seed);
        generateChords (state, random);
        generateBass (state, random);
        generateArp (state, random);
        generateMelody (state, random);
        return state;
    }

    bool isChordToneInRange (int pitch, const ChordEvent& chord, int low, int high)
    {
        if (pitch < low || pitch > high)
            return false;
        // Octaves are ignored in both directions: 48 against a chord tone of 60 gives -12, and -12
        // % 12 is 0 in C++ as well.
        for (const auto q : chord.pitches)
            if ((pitch - q) % 12 == 0)
                return true;
        return false;
    }

    bool chordHasToneInRange (const ChordEvent& chord, int low, int high)
    {
        // Tries each chord tone up to two octaves away, so 60 is tested as 36, 48, 60, 72 and 84.
        // False means that no such tone fits the range, and checkMelody then drops its demand on
        // the last note.
        for (const auto q : chord.pitches)
            for (int shifted = q - 24; shifted <= q + 24; shifted += 12)
                if (shifted >= low && shifted <= high)
                    return true;
        return false;
    }

    void checkMelody (const MusicalState& state, const StyleProfile& style, const HarmonyProfile& harmony)
    {
        const auto& melody = state.melody;
        const auto total = state.totalSteps();
        // Staccato frees only the last note, from both the end limit and the minimum length; order
        // and overlap are checked in every mode.
        const bool staccato = style.melodyMode == "Staccato";

        // Phrase 0's first note always sounds.
        ASSERT_FALSE (melody.empty());

        for (size_t n = 0; n < melody.size(); ++n)
        {
            const auto& note = melody[n];
            EXPECT_GE (note.pitch, 24);
            EXPECT_LE (note.pitch, 108);
            EXPECT_GE (note.velocity, 55);
            EXPECT_LE (note.velocity, 118);
            EXPECT_GE (note.start, 0);
            EXPECT_LT (note.start, total);
            EXPECT_GE (note.length, 1);

            if (n + 1 < melody.size())
            {
                EXPECT_LT (note.start, melody[n + 1].start);
                // Equality is allowed: a note may end exactly where the next one starts.
                EXPECT_LE (note.start + note.length, melody[n + 1].start) << "overlap at " << note.start;
            }
            else if (! staccato)
            {
                EXPECT_LE (note.start + note.length, total);
                // The last note lasts at least 6 steps, or whatever is left when it starts later
                // than that: with 64 steps in total, a start at 60 asks for only 4.
                EXPECT_GE (note.length, std::min (6, total - note.start));
            }
        }

        const auto& last = melody.back();
        const auto& chord = chordAt (state.chords, last.start);
        if (chordHasToneInRange (chord, harmony.melodyLow, harmony.melodyHigh))
        {
            EXPECT_TRUE (isChordToneInRange (last.pitch, chord, harmony.melodyLow, harmony.melodyHigh))
                << "last melody note " << last.pitch;
        }
    }

    void checkBass (const MusicalState& state, const StyleProfile& style)
    {
        const auto& bass = state.bass;
        const auto total = state.totalSteps();

        ASSERT_FALSE (bass.empty());

        // The first note classifies the whole line: if it has velocity 92, every other note must
        // have it too, and the looser sustained rules apply throughout.
        const bool sustained = bass.front().velocity == 92;   // no pattern note is ever 92
        // A style in Sustain mode may hold notes over chord changes even when its line is not
        // classed as sustained; the velocity, length and overlap rules for patterns still apply to
        // it.
        const bool crossesChanges = sustained || style.bassMode == "Sustain";

        for (size_t n = 0; n < bass.size(); ++n)
        {
            const auto& note = bass[n];
            EXPECT_GE (note.pitch, style.bassLow);
            EXPECT_LE (note.pitch, style.bassHigh);
            EXPECT_GE (note.start, 0);
            EXPECT_LE (note.start + note.length, total);

            if (sustained)
            {
                EXPECT_EQ (note.velocity, 92);
                EXPECT_GE (note.length, 4);
            }
            else
            {
                EXPECT_GE (note.velocity, 58);
                EXPECT_LE (note.velocity, 120);
                EXPECT_GE (note.length, 2);
                if (n + 1 < bass.size())
                {
                    EXPECT_LT (note.start, bass[n + 1].start);
                    EXPECT_LE (note.start + note.length, bass[n + 1].start) << "overlap at " << note.start;
                }
            }

            if (! crossesChanges)
            {
                // The last chord has no successor, so its notes are bounded by the end of the
                // idea.
                const auto* next = nextChordAfter (state.chords, note.start);
                EXPECT_LE (note.start + note.length, next != nullptr ? next->start : total)
                    << "crosses a chord change at " << note.start;
            }
        }

        // No bar stays silent with the next: a bar's pattern spans two bars, and a bar whose
        // pattern placed nothing gets its root unless a note still sounds at its start.
        for (int bar = 0; bar < state.bars; ++bar)
        {
            // A bar is 16 steps, so the window covers two bars, cut to one for the last bar. A
            // note counts if it overlaps the window at all: one from 0 to 16 has ended by step 16
            // and does not sound in the window starting there.
            const auto from = bar * 16;
            const auto to = std::min (from + 32, total);
            const bool sounds = std::any_of (bass.begin(), bass.end(), [&] (const NoteEvent& note)
                                             { return note.start < to && note.start + note.length > from; });
            EXPECT_TRUE (sounds) << "silent from bar " << bar;
        }
    }

    void checkArp (const MusicalState& state, const HarmonyProfile& harmony)
    {
        const auto& arp = state.arp;

        // An empty arp passes, unlike an empty melody or bass.
        for (size_t n = 0; n < arp.size(); ++n)
        {
            const auto& note = arp[n];
            EXPECT_GE (note.pitch, harmony.melodyLow - 12);
            EXPECT_LE (note.pitch, harmony.melodyHigh);
            EXPECT_TRUE (note.velocity == 72 || note.velocity == 78 || note.velocity == 84 || note.velocity == 90)
                << note.velocity;
            EXPECT_GE (note.length, 1);
            if (n + 1 < arp.size())
            {
                // Only the starts are compared, so an arp note may ring on past the start of the
                // next one.
                EXPECT_LT (note.start, arp[n + 1].start);
            }

            // Every step length in use divides every chord length, so no note, doubled or
            // plain, passes the end of its chord.
            const auto& chord = chordAt (state.chords, note.start);
            EXPECT_LE (note.start + note.length, chord.start + chord.length) << "past its chord at " << note.start;
        }
    }

    class EveryStyle : public ::testing::TestWithParam<juce::String> {};

    std::vector<juce::String> allStyles()
    {
        const auto names = styleNames();
        return { names.begin(), names.end() };
    }

    std::string testNameOf (const ::testing::TestParamInfo<juce::String>& param)
    {
        // GoogleTest does not accept spaces or punctuation in a parameter name, so "Liquid DnB"
        // becomes "LiquidDnB". Two styles that differ only in the removed characters would clash.
        return param.param.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
    }
}

TEST_P (EveryStyle, EveryPartKeepsItsPromisesOverManySeeds)
{
    const auto styleName = GetParam();
    const auto style = lookUpStyleProfile (styleName);
    const auto harmony = lookUpHarmonyProfile (styleName);
    const int keys[] { 24, 48, 51, 54, 57, 59, 108 };

    for (const bool isMinor : { true, false })
    {
        for (int bars = 2; bars <= 32; ++bars)
        {
            for (juce::int64 seed = 1; seed <= 12; ++seed)
            {
                // Twelve seeds in a row step through all seven keys at every length, including the
                // outer ones, 24 and 108. The key depends on seed and bars alone, so both modes
                // are tested with the same keys.
                const auto key = keys[(size_t) (seed + bars) % std::size (keys)];
                // The multiplier is far larger than the longest length, so no two pairs of seed
                // and length share a random seed: seed 1 with 2 bars gives 7921, seed 2 with 2
                // bars gives 15840.
                const auto state = generateIdea (styleName, isMinor, key, bars, seed * 7919 + bars);

                SCOPED_TRACE (styleName + (isMinor ? " minor" : " major") + ", key " + juce::String (key)
                              + ", " + juce::String (bars) + " bars, seed " + juce::String (seed * 7919 + bars));
                ASSERT_FALSE (state.chords.empty());

                checkMelody (state, style, harmony);
                checkBass (state, style);
                checkArp (state, harmony);

                // An ASSERT inside a check leaves only that check, so the loop has to be stopped
                // here. The first bad idea ends the test for its style, and its trace holds all
                // that is needed to generate it again.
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
        // A neighbouring seed has to give a different idea; otherwise a generator that ignored its
        // seed would pass the comparison above.
        EXPECT_NE (first, generateIdea (style, true, 54, 16, 43)) << style;
    }
}

TEST (Generation, EmptyChordsGiveEmptyPartsAndMakeNoDraws)
{
    const std::pair<TrackKind, std::function<void (MusicalState&, juce::Random&)>> generators[] {
        { TrackKind::Melody, [] (MusicalState& s, juce::Random& r) { generateMelody (s, r); } },
        { TrackKind::Bass, [] (MusicalState& s, juce::Random& r) { generateBass (s, r); } },
        { TrackKind::Arp, [] (MusicalState& s, juce::Random& r) { generateArp (s, r); } },
    };

    for (const auto& [part, generate] : generators)
    {
        MusicalState state;
        // Each part starts with a note in it, so an empty result shows that the generator cleared
        // the part and did not merely return early.
        state.melody = state.bass = state.arp = { { 60, 0, 4, 100 } };
        juce::Random random (99), untouched (99);

        generate (state, random);

        EXPECT_TRUE (noteListFor (state, part)->empty()) << (int) part;
        // Both generators started from 99, so their next values agree only if generate took
        // nothing from random.
        EXPECT_EQ (random.nextInt64(), untouched.nextInt64()) << (int) part;
    }
}

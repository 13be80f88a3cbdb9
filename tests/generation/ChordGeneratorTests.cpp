/*
 * Pins down chord generation bottom up: first the template and rhythm tables, then the voicing
 * helpers with worked numbers, then whole progressions from buildProgression, then generateChords
 * acting on a MusicalState. A chord goes from scale degree to chordTones, through chooseVoicing,
 * which picks the cheapest inversion, to ninthAbove, which may add a fifth note. The finished
 * pitches, ninth included, become the previous chord that the next voicing is measured against, so
 * tests that replay a run must carry them along in order. Steps are sixteen to the bar, and the
 * draws taken from the random source are part of the contract.
 */
#include "generation/ChordGenerator.h"
#include "generation/StyleCatalogue.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>

// The chord progression generator.

using chords::Voicing;
using Pitches = std::vector<std::int32_t>;

namespace
{
    // Only these two fields are set; the rest of the profile keeps its defaults. With ninthChance
    // at 1.0 or 0.0 the ninths no longer depend on the seed, which is what lets a test expect
    // exact pitches.
    HarmonyProfile harmonyWith (std::int32_t extensionLevel, float ninthChance)
    {
        HarmonyProfile h;
        h.extensionLevel = extensionLevel;
        h.ninthChance = ninthChance;
        return h;
    }

    // The note and chord lists are left as MusicalState creates them, so a test that needs
    // existing content must add it afterwards.
    MusicalState settings (std::int32_t key, bool isMinor, std::int32_t bars, const juce::String& style)
    {
        MusicalState s;
        s.key = key;
        s.isMinor = isMinor;
        s.bars = bars;
        s.style = style;
        return s;
    }

    // Degree of a chord from its root.
    int degreeOf (const MusicalState& s, const ChordEvent& chord)
    {
        // The match is exact, with no folding by octaves: in key 54 minor a root of 62 gives
        // degree 5, since 54 + 8 = 62, while 74 gives -1. Check for -1 before using the result as
        // an index.
        const auto& scale = scaleFor (s.isMinor);
        for (int d = 0; d < 7; ++d)
            if (s.key + scale[(size_t) d] == chord.root)
                return d;
        return -1;
    }
}

TEST (ChordGenerator, TablesAreWellFormed)
{
    // Every template is four degrees of the scale.
    for (const bool minor : { true, false })
        for (const auto& degrees : chords::progressionTemplates.forMode (minor))
            for (const auto degree : degrees)
            {
                // A degree indexes a seven-entry scale, so 0..6 is the whole range that can be
                // looked up.
                EXPECT_GE (degree, 0);
                EXPECT_LE (degree, 6);
            }

    // Every rhythm pattern fills four bars with three to five chords.
    for (const auto& pattern : chords::rhythmPatterns)
    {
        EXPECT_GE (pattern.count, 3);
        EXPECT_LE (pattern.count, 5);
        // Only the first count entries of lengths belong to the pattern, so the sum stops there.
        // Four bars of sixteen steps make 64; a pattern with another total would drift against the
        // bar lines each time it repeats.
        EXPECT_EQ (std::accumulate (pattern.lengths.begin(), pattern.lengths.begin() + pattern.count, 0), 64);
    }

    // Each harmonic rhythm draws from patterns that exist; values outside 0..3 count as 1.
    const auto setOf = [] (int rhythm)
    {
        const auto& set = chords::rhythmPatternSetFor (rhythm);
        // Copies just the used part of the set, so that two sets can be compared without regard to
        // the slots after count.
        return std::vector<int> (set.patterns.begin(), set.patterns.begin() + set.count);
    };
    for (int rhythm = 0; rhythm < 4; ++rhythm)
    {
        EXPECT_FALSE (setOf (rhythm).empty());
        // The cast to size_t turns a negative index into a huge number, so this one comparison
        // rejects values below zero as well as those past the end.
        for (const auto pattern : setOf (rhythm))
            EXPECT_LT ((size_t) pattern, chords::rhythmPatterns.size()) << rhythm;
    }
    EXPECT_EQ (setOf (-1), setOf (1));
    EXPECT_EQ (setOf (4), setOf (1));
}

TEST (ChordGenerator, ChordTonesAreTheDiatonicThirdFifthAndSeventh)
{
    // Tones are stacked in thirds by stepping two scale degrees at a time. Degree 5 over key 54
    // starts at 54 + 8 = 62, and its next tone wraps past the seventh degree to the tonic an
    // octave up, 66.
    EXPECT_EQ (chords::chordTones (54, true, 0, 2), (Voicing { 54, 57, 61, 64 }));
    EXPECT_EQ (chords::chordTones (54, true, 5, 2), (Voicing { 62, 66, 69, 73 }));
    // Level 0 puts the root an octave up, 54 + 12 = 66, in the slot where levels 1 and 2 put the
    // seventh, 64. A voicing therefore has four entries even for a triad.
    EXPECT_EQ (chords::chordTones (54, true, 0, 0), (Voicing { 54, 57, 61, 66 }));
    EXPECT_EQ (chords::chordTones (54, true, 0, 1), (Voicing { 54, 57, 61, 64 }));
    // Degree 6 in minor over key 59: root 69, never folded.
    EXPECT_EQ (chords::chordTones (59, true, 6, 2)[0], 69);
    // Major: degree 4 is a dominant seventh, degree 6 half-diminished.
    EXPECT_EQ (chords::chordTones (48, false, 4, 2), (Voicing { 55, 59, 62, 65 }));
    EXPECT_EQ (chords::chordTones (48, false, 6, 2), (Voicing { 59, 62, 65, 69 }));
}

TEST (ChordGenerator, WorkedExampleFirstTonicChord)
{
    const auto tones = chords::chordTones (54, true, 0, 2);
    const auto candidates = chords::fittedCandidates (tones);

    // The candidate index is the inversion: how many of the lowest tones have gone to the top.
    // Index 1 raises 54 to 66 and leaves the others; index 0 keeps the order 54 57 61 64 but sits
    // a whole octave higher.
    EXPECT_EQ (candidates[0], (Voicing { 66, 69, 73, 76 }));
    EXPECT_EQ (candidates[1], (Voicing { 57, 61, 64, 66 }));
    EXPECT_EQ (candidates[2], (Voicing { 61, 64, 66, 69 }));
    EXPECT_EQ (candidates[3], (Voicing { 64, 66, 69, 73 }));

    EXPECT_NEAR (chords::firstChordCost (candidates[0]), 1.3f, 1e-5f);
    EXPECT_NEAR (chords::firstChordCost (candidates[1]), 1.4f, 1e-5f);
    EXPECT_NEAR (chords::firstChordCost (candidates[2]), 1.5f, 1e-5f);
    EXPECT_NEAR (chords::firstChordCost (candidates[3]), 1.4f, 1e-5f);

    // An empty previous chord selects the first-chord cost, so the cheapest of the four above, 1.3
    // for root position, wins.
    EXPECT_EQ (chords::chooseVoicing (tones, {}), (Voicing { 66, 69, 73, 76 }));
    EXPECT_EQ (chords::ninthAbove (54, true, 0, 76), 80);  // 68 lifted to 80
}

TEST (ChordGenerator, WorkedExampleFollowingDegreeFive)
{
    // This is the first chord of the preceding example with its ninth, 80, on top: five pitches
    // against a four-note voicing.
    const Pitches previous { 66, 69, 73, 76, 80 };
    const auto tones = chords::chordTones (54, true, 5, 2);
    const auto chosen = chords::chooseVoicing (tones, previous);

    // Three voices stay at 66, 69 and 73 and only the top one moves, from 76 to 74.
    EXPECT_EQ (chosen, (Voicing { 66, 69, 73, 74 }));
    EXPECT_NEAR (chords::laterChordCost (chosen, previous), 2.24f, 1e-5f);
    // The scale note above root 62 is 64; an octave up it is 76, already over the top voice at 74,
    // so no further lift is needed.
    EXPECT_EQ (chords::ninthAbove (54, true, 5, 74), 76);

    // Every other admissible candidate costs more.
    for (const auto& candidate : chords::fittedCandidates (tones))
        for (const int shift : { -12, 0, 12 })
        {
            Voicing shifted = candidate;
            for (auto& n : shifted)
                n += shift;
            // Out-of-range shifts are skipped because the chooser may not use them, however cheap
            // they are. The chosen voicing is skipped since it cannot cost more than itself.
            if (shifted[0] < 48 || shifted[3] > 96 || shifted == chosen)
                continue;
            // The margin of 1e-4 rules out a tie, so the expected voicing does not hang on the
            // order in which candidates are tried.
            EXPECT_GT (chords::laterChordCost (shifted, previous), 2.24f + 1e-4f);
        }
}

TEST (ChordGenerator, WorkedExampleThroughTheRun)
{
    // The two hand-worked chords must also come out of the full loop, which shows that the ninth
    // of the first chord is handed on with it. Two bars are 32 steps, enough for two chords of
    // pattern 0.
    juce::Random random (1);
    const auto progression = chords::buildProgression (54, true, 2, harmonyWith (2, 1.0f), { 0, 5, 2, 6 },
                                                       chords::rhythmPatterns[0], random);
    // ASSERT rather than EXPECT, because the lines below index into the progression and a shorter
    // one would be read out of bounds.
    ASSERT_EQ (progression.size(), 2u);
    EXPECT_EQ (progression[0].root, 54);
    EXPECT_EQ (progression[0].pitches, (Pitches { 66, 69, 73, 76, 80 }));
    EXPECT_EQ (progression[1].root, 62);
    EXPECT_EQ (progression[1].pitches, (Pitches { 66, 69, 73, 74, 76 }));

    juce::Random again (1);
    const auto withoutNinths = chords::buildProgression (54, true, 2, harmonyWith (2, 0.0f), { 0, 5, 2, 6 },
                                                         chords::rhythmPatterns[0], again);
    // Both voicings are the same as with ninths, so here the presence of 80 in the previous chord
    // does not sway the choice of the second.
    EXPECT_EQ (withoutNinths[0].pitches, (Pitches { 66, 69, 73, 76 }));
    EXPECT_EQ (withoutNinths[1].pitches, (Pitches { 66, 69, 73, 74 }));
}

TEST (ChordGenerator, TwoBarsWithPatternOneIsOneChord)
{
    juce::Random random (7);
    const auto progression = chords::buildProgression (54, true, 2, harmonyWith (2, 0.5f), { 3, 1, 4, 2 },
                                                       chords::rhythmPatterns[1], random);
    ASSERT_EQ (progression.size(), 1u);
    EXPECT_EQ (progression[0].start, 0);
    // Pattern 1 opens with a chord of 32 steps, which is all of two bars, so the rest of the
    // pattern and of the template goes unused.
    EXPECT_EQ (progression[0].length, 32);
    EXPECT_EQ (progression[0].root, 54 + minorScale[3]);
}

TEST (ChordGenerator, FiveBarsWithPatternFourShortensOnlyTheLastChord)
{
    juce::Random random (7);
    const chords::ProgressionTemplate degrees { 2, 5, 0, 6 };
    const auto progression = chords::buildProgression (48, false, 5, harmonyWith (1, 0.5f), degrees,
                                                       chords::rhythmPatterns[4], random);
    ASSERT_EQ (progression.size(), 5u);
    // Pattern 4 is 8, 24, 32, a total of 64, and then starts over. Five bars end at step 80: the
    // second 8 runs from 64 to 72, and the 24 that follows is cut to the 8 steps left.
    const std::int32_t lengths[] = { 8, 24, 32, 8, 8 };
    const std::int32_t starts[] = { 0, 8, 32, 64, 72 };
    // The template has four degrees, so the fifth chord goes back to the first of them, 2.
    const std::int32_t degreeOrder[] = { 2, 5, 0, 6, 2 };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (progression[i].length, lengths[i]) << i;
        EXPECT_EQ (progression[i].start, starts[i]) << i;
        EXPECT_EQ (progression[i].root, 48 + majorScale[(size_t) degreeOrder[i]]) << i;
    }
}

TEST (ChordGenerator, EightBarsWithPatternOneCyclesDegreesAndLengthsIndependently)
{
    juce::Random random (7);
    const chords::ProgressionTemplate degrees { 0, 3, 5, 6 };
    const auto progression = chords::buildProgression (54, true, 8, harmonyWith (2, 0.5f), degrees,
                                                       chords::rhythmPatterns[1], random);
    ASSERT_EQ (progression.size(), 6u);
    const std::int32_t starts[] = { 0, 32, 48, 64, 96, 112 };
    const std::int32_t lengths[] = { 32, 16, 16, 32, 16, 16 };
    // Three lengths run against four degrees, so the fourth chord takes length 32 again but degree
    // 6. The two cycles would line up again only after twelve chords.
    const std::int32_t degreeOrder[] = { 0, 3, 5, 6, 0, 3 };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (progression[i].start, starts[i]) << i;
        EXPECT_EQ (progression[i].length, lengths[i]) << i;
        EXPECT_EQ (progression[i].root, 54 + minorScale[(size_t) degreeOrder[i]]) << i;
    }
}

TEST (ChordGenerator, TriadWithOctaveLosesTheRepeatedRootInOtherInversions)
{
    // Key 48 major, extensionLevel 0: C (60 64 67 72) then F. The best F is the
    // second inversion 60 65 65 69, which keeps three distinct notes.
    juce::Random random (3);
    // The same random source serves both runs of this test, although the second starts from a
    // later seed; the expected pitches do not depend on the draws with ninthChance at 0 and 1.
    const auto plain = chords::buildProgression (48, false, 2, harmonyWith (0, 0.0f), { 0, 3, 0, 3 },
                                                 chords::rhythmPatterns[0], random);
    ASSERT_EQ (plain.size(), 2u);
    EXPECT_EQ (plain[0].pitches, (Pitches { 60, 64, 67, 72 }));
    EXPECT_EQ (plain[1].pitches, (Pitches { 60, 65, 69 }));

    // With ninths: C gets 74 (62 lifted twice); the five-note C is compared on its
    // lowest four, so F is voiced the same and gets 79 (67 lifted once).
    const auto withNinths = chords::buildProgression (48, false, 2, harmonyWith (0, 1.0f), { 0, 3, 0, 3 },
                                                      chords::rhythmPatterns[0], random);
    EXPECT_EQ (withNinths[0].pitches, (Pitches { 60, 64, 67, 72, 74 }));
    EXPECT_EQ (withNinths[1].pitches, (Pitches { 60, 65, 69, 79 }));
}

TEST (ChordGenerator, NinthAboveTheCeilingIsLeftOut)
{
    // Key 54 minor, tonic: the ninth is a G#; above a voicing topped at 92..96 the
    // next G# is 104, above the ceiling.
    EXPECT_EQ (chords::ninthAbove (54, true, 0, 91), 92);
    // The ninth must lie strictly above the top voice: 92 is not above 92, and the next octave,
    // 104, exceeds the limit of 100, so the result is -1.
    EXPECT_EQ (chords::ninthAbove (54, true, 0, 92), -1);
    EXPECT_EQ (chords::ninthAbove (54, true, 0, 96), -1);
    // Degree 6 starts from the second above the root: a semitone in major, a tone in minor.
    EXPECT_EQ (chords::ninthAbove (48, false, 6, 40), 48 + 11 + 1);
    EXPECT_EQ (chords::ninthAbove (48, true, 6, 40), 48 + 10 + 2);
    // Equality lifts here too: the starting pitch is 60, the top voice is 60, so the ninth goes to
    // 72.
    EXPECT_EQ (chords::ninthAbove (48, false, 6, 60), 72);
    EXPECT_EQ (chords::ninthAbove (76, false, 0, 88), 90);
    // The start is 76 + 2 + 12 = 90. It clears a top voice of 88, but against 90 it would have to
    // rise to 102.
    EXPECT_EQ (chords::ninthAbove (76, false, 0, 90), -1);
    // A high root starts its ninth above the ceiling already.
    EXPECT_EQ (chords::ninthAbove (88, false, 0, 60), -1);
}

TEST (ChordGenerator, DroppedNinthsInRealRunsLeaveTheVoicingAlone)
{
    // Every chord is granted its ninth; a chord that ends up with four notes must be
    // one whose ninth would lie above 100.
    int dropped = 0;
    for (int key = 24; key <= 108; ++key)
        for (const bool minor : { true, false })
            for (int seed = 0; seed < 4; ++seed)
            {
                juce::Random random (seed * 1000 + key);
                const auto t = random.nextInt (14);
                const auto& degrees = chords::progressionTemplates.forMode (minor)[(size_t) t];
                const auto progression = chords::buildProgression (key, minor, 32, harmonyWith (2, 1.0f), degrees,
                                                                   chords::rhythmPatterns[(size_t) (seed * 3 % 12)], random);
                // Starts empty for each progression, so the first chord is replayed with the
                // first-chord cost, as in the generator.
                Pitches previous;
                for (const auto& chord : progression)
                {
                    // Finds the degree again from the root, since this test has no MusicalState to
                    // hand to degreeOf.
                    const auto degree = [&]
                    {
                        for (int d = 0; d < 7; ++d)
                            if (key + scaleFor (minor)[(size_t) d] == chord.root)
                                return d;
                        return -1;
                    }();
                    ASSERT_GE (degree, 0);
                    // Replays the generator's own choice. It matches only if previous holds the
                    // pitches as stored, ninth included.
                    const auto voicing = chords::chooseVoicing (chords::chordTones (key, minor, degree, 2), previous);
                    const auto ninth = chords::ninthAbove (key, minor, degree, voicing[3]);
                    if (ninth < 0)
                    {
                        ++dropped;
                        EXPECT_EQ (chord.pitches, Pitches (voicing.begin(), voicing.end()));
                    }
                    else
                    {
                        ASSERT_EQ (chord.pitches.size(), 5u);
                        EXPECT_EQ (chord.pitches.back(), ninth);
                        EXPECT_LE (ninth, 100);
                    }
                    previous = chord.pitches;
                }
            }
    // Guards against an empty proof: without at least one dropped ninth the first branch above
    // would never have been checked.
    EXPECT_GT (dropped, 0);
}

// The parts generated after the chords draw from the same source, so how many
// numbers the chords take is part of every idea: three (template, rotation,
// pattern) and one per chord.
TEST (ChordGenerator, TakesThreeDrawsAndOnePerChord)
{
    for (const auto* style : { "Liquid DnB", "Deep House", "Trance", "Jungle", "no such style" })
        for (const bool minor : { true, false })
            for (const int bars : { 2, 5, 8, 13, 32 })
                for (juce::int64 seed : { 0LL, 1LL, 42LL, 987654321LL })
                {
                    auto state = settings (50, minor, bars, style);
                    juce::Random random (seed);
                    generateChords (state, random);

                    juce::Random reference (seed);
                    // juce::Random moves its seed one step per call whatever the bound, so the 14
                    // is arbitrary here and only the number of calls counts. Four chords mean
                    // seven calls.
                    for (size_t i = 0; i < 3 + state.chords.size(); ++i)
                        reference.nextInt (14);
                    EXPECT_EQ (random.getSeed(), reference.getSeed()) << style << " " << bars << " " << seed;
                }
}

TEST (ChordGenerator, ReplacesOnlyTheChordsAndIsReproducible)
{
    auto state = settings (54, true, 8, "Liquid DnB");
    state.melody = { { 60, 0, 4, 100 } };
    state.bass = { { 36, 0, 4, 90 } };
    // Pitch 1 lies far below the voicing floor of 48, so this chord cannot be mistaken for a
    // generated one if it survives.
    state.chords = { { 1, { 1 }, 0, 1 } };

    juce::Random first (12345);
    generateChords (state, first);
    // The copy is taken after the first run, so the second run starts with chords already present
    // and must still give the same result.
    auto again = state;
    juce::Random second (12345);
    generateChords (again, second);

    EXPECT_EQ (state.chords, again.chords);
    EXPECT_EQ (state.melody, (std::vector<NoteEvent> { { 60, 0, 4, 100 } }));
    EXPECT_EQ (state.bass, (std::vector<NoteEvent> { { 36, 0, 4, 90 } }));
    EXPECT_TRUE (state.arp.empty());
    EXPECT_EQ (state.key, 54);
    EXPECT_EQ (state.bars, 8);
    ASSERT_FALSE (state.chords.empty());
    EXPECT_EQ (state.chords.front().start, 0);
}

TEST (ChordGenerator, NoSpanGivesNoChordsAndNoDraws)
{
    auto state = settings (54, true, 0, "Liquid DnB");
    state.chords = { { 1, { 1 }, 0, 1 } };
    juce::Random random (99);
    generateChords (state, random);
    EXPECT_TRUE (state.chords.empty());
    // An untouched seed means that the parts generated afterwards see the same numbers as if no
    // chords had been asked for.
    EXPECT_EQ (random.getSeed(), juce::Random (99).getSeed());
}

TEST (ChordGenerator, InvariantsForEveryStyleKeyModeAndLength)
{
    // One source runs through all the combinations, so each progression starts from a different
    // seed; adding or reordering a loop value changes the draws of everything after it.
    juce::Random random (2024);
    int progressions = 0;

    for (const auto& style : styleNames())
        for (int key = 24; key <= 108; key += 7)
            for (const bool minor : { true, false })
                for (const int bars : { 2, 3, 5, 8, 17, 32 })
                {
                    auto state = settings (key, minor, bars, style);
                    generateChords (state, random);
                    ++progressions;

                    const auto harmony = lookUpHarmonyProfile (style);
                    ASSERT_FALSE (state.chords.empty());
                    std::int32_t pos = 0;
                    Pitches previous;

                    for (size_t i = 0; i < state.chords.size(); ++i)
                    {
                        const auto& chord = state.chords[i];
                        const bool last = i + 1 == state.chords.size();
                        EXPECT_EQ (chord.start, pos);
                        EXPECT_GE (chord.length, 1);
                        // The last chord is exempt because the end of the span may cut it to a
                        // length no pattern contains.
                        if (! last)
                        {
                            EXPECT_TRUE (chord.length == 8 || chord.length == 16 || chord.length == 24 || chord.length == 32)
                                << chord.length;
                        }
                        pos += chord.length;

                        const auto degree = degreeOf (state, chord);
                        ASSERT_GE (degree, 0) << chord.root;
                        EXPECT_GE (chord.root, key);
                        EXPECT_LE (chord.root, key + 11);

                        // Three notes are a triad whose doubled root has merged and which has no
                        // ninth; five are four distinct voices plus a ninth.
                        ASSERT_GE (chord.pitches.size(), 3u);
                        ASSERT_LE (chord.pitches.size(), 5u);
                        // Strictly rising order also proves that a pitch held by two voices is
                        // stored once.
                        for (size_t k = 1; k < chord.pitches.size(); ++k)
                            EXPECT_LT (chord.pitches[k - 1], chord.pitches[k]);
                        EXPECT_GE (chord.pitches.front(), 48);
                        EXPECT_LE (chord.pitches.back(), 100);

                        // The voicing (the chord without any ninth) lies within 48..96, and its
                        // pitch classes are the chord tones of the degree.
                        const auto tones = chords::chordTones (key, minor, degree, harmony.extensionLevel);
                        const auto voicing = chords::chooseVoicing (tones, previous);
                        EXPECT_GE (voicing[0], 48);
                        EXPECT_LE (voicing[3], 96);
                        std::set<int> toneClasses, chordClasses;
                        for (auto t : tones) toneClasses.insert (t % 12);
                        for (auto p : voicing) chordClasses.insert (p % 12);
                        // Comparing sets of pitch classes ignores octaves and doublings, so any
                        // inversion passes but a lost or foreign tone fails.
                        EXPECT_EQ (toneClasses, chordClasses);

                        // In an inverted triad the raised root lands on its own octave copy and
                        // the two become one pitch. The remainder may be negative when the voice
                        // lies below the root, which does no harm in a test against zero.
                        if (harmony.extensionLevel == 0 && (voicing[0] - chord.root) % 12 != 0)
                        {
                            // A top pitch above the voicing's highest voice can only be the ninth,
                            // so it is taken off before counting: 60 65 69 79 counts as three.
                            EXPECT_EQ (chord.pitches.size() - (chord.pitches.back() > voicing[3] ? 1u : 0u), 3u);
                        }

                        previous = chord.pitches;
                    }
                    // The chords must fill the span exactly, with neither a gap nor an overhang.
                    EXPECT_EQ (pos, bars * 16);
                }

    // Twenty styles, thirteen keys from 24 to 108 in sevens, two modes and six lengths make 3120
    // runs; a style added to the catalogue changes the first factor.
    EXPECT_EQ (progressions, 20 * 13 * 2 * 6);
}

TEST (ChordGenerator, HighKeysKeepRootsUnfoldedAndVoicingsInRange)
{
    bool sawHighRoot = false;
    for (juce::int64 seed = 0; seed < 40; ++seed)
        for (const bool minor : { true, false })
        {
            auto state = settings (108, minor, 32, "Neo Soul");
            juce::Random random (seed);
            generateChords (state, random);
            for (const auto& chord : state.chords)
            {
                EXPECT_GE (chord.root, 108);
                EXPECT_LE (chord.root, 119);
                // Remembers whether a root other than the tonic turned up; with only tonic chords
                // the upper range of roots would go untested.
                sawHighRoot = sawHighRoot || chord.root > 108;
                EXPECT_LE (chord.pitches.back(), 96);  // every ninth lies above 100 and is left out
                EXPECT_GE (chord.pitches.front(), 48);
                EXPECT_LE (chord.pitches.size(), 4u);
            }
        }
    EXPECT_TRUE (sawHighRoot);
}

TEST (ChordGenerator, RunsNeverStartFromAnEarlierRunsVoicing)
{
    // The same seed gives the same progression whatever ran before.
    auto a = settings (54, true, 8, "Liquid DnB");
    // Copied before either run, so both start from identical settings and differ only in what was
    // generated in between.
    auto b = a;
    juce::Random r1 (5);
    generateChords (a, r1);

    auto other = settings (80, false, 32, "Pop");
    juce::Random scratch (77);
    generateChords (other, scratch);

    juce::Random r2 (5);
    generateChords (b, r2);
    EXPECT_EQ (a.chords, b.chords);
}

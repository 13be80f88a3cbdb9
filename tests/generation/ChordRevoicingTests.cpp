#include "generation/ChordRevoicing.h"
#include "generation/IdeaGenerator.h"
#include "generation/SelectionRegenerator.h"
#include "generation/StyleCatalogue.h"
#include "model/VoiceMovement.h"

#include "../support/VoicingMovementFigures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

// Revoicing chords: only octaves change, and each voicing keeps its own rules.

using Pitches = std::vector<std::int32_t>;

namespace
{
    const std::array<ChordVoicing, 3> revoicings { ChordVoicing::Smooth, ChordVoicing::Close, ChordVoicing::Open };

    ChordEvent chordOf (std::int32_t root, Pitches pitches, std::int32_t start = 0, std::int32_t length = 16)
    {
        ChordEvent chord;
        chord.root = root;
        chord.pitches = std::move (pitches);
        chord.start = start;
        chord.length = length;
        return chord;
    }

    // Chords one bar each, from step 0.
    std::vector<ChordEvent> progression (const std::vector<std::pair<std::int32_t, Pitches>>& chords)
    {
        std::vector<ChordEvent> result;
        for (const auto& [root, pitches] : chords)
            result.push_back (chordOf (root, pitches, 16 * (std::int32_t) result.size()));
        return result;
    }

    // The pitch classes of a chord's voices, ascending, a doubled one as often as it sounds.
    Pitches pitchClasses (const Pitches& pitches)
    {
        Pitches classes;
        for (const auto pitch : pitches)
            classes.push_back (pitch % 12);
        std::sort (classes.begin(), classes.end());
        return classes;
    }

    // What every revoiced chord keeps of the chord it came from, and where it sits.
    void expectRevoicingOf (const ChordEvent& before, const ChordEvent& after, ChordVoicing voicing, const ChordRegister& chordRegister = {})
    {
        EXPECT_EQ (after.root, before.root);
        EXPECT_EQ (after.start, before.start);
        EXPECT_EQ (after.length, before.length);
        EXPECT_EQ (pitchClasses (after.pitches), pitchClasses (before.pitches)) << "pitch classes and voices";
        EXPECT_TRUE (std::is_sorted (after.pitches.begin(), after.pitches.end()));
        EXPECT_EQ (std::adjacent_find (after.pitches.begin(), after.pitches.end()), after.pitches.end()) << "a repeated pitch";

        if (voicing == ChordVoicing::AsGenerated || after.pitches.empty())
            return;

        EXPECT_GE (after.pitches.front(), chordRegister.lowest);
        EXPECT_LE (after.pitches.back(), chordRegister.highest);
        EXPECT_TRUE (revoicing::keepsLowVoicesApart (after.pitches)) << "close voices below E3";
    }
}

TEST (VoiceMovement, MatchesEveryVoiceOfBothChordsAtLeastOnceAtTheLowestTotal)
{
    struct Case { Pitches from, to; std::int32_t movement; };
    const std::vector<Case> cases {
        { { 60, 64, 67 }, { 60, 65, 69 }, 3 },                    // one to one: 0 + 1 + 2
        { { 60, 64, 67 }, { 57, 60, 64 }, 6 },                    // C to A and C, E held, G to E
        { { 60, 70, 71 }, { 60, 61, 71 }, 2 },                    // as many voices, yet C splits and Bb B join
        { { 60, 64, 67, 70, 74 }, { 60, 65, 69, 72 }, 6 },        // five to four: 0 1 2 1 2
        { { 60, 65, 69, 72 }, { 60, 64, 67, 70, 74 }, 6 },        // and the same the other way
        { { 57, 60, 62, 63, 65 }, { 58, 60, 63, 79 }, 16 },       // the fewer voices' leap to G5 counts
        { { 58, 60, 63, 79 }, { 57, 60, 62, 63, 65 }, 16 },       // from either side
        { { 57, 60, 62, 63, 65 }, { 58, 60, 63, 67 }, 4 },
        { { 67, 60, 64 }, { 69, 60, 65 }, 3 },                    // in any order
        { { 60, 60, 67 }, { 60, 67 }, 0 },                        // a pitch sounding twice
        { { 60 }, { 48, 55, 64 }, 21 },                           // one voice to three
        { {}, { 60 }, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (voiceMovement (c.from, c.to), c.movement) << ::testing::PrintToString (c.from) << " to "
                                                             << ::testing::PrintToString (c.to);
}

namespace
{
    // The lowest total by brute force: every matching of some voices one to one, each voice
    // left out counting its nearest voice of the other chord.
    std::int32_t movementByEveryMatching (const Pitches& from, const Pitches& to, std::size_t i = 0,
                                          std::vector<bool> taken = {}, std::vector<bool> fromLeft = {})
    {
        if (taken.empty())
            taken.assign (to.size(), false);
        if (i == from.size())
        {
            std::int32_t total = 0;
            const auto nearest = [] (std::int32_t pitch, const Pitches& others)
            {
                auto best = std::numeric_limits<std::int32_t>::max();
                for (const auto other : others)
                    best = std::min (best, std::abs (pitch - other));
                return best;
            };
            for (std::size_t f = 0; f < from.size(); ++f)
                if (fromLeft[f])
                    total += nearest (from[f], to);
            for (std::size_t t = 0; t < to.size(); ++t)
                if (! taken[t])
                    total += nearest (to[t], from);
            return total;
        }

        fromLeft.push_back (true);
        auto best = movementByEveryMatching (from, to, i + 1, taken, fromLeft);
        fromLeft.back() = false;
        for (std::size_t t = 0; t < to.size(); ++t)
        {
            if (taken[t])
                continue;
            taken[t] = true;
            best = std::min (best, std::abs (from[i] - to[t]) + movementByEveryMatching (from, to, i + 1, taken, fromLeft));
            taken[t] = false;
        }
        return best;
    }
}

TEST (VoiceMovement, IsTheLowestTotalOfAnyMatching)
{
    juce::Random random (31);
    for (int trial = 0; trial < 2000; ++trial)
    {
        Pitches from, to;
        for (auto n = 1 + random.nextInt (5); n > 0; --n)
            from.push_back (48 + random.nextInt (36));
        for (auto n = 1 + random.nextInt (5); n > 0; --n)
            to.push_back (48 + random.nextInt (36));

        ASSERT_EQ (voiceMovement (from, to), movementByEveryMatching (from, to))
            << ::testing::PrintToString (from) << " to " << ::testing::PrintToString (to);
        ASSERT_EQ (voiceMovement (from, to), voiceMovement (to, from));
    }
}

TEST (ChordRevoicing, LowVoicesStandAFifthApartBelowE3)
{
    EXPECT_TRUE (revoicing::keepsLowVoicesApart ({ 52, 55, 59 }));       // a third from E3 up
    EXPECT_TRUE (revoicing::keepsLowVoicesApart ({ 45, 52, 55 }));       // a fifth below, then a third from E3
    EXPECT_FALSE (revoicing::keepsLowVoicesApart ({ 48, 52, 55 }));      // a third from C3
    EXPECT_FALSE (revoicing::keepsLowVoicesApart ({ 51, 57, 64 }));      // a tritone from Eb3
    EXPECT_TRUE (revoicing::keepsLowVoicesApart ({ 60 }));
}

TEST (ChordRevoicing, CloseAndOpenShapes)
{
    struct Case { ChordVoicing voicing; std::int32_t root; Pitches pitches; Pitches expected; };
    const std::vector<Case> cases {
        // Close: the root from E3 up, the other pitch classes in the octave above it.
        { ChordVoicing::Close, 60, { 55, 60, 64, 70 }, { 60, 64, 67, 70 } },             // C7 from its second inversion
        { ChordVoicing::Close, 57, { 60, 64, 69, 72, 83 }, { 57, 59, 60, 64, 72 } },    // Am(add9) held up high: A B C E A
        { ChordVoicing::Close, 50, { 50, 53, 57, 62 }, { 62, 65, 69, 74 } },            // Dm with its octave: D3 lies below E3
        { ChordVoicing::Close, 64, { 71, 76, 79 }, { 52, 55, 59 } },                    // Em: E3 is the lowest root
        // Open: the close voicing's second-highest voice an octave lower.
        { ChordVoicing::Open, 60, { 60, 64, 67, 70 }, { 55, 60, 64, 70 } },             // C7: G3 C4 E4 Bb4
        { ChordVoicing::Open, 57, { 57, 60, 64, 69 }, { 52, 57, 60, 69 } },             // Am with its octave: E3 A3 C4 A4
        { ChordVoicing::Open, 53, { 53, 57, 60, 63 }, { 60, 65, 69, 75 } },             // F7: C3 would sit a fourth below F3, so an octave up
        { ChordVoicing::Open, 60, { 60, 64, 67 }, { 52, 60, 67 } },                     // C: E3 C4 G4
    };

    for (const auto& c : cases)
    {
        const auto before = chordOf (c.root, c.pitches);
        const auto after = revoiceChords ({ before }, c.voicing).front();
        EXPECT_EQ (after.pitches, c.expected) << chordVoicingId (c.voicing) << " of root " << c.root;
        expectRevoicingOf (before, after, c.voicing);
    }
}

TEST (ChordRevoicing, SmoothHoldsCommonTonesAndMovesTheOthersLeast)
{
    // C, F, G7, C: the first chord stays, then each holds what it shares with the one before.
    const auto chords = progression ({ { 60, { 60, 64, 67 } }, { 65, { 53, 57, 60 } }, { 67, { 55, 59, 62, 65 } }, { 60, { 72, 76, 79 } } });
    const auto smooth = revoiceChords (chords, ChordVoicing::Smooth);

    EXPECT_EQ (smooth[0].pitches, (Pitches { 60, 64, 67 }));
    EXPECT_EQ (smooth[1].pitches, (Pitches { 60, 65, 69 }));       // C held, E up to F, G up to A
    EXPECT_EQ (smooth[2].pitches, (Pitches { 59, 62, 65, 67 }));   // G7 from C F A: B D F G
    EXPECT_EQ (smooth[3].pitches, (Pitches { 60, 64, 67 }));       // back to C E G

    for (size_t i = 0; i < chords.size(); ++i)
        expectRevoicingOf (chords[i], smooth[i], ChordVoicing::Smooth);

    // Every voice counts, those of a chord with fewer voices too: from A C D Eb F, Cm7 takes
    // Bb C Eb G (4 semitones), not Bb C Eb with G an octave and more above (16).
    const auto fewer = revoiceChords (progression ({ { 62, { 57, 60, 62, 63, 65 } }, { 60, { 48, 55, 58, 63 } } }), ChordVoicing::Smooth);
    EXPECT_EQ (fewer[1].pitches, (Pitches { 58, 60, 63, 67 }));

    // A first chord muddy below E3 moves least to where it is not: E3 G3 C4 holds E3 and G3
    // (9 semitones: C3 to E3, G3 to C4), where C3 G3 E4 holds C3 and G3 (12: E3 to G3, G3 to E4).
    const auto low = revoiceChords (progression ({ { 48, { 48, 52, 55 } } }), ChordVoicing::Smooth).front();
    EXPECT_EQ (low.pitches, (Pitches { 52, 55, 60 }));
}

TEST (ChordRevoicing, KeepsDoubledRootsAndEveryVoice)
{
    // A triad with its octave and a ninth: five voices, four pitch classes, under every voicing.
    const auto chords = progression ({ { 57, { 57, 60, 64, 69, 71 } }, { 53, { 53, 57, 60, 65 } }, { 62, { 62, 65, 69, 74, 76 } } });

    for (const auto voicing : revoicings)
    {
        const auto revoiced = revoiceChords (chords, voicing);
        ASSERT_EQ (revoiced.size(), chords.size());
        for (size_t i = 0; i < chords.size(); ++i)
            expectRevoicingOf (chords[i], revoiced[i], voicing);
    }
}

TEST (ChordRevoicing, VoicingTwiceChangesNothingMore)
{
    const auto chords = progression ({ { 57, { 57, 60, 64, 67, 71 } }, { 50, { 53, 57, 60, 62 } },
                                       { 55, { 55, 59, 62, 65, 69 } }, { 60, { 64, 67, 72, 76 } } });

    for (const auto voicing : revoicings)
    {
        const auto once = revoiceChords (chords, voicing);
        EXPECT_EQ (revoiceChords (once, voicing), once) << chordVoicingId (voicing);
    }

    EXPECT_EQ (revoiceChords (chords, ChordVoicing::AsGenerated), chords);
}

TEST (ChordRevoicing, ImportedChordsOfAnyShape)
{
    // Imported chords may hold a pitch class many times, more than nine voices, or a root
    // none of their voices sounds; a chord without voices stays empty.
    const std::vector<ChordEvent> chords {
        chordOf (48, { 24, 36, 48, 60, 72, 84, 96 }, 0),                       // seven Cs: more than the register holds
        chordOf (60, { 48, 52, 55, 59, 62, 65, 69, 72, 76, 79 }, 16),          // ten voices
        chordOf (62, { 60, 64, 67 }, 32),                                      // a root the voices do not hold
        chordOf (60, {}, 48),
        chordOf (55, { 43, 47, 50, 53, 55, 57, 59, 62, 64, 65, 67, 69 }, 64),  // twelve voices
    };

    for (const auto voicing : revoicings)
    {
        const auto revoiced = revoiceChords (chords, voicing);
        ASSERT_EQ (revoiced.size(), chords.size());

        EXPECT_EQ (revoiced[0], chords[0]) << "seven octaves of C fit nowhere in 48..96, so they stay";
        EXPECT_TRUE (revoiced[3].pitches.empty());

        for (size_t i = 1; i < chords.size(); ++i)
            if (i != 3)
                expectRevoicingOf (chords[i], revoiced[i], voicing);
    }

    // A narrower register is kept too.
    const ChordRegister narrow { 55, 84 };
    for (const auto voicing : revoicings)
    {
        const auto revoiced = revoiceChords ({ chords[1], chords[2] }, voicing, narrow);
        expectRevoicingOf (chords[1], revoiced[0], voicing, narrow);
        expectRevoicingOf (chords[2], revoiced[1], voicing, narrow);
    }
}

// Over 1,400 ideas (every style in every mode, ten seeds each, keys varied, 2 to 32 bars):
// what every voicing keeps of the chords as generated, and how far Smooth's voices move
// (voiceMovement, every chord change inside each idea) against the least-moving reference,
// which voices each chord, in octaves 3 to 6 with its low voices apart, to move least from
// the chord before. Smooth's median and 90th percentile are no higher than the reference's,
// over the changes inside the ideas and with the loop's wrap from the last chord to the first.
TEST (ChordRevoicing, SmoothMovesNoMoreThanTheLeastMovingVoicingOverManyIdeas)
{
    voicingFigures::Movement generated, smooth, reference;

    const auto ideas = voicingFigures::forEachSweptIdea ([&] (const MusicalState& idea)
    {
        if (HasFailure())
            return;

        for (const auto voicing : revoicings)
        {
            const auto voiced = revoiceChords (idea.chords, voicing);
            ASSERT_EQ (voiced.size(), idea.chords.size());

            for (size_t i = 0; i < idea.chords.size(); ++i)
                expectRevoicingOf (idea.chords[i], voiced[i], voicing);

            if (voicing == ChordVoicing::Smooth)
                smooth.add (voiced);

            if (HasFailure())
                ADD_FAILURE() << idea.style << ", mode " << (int) modeOf (idea) << ", key " << idea.key << ", " << idea.bars << " bars, "
                              << chordVoicingId (voicing);
        }

        generated.add (idea.chords);
        reference.add (voicingFigures::leastMovingChords (idea.chords));
    });

    using voicingFigures::median, voicingFigures::percentile;

    for (const auto looped : { false, true })
    {
        std::printf ("[ voicing ] %d ideas, %zu chord changes%s; movement in semitones:\n", ideas,
                     smooth.counted (looped).size(), looped ? " with the loop's wrap" : "");
        for (const auto* figures : { &generated, &reference, &smooth })
            std::printf ("[ voicing ]   %-14s median %.1f, 90th percentile %d\n",
                         figures == &smooth ? "smooth:" : figures == &reference ? "least moving:" : "as generated:",
                         median (figures->counted (looped)), percentile (figures->counted (looped), 90));

        EXPECT_LE (median (smooth.counted (looped)), median (reference.counted (looped))) << (looped ? "looped" : "");
        EXPECT_LE (percentile (smooth.counted (looped), 90), percentile (reference.counted (looped), 90)) << (looped ? "looped" : "");
    }

    EXPECT_GE (ideas, 1000);
}

// Generate All voices its new chords without a draw of its own: the bass line and the melody
// are those of "As generated", the arpeggio keeps its rhythm and walks the voiced chords, and
// the random source ends where it ends under "As generated".
TEST (ChordRevoicing, GeneratedIdeasTakeTheVoicingWithoutADraw)
{
    const auto names = styleNames();
    bool arpFollowed = false;

    for (int i = 0; i < 42; ++i)
    {
        const auto& style = names[i % names.size()];
        const auto mode = modeFromIndex (i % modeCount);
        const auto seed = (juce::int64) 1000 + i;
        const auto bars = 2 + (i * 5) % 31;

        const auto makeIdea = [&] (ChordVoicing voicing, juce::Random& random)
        {
            MusicalState state;
            state.style = style;
            setMode (state, mode);
            state.bars = bars;
            state.voicing = voicing;
            generateAllParts (state, random);
            return state;
        };

        juce::Random plainRandom (seed);
        const auto plain = makeIdea (ChordVoicing::AsGenerated, plainRandom);
        const auto next = plainRandom.nextInt64();

        for (const auto voicing : revoicings)
        {
            juce::Random random (seed);
            const auto voiced = makeIdea (voicing, random);

            EXPECT_EQ (voiced.chords, revoiceChords (plain.chords, voicing));
            EXPECT_EQ (voiced.bass, plain.bass);
            EXPECT_EQ (voiced.melody, plain.melody);
            ASSERT_EQ (voiced.arp.size(), plain.arp.size());
            for (size_t n = 0; n < plain.arp.size(); ++n)
            {
                EXPECT_EQ (voiced.arp[n].start, plain.arp[n].start);
                EXPECT_EQ (voiced.arp[n].length, plain.arp[n].length);
                EXPECT_EQ (voiced.arp[n].velocity, plain.arp[n].velocity);
                arpFollowed = arpFollowed || voiced.arp[n].pitch != plain.arp[n].pitch;
            }
            EXPECT_EQ (random.nextInt64(), next) << "a draw more or less";

            if (HasFailure())
                FAIL() << style << ", seed " << seed << ", " << chordVoicingId (voicing);
        }
    }

    EXPECT_TRUE (arpFollowed) << "the arpeggio walks the voiced chords";
}

TEST (ChordRevoicing, LockedChordsKeepTheirVoicing)
{
    MusicalState state;
    juce::Random first (7);
    generateAllParts (state, first);
    const auto chords = state.chords;

    setLocked (state, Part::Chords, true);
    state.voicing = ChordVoicing::Close;
    juce::Random second (8);
    generateAllParts (state, second);

    EXPECT_EQ (state.chords, chords);
}

TEST (ChordRevoicing, RegeneratedChordsTakeTheVoicing)
{
    for (const auto voicing : revoicings)
    {
        MusicalState state;
        state.voicing = voicing;
        juce::Random random (21);
        generateAllParts (state, random);
        const auto before = state.chords;

        const auto result = regenerateSelection (state, random, Part::Chords, { 1, 2 });
        ASSERT_EQ (result.count, 2);

        // Each new chord is voiced against the chord before it as it then stood.
        for (const auto index : { 1, 2 })
        {
            auto expected = state.chords;
            revoiceChordAt (expected, (size_t) index, voicing);
            EXPECT_EQ (state.chords[(size_t) index], expected[(size_t) index]) << chordVoicingId (voicing);
            expectRevoicingOf (state.chords[(size_t) index], expected[(size_t) index], voicing);
        }

        EXPECT_EQ (state.chords[0], before[0]);
    }
}

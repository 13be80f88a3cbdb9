#include "generation/ChordRevoicing.h"
#include "generation/IdeaGenerator.h"
#include "generation/SelectionRegenerator.h"
#include "generation/StyleCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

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

TEST (ChordRevoicing, MovementMatchesVoicesInOrderOrEachToTheNearest)
{
    struct Case { Pitches from, to; std::int32_t movement; };
    const std::vector<Case> cases {
        { { 60, 64, 67 }, { 60, 65, 69 }, 3 },            // in order: 0 + 1 + 2
        { { 60, 64, 67 }, { 57, 60, 64 }, 10 },           // in order, though each has a pitch the other holds
        { { 60, 64, 67, 70, 74 }, { 60, 65, 69, 72 }, 6 }, // five to four: each of the five to its nearest (0 1 2 1 2)
        { { 60, 65, 69, 72 }, { 60, 64, 67, 70, 74 }, 6 }, // and the same the other way
        { {}, { 60 }, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (revoicing::totalMovement (c.from, c.to), c.movement);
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

    // A first chord muddy below E3 moves least to where it is not: C3 G3 E4 (E3 G3 C4 moves
    // as far, and its voices' mean lies as far from the centre, but starts higher).
    const auto low = revoiceChords (progression ({ { 48, { 48, 52, 55 } } }), ChordVoicing::Smooth).front();
    EXPECT_EQ (low.pitches, (Pitches { 48, 55, 64 }));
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

namespace
{
    // A seeded idea as Generate All and the command-line tool make it.
    MusicalState generatedIdea (const juce::String& style, Mode mode, std::int32_t key, std::int32_t bars,
                                juce::int64 seed, ChordVoicing voicing)
    {
        MusicalState state;
        state.style = style;
        setMode (state, mode);
        state.key = key;
        state.bars = bars;
        state.voicing = voicing;

        juce::Random random (seed);
        generateAllParts (state, random);
        return state;
    }

    // The middle value (the mean of the two middle ones for an even count).
    double median (std::vector<std::int32_t> values)
    {
        std::sort (values.begin(), values.end());
        const auto n = values.size();
        return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }

    // The share of the values at most `limit`, in per cent.
    double shareAtMost (const std::vector<std::int32_t>& values, std::int32_t limit)
    {
        const auto count = std::count_if (values.begin(), values.end(), [limit] (auto v) { return v <= limit; });
        return 100.0 * (double) count / (double) values.size();
    }

    // The nearest-rank percentile: the smallest value that at least p % of the values do not exceed.
    std::int32_t percentile (std::vector<std::int32_t> values, int p)
    {
        std::sort (values.begin(), values.end());
        const auto rank = (values.size() * (size_t) p + 99) / 100;
        return values[std::max<size_t> (rank, 1) - 1];
    }
}

// Over 1,400 ideas (every style in every mode, ten seeds each, keys and lengths varied):
// the movement of the voices between consecutive chords, as revoicing::totalMovement counts
// it (voices matched lowest to lowest when both chords have as many; otherwise each voice
// of the chord with more voices to the nearest voice of the other), for the chords as
// generated and voiced Smooth; and what every voicing keeps of the chords as generated.
TEST (ChordRevoicing, SmoothMovesLittleOverManyIdeas)
{
    std::vector<std::int32_t> generatedMovement, smoothMovement;
    int ideas = 0;

    for (const auto& style : styleNames())
    {
        for (std::int32_t m = 0; m < modeCount; ++m)
        {
            for (int s = 0; s < 10; ++s)
            {
                const auto seed = (juce::int64) (ideas + 1) * 7919;
                const auto key = 48 + (ideas * 5) % 12;
                const auto bars = 2 + (ideas * 3) % 31;
                ++ideas;

                const auto generated = generatedIdea (style, modeFromIndex (m), key, bars, seed, ChordVoicing::AsGenerated);

                for (const auto voicing : revoicings)
                {
                    const auto voiced = revoiceChords (generated.chords, voicing);
                    ASSERT_EQ (voiced.size(), generated.chords.size());

                    for (size_t i = 0; i < generated.chords.size(); ++i)
                        expectRevoicingOf (generated.chords[i], voiced[i], voicing);

                    if (voicing == ChordVoicing::Smooth)
                        for (size_t i = 1; i < voiced.size(); ++i)
                            smoothMovement.push_back (revoicing::totalMovement (voiced[i - 1].pitches, voiced[i].pitches));

                    if (HasFailure())
                        FAIL() << style << ", mode " << m << ", seed " << seed << ", " << chordVoicingId (voicing);
                }

                for (size_t i = 1; i < generated.chords.size(); ++i)
                    generatedMovement.push_back (revoicing::totalMovement (generated.chords[i - 1].pitches, generated.chords[i].pitches));
            }
        }
    }

    std::printf ("[ voicing ] %d ideas, %zu chord changes; movement in semitones:\n", ideas, smoothMovement.size());
    for (const auto* figures : { &generatedMovement, &smoothMovement })
        std::printf ("[ voicing ]   %-13s median %.1f, 90th percentile %d, %.1f %% of changes at most 4\n",
                     figures == &smoothMovement ? "smooth:" : "as generated:", median (*figures), percentile (*figures, 90),
                     shareAtMost (*figures, 4));

    EXPECT_GE (ideas, 1000);
    EXPECT_LE (median (smoothMovement), 4.0);
    EXPECT_LE (percentile (smoothMovement, 90), 9);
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

#include "generation/IdeaGenerator.h"
#include "generation/StyleCatalogue.h"
#include "generation/StyleProfile.h"
#include "PartInvariants.h"

#include <gtest/gtest.h>

// The style profiles, through what they do: the ideas each style generates.

namespace
{
    const char* const namesOutsideTheCatalogue[] = { "", "lo-fi", "Lo-Fi ", " House", "HOUSE", "Deep house", "Techno" };

    using partInvariants::generateIdea;

    bool sameParts (const MusicalState& a, const MusicalState& b)
    {
        return a.chords == b.chords && a.melody == b.melody && a.bass == b.bass && a.arp == b.arp;
    }

    // FNV-1a over every number of the parts, in order.
    struct Fingerprint
    {
        std::uint64_t value = 14695981039346656037ull;

        void add (std::int64_t number)
        {
            value ^= (std::uint64_t) number;
            value *= 1099511628211ull;
        }

        void add (const MusicalState& state)
        {
            for (const auto& chord : state.chords)
            {
                add (chord.root); add (chord.start); add (chord.length); add ((std::int64_t) chord.pitches.size());
                for (const auto pitch : chord.pitches)
                    add (pitch);
            }
            for (const auto* part : { &state.melody, &state.bass, &state.arp })
            {
                add (-1);
                for (const auto& note : *part)
                {
                    add (note.pitch); add (note.start); add (note.length); add (note.velocity);
                }
            }
        }
    };

    // Thirty-two ideas of a style, across modes, keys, lengths and seeds: enough
    // notes that even a rare chance of a profile shows in them.
    std::uint64_t fingerprintOfStyle (const juce::String& style)
    {
        const std::int32_t keys[] = { 40, 54, 60, 71 };
        const std::int32_t lengths[] = { 2, 4, 8, 13, 16, 32 };

        Fingerprint f;
        for (int seed = 1; seed <= 32; ++seed)
            f.add (generateIdea (style, seed % 2 == 0, keys[seed % 4], lengths[seed % 6], seed));
        return f.value;
    }
}

// Every value of a profile shapes the ideas; an idea is a pure function of its
// settings and seed, so each style's ideas stay exactly what they are.
TEST (StyleProfile, EachStyleKeepsItsIdeas)
{
    struct Row { const char* style; std::uint64_t fingerprint; };
    const Row rows[] = {
        { "Liquid DnB", 0x6ae0b272e325f72cull },
        { "Melodic DnB", 0xe3de9a2794fe7806ull },
        { "Dancefloor DnB", 0x6265030e16b8ef67ull },
        { "Neuro DnB", 0xa927f449f030e218ull },
        { "Jungle", 0xb1cabe0f4e9553aeull },
        { "House", 0xe300d3143880c665ull },
        { "Deep House", 0x199754e61c6eeba4ull },
        { "UK Garage", 0x6a4e5a42415856a2ull },
        { "Future Garage", 0xe8493cd681852b4aull },
        { "2-Step", 0xf04572df46529402ull },
        { "Trance", 0x3c3e8b09784dec54ull },
        { "Melodic Techno", 0xb691e5faa1831d3eull },
        { "Progressive House", 0x6ddad5c11867c986ull },
        { "Synthwave", 0xd90ec7a5ab128b91ull },
        { "Neo Soul", 0xb74213798a2f1c27ull },
        { "R&B", 0xef62a4c9f0f51ff8ull },
        { "Pop", 0x16c661d66531dfc7ull },
        { "Ambient", 0x94467cfc0807b34dull },
        { "Breakbeat", 0x0790ad41288f6fd4ull },
        { "Lo-Fi", 0xa218368ecf301af4ull },
        { "not a style", 0x0d6b61152baf5f43ull },
    };

    for (const auto& row : rows)
        EXPECT_EQ (fingerprintOfStyle (row.style), row.fingerprint) << row.style;
}

TEST (StyleProfile, NamesOutsideTheCatalogueShareTheDefaultProfile)
{
    // Matching is exact: case and spaces count.
    const auto reference = generateIdea (namesOutsideTheCatalogue[0], true, 54, 8, 5);
    for (const auto* name : namesOutsideTheCatalogue)
        EXPECT_TRUE (sameParts (generateIdea (name, true, 54, 8, 5), reference)) << "\"" << name << "\"";

    // Every style of the catalogue has a profile of its own.
    for (const auto& style : styleNames())
        EXPECT_FALSE (sameParts (generateIdea (style, true, 54, 8, 5), reference)) << style;
}

TEST (StyleProfile, ValuesStayInTheirRanges)
{
    auto names = styleNames();
    names.add ("not a style");

    for (const auto& name : names)
    {
        SCOPED_TRACE (name.toStdString());
        const auto p = lookUpStyleProfile (name);

        for (const float chance : { p.repetition, p.restChance, p.sustain, p.arpDensity, p.shortNoteChance,
                                    p.chordToneChance, p.melodyRestChance, p.longNoteChance, p.sparseRestChance,
                                    p.legato, p.bassThinning, p.bassFollowChance, p.arpRestChance,
                                    p.bassLeapSmoothing, p.bassStepSmoothing, p.bassOctaveChance,
                                    p.sustainedBassChance, p.sustainedBassWeight, p.arpDensityJitter, p.arpPatternHold })
        {
            EXPECT_GE (chance, 0.0f);
            EXPECT_LE (chance, 1.0f);
        }

        EXPECT_GE (p.motifRepeatChance, 0.2f);
        EXPECT_LE (p.motifRepeatChance, 0.88f);
        EXPECT_LT (p.bassLow, p.bassHigh);
        EXPECT_GE (p.bassLow, 24);
        EXPECT_LE (p.bassHigh, 72);
        EXPECT_TRUE (p.arpStepLength == 1 || p.arpStepLength == 2 || p.arpStepLength == 4);
        EXPECT_EQ (p.arpGateLength, 8);
        EXPECT_EQ (p.arpGatePattern[0], 1);   // each pattern opens on its first step
        EXPECT_FALSE (p.melodyMode.isEmpty() || p.bassMode.isEmpty() || p.arpMode.isEmpty());
    }
}

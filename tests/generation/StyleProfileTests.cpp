#include "generation/StyleCatalogue.h"
#include "generation/StyleProfile.h"

#include <gtest/gtest.h>

#include <array>

// The style profiles, built in four stages.

namespace
{
    using Gates = std::array<std::int32_t, 8>;

    // The derived values, computed in single precision throughout.
    float motifFormula (float repetition) { return juce::jlimit (0.2f, 0.88f, 0.72f * repetition + 0.18f); }
    float sustainedChanceFormula (float sustain) { return 0.45f * sustain + 0.22f; }
    float sustainedWeightFormula (float legato) { return 0.55f * legato + 0.12f; }

    void expectDefaultProfile (const StyleProfile& p, const juce::String& name)
    {
        SCOPED_TRACE (("name: \"" + name + "\"").toStdString());
        // Stage 2 default row.
        EXPECT_EQ (p.melodyMode, "Lyrical");
        EXPECT_EQ (p.repetition, 0.58f);
        EXPECT_EQ (p.shortNoteChance, 0.28f);
        EXPECT_EQ (p.chordToneChance, 0.70f);
        EXPECT_EQ (p.melodyRestChance, 0.24f);
        EXPECT_EQ (p.longNoteChance, 0.44f);
        EXPECT_EQ (p.sparseRestChance, 0.20f);
        EXPECT_EQ (p.bassMode, "Groove");
        EXPECT_EQ (p.restChance, 0.18f);
        EXPECT_EQ (p.legato, 0.48f);
        EXPECT_EQ (p.bassThinning, 0.08f);
        EXPECT_EQ (p.bassFollowChance, 0.10f);
        EXPECT_EQ (p.arpMode, "Broken");
        EXPECT_EQ (p.sustain, 0.44f);
        EXPECT_EQ (p.arpDensity, 0.50f);
        EXPECT_EQ (p.arpRestChance, 0.10f);
        // Stage 3 first row.
        EXPECT_EQ (p.bassLow, 36);
        EXPECT_EQ (p.bassHigh, 55);
        EXPECT_EQ (p.bassLeapSmoothing, 0.58f);
        EXPECT_EQ (p.bassStepSmoothing, 0.28f);
        EXPECT_EQ (p.bassOctaveChance, 0.010f);
        EXPECT_EQ (p.arpStepLength, 2);
        EXPECT_EQ (p.arpGatePattern, (Gates { 1, 0, 1, 0, 1, 0, 1, 0 }));
        EXPECT_EQ (p.arpGateLength, 8);
        // Stage 4.
        EXPECT_NEAR (p.motifRepeatChance, 0.5976f, 1e-6f);
        EXPECT_NEAR (p.sustainedBassChance, 0.418f, 1e-6f);
        EXPECT_NEAR (p.sustainedBassWeight, 0.384f, 1e-6f);
        EXPECT_EQ (p.motifRepeatChance, motifFormula (0.58f));
        EXPECT_EQ (p.sustainedBassChance, sustainedChanceFormula (0.44f));
        EXPECT_EQ (p.sustainedBassWeight, sustainedWeightFormula (0.48f));
        EXPECT_EQ (p.arpDensityJitter, 0.22f);
        EXPECT_EQ (p.arpPatternHold, 0.75f);
    }
}

TEST (StyleProfile, NamesOutsideTheCatalogueGetTheDefaultRow)
{
    for (const auto* name : { "", "lo-fi", "Lo-Fi ", " House", "HOUSE", "Deep house", "Techno" })
        expectDefaultProfile (lookUpStyleProfile (name), name);
}

TEST (StyleProfile, HouseDerivedValuesFollowTheFormulas)
{
    const auto p = lookUpStyleProfile ("House");
    EXPECT_EQ (p.repetition, 0.76f);
    EXPECT_EQ (p.sustain, 0.54f);
    EXPECT_EQ (p.legato, 0.50f);
    EXPECT_NEAR (p.motifRepeatChance, 0.7272f, 1e-6f);
    EXPECT_NEAR (p.sustainedBassChance, 0.463f, 1e-6f);
    EXPECT_NEAR (p.sustainedBassWeight, 0.395f, 1e-6f);
    EXPECT_EQ (p.motifRepeatChance, motifFormula (0.76f));
    EXPECT_EQ (p.sustainedBassChance, sustainedChanceFormula (0.54f));
    EXPECT_EQ (p.sustainedBassWeight, sustainedWeightFormula (0.50f));
    EXPECT_EQ (p.arpDensityJitter, 0.22f);
    EXPECT_EQ (p.melodyMode, "Hook");
    EXPECT_EQ (p.bassMode, "Groove");
    EXPECT_EQ (p.arpMode, "Pulse");
    EXPECT_EQ (p.bassLeapSmoothing, 0.72f);
    EXPECT_EQ (p.bassStepSmoothing, 0.18f);
    EXPECT_EQ (p.bassOctaveChance, 0.006f);
    EXPECT_EQ (p.arpPatternHold, 0.92f);
}

TEST (StyleProfile, FixedValueRowsReplaceTheFormulas)
{
    struct Fixed { const char* style; float motif, chance, weight, jitter; };
    const Fixed rows[] = {
        { "Liquid DnB",     0.66f, 0.62f, 0.58f, 0.34f },
        { "Melodic DnB",    0.66f, 0.62f, 0.58f, 0.34f },
        { "Dancefloor DnB", 0.58f, 0.38f, 0.26f, 0.22f },
        { "Neuro DnB",      0.46f, 0.28f, 0.16f, 0.22f },
        { "Jungle",         0.50f, 0.48f, 0.32f, 0.22f },
    };

    for (const auto& row : rows)
    {
        const auto p = lookUpStyleProfile (row.style);
        EXPECT_EQ (p.motifRepeatChance, row.motif) << row.style;
        EXPECT_EQ (p.sustainedBassChance, row.chance) << row.style;
        EXPECT_EQ (p.sustainedBassWeight, row.weight) << row.style;
        EXPECT_EQ (p.arpDensityJitter, row.jitter) << row.style;
        EXPECT_NE (p.motifRepeatChance, motifFormula (p.repetition)) << row.style;
    }

    const auto liquid = lookUpStyleProfile ("Liquid DnB");
    EXPECT_EQ (liquid.repetition, 0.62f);
    EXPECT_EQ (liquid.sustain, 0.35f);
    EXPECT_EQ (liquid.legato, 0.40f);
}

TEST (StyleProfile, OtherStylesUseTheFormulas)
{
    const juce::StringArray fixed { "Liquid DnB", "Melodic DnB", "Dancefloor DnB", "Neuro DnB", "Jungle" };
    float lowestMotif = 1.0f, highestMotif = 0.0f;
    juce::String lowestName, highestName;

    for (const auto& name : styleNames())
    {
        const auto p = lookUpStyleProfile (name);
        if (! fixed.contains (name))
        {
            EXPECT_EQ (p.motifRepeatChance, motifFormula (p.repetition)) << name;
            EXPECT_EQ (p.sustainedBassChance, sustainedChanceFormula (p.sustain)) << name;
            EXPECT_EQ (p.sustainedBassWeight, sustainedWeightFormula (p.legato)) << name;
            EXPECT_EQ (p.arpDensityJitter, 0.22f) << name;

            if (p.motifRepeatChance < lowestMotif) { lowestMotif = p.motifRepeatChance; lowestName = name; }
            if (p.motifRepeatChance > highestMotif) { highestMotif = p.motifRepeatChance; highestName = name; }
        }
    }

    EXPECT_EQ (lowestName, "Ambient");
    EXPECT_NEAR (lowestMotif, 0.4248f, 1e-6f);
    EXPECT_EQ (highestName, "Melodic Techno");
    EXPECT_NEAR (highestMotif, 0.7704f, 1e-6f);
}

TEST (StyleProfile, RegisterAndGateTable)
{
    struct Register { const char* style; int low, high; float leap, step, octave; int arpStep; Gates gates; float hold; };
    const Register rows[] = {
        { "UK Garage",  38, 53, 0.62f, 0.22f, 0.005f, 2, { 1, 0, 1, 1, 0, 1, 0, 1 }, 0.88f },
        { "2-Step",     38, 53, 0.66f, 0.20f, 0.005f, 2, { 1, 0, 1, 1, 0, 1, 0, 0 }, 0.90f },
        { "Breakbeat",  36, 55, 0.60f, 0.25f, 0.008f, 2, { 1, 1, 0, 1, 0, 1, 1, 0 }, 0.78f },
        { "Jungle",     36, 55, 0.64f, 0.22f, 0.012f, 1, { 1, 1, 1, 0, 1, 0, 1, 1 }, 0.70f },
        { "Liquid DnB", 36, 57, 0.64f, 0.24f, 0.015f, 2, { 1, 0, 0, 1, 0, 1, 0, 0 }, 0.72f },
        { "Neuro DnB",  36, 55, 0.58f, 0.30f, 0.018f, 1, { 1, 1, 0, 1, 1, 0, 1, 0 }, 0.58f },
        { "House",      36, 55, 0.72f, 0.18f, 0.006f, 2, { 1, 0, 1, 0, 1, 0, 1, 0 }, 0.92f },
        { "Deep House", 36, 55, 0.72f, 0.18f, 0.006f, 2, { 1, 0, 1, 0, 1, 0, 1, 0 }, 0.92f },
        { "Ambient",    34, 52, 0.82f, 0.12f, 0.002f, 4, { 1, 0, 0, 0, 1, 0, 0, 0 }, 0.96f },
        // Styles not listed take the first row.
        { "Trance",     36, 55, 0.58f, 0.28f, 0.010f, 2, { 1, 0, 1, 0, 1, 0, 1, 0 }, 0.75f },
        { "Pop",        36, 55, 0.58f, 0.28f, 0.010f, 2, { 1, 0, 1, 0, 1, 0, 1, 0 }, 0.75f },
        { "Melodic DnB", 36, 55, 0.58f, 0.28f, 0.010f, 2, { 1, 0, 1, 0, 1, 0, 1, 0 }, 0.75f },
    };

    for (const auto& row : rows)
    {
        const auto p = lookUpStyleProfile (row.style);
        EXPECT_EQ (p.bassLow, row.low) << row.style;
        EXPECT_EQ (p.bassHigh, row.high) << row.style;
        EXPECT_EQ (p.bassLeapSmoothing, row.leap) << row.style;
        EXPECT_EQ (p.bassStepSmoothing, row.step) << row.style;
        EXPECT_EQ (p.bassOctaveChance, row.octave) << row.style;
        EXPECT_EQ (p.arpStepLength, row.arpStep) << row.style;
        EXPECT_EQ (p.arpGatePattern, row.gates) << row.style;
        EXPECT_EQ (p.arpGateLength, 8) << row.style;
        EXPECT_EQ (p.arpPatternHold, row.hold) << row.style;
    }
}

TEST (StyleProfile, UniqueRegisterFacts)
{
    juce::StringArray bassHigh57, stepLength4, stepLength1, lowRegister, thinningOver;

    for (const auto& name : styleNames())
    {
        const auto p = lookUpStyleProfile (name);
        if (p.bassHigh == 57) bassHigh57.add (name);
        if (p.arpStepLength == 4) stepLength4.add (name);
        if (p.arpStepLength == 1) stepLength1.add (name);
        if (p.bassLow == 34 && p.bassHigh == 52) lowRegister.add (name);
        if (p.bassThinning > 0.35f) thinningOver.add (name);
        EXPECT_LE (p.bassThinning, 0.10f) << name;
        EXPECT_GE (p.arpPatternHold, 0.45f) << name;
        EXPECT_LE (p.arpPatternHold, 0.96f) << name;
        EXPECT_EQ (p.arpGateLength, 8) << name;
    }

    EXPECT_EQ (bassHigh57, juce::StringArray { "Liquid DnB" });
    EXPECT_EQ (stepLength4, juce::StringArray { "Ambient" });
    EXPECT_EQ (stepLength1, (juce::StringArray { "Neuro DnB", "Jungle" }));
    EXPECT_EQ (lowRegister, juce::StringArray { "Ambient" });
    EXPECT_TRUE (thinningOver.isEmpty());
}

TEST (StyleProfile, ModesOfEachStyle)
{
    struct Modes { const char* style; const char* melody; const char* bass; const char* arp; };
    const Modes rows[] = {
        { "Liquid DnB", "Lyrical", "Groove", "Broken" },
        { "Melodic DnB", "Lyrical", "Sustain", "Broken" },
        { "Dancefloor DnB", "Hook", "Punchy", "Pulse" },
        { "Neuro DnB", "Staccato", "Syncopated", "Broken" },
        { "Jungle", "Sparse", "Punchy", "Pulse" },
        { "House", "Hook", "Groove", "Pulse" },
        { "Deep House", "Sparse", "Sustain", "Sparse" },
        { "UK Garage", "Sparse", "Syncopated", "Broken" },
        { "Future Garage", "Ambient", "Sustain", "Sparse" },
        { "2-Step", "Sparse", "Syncopated", "Pulse" },
        { "Trance", "Sequence", "Rolling", "Trance" },
        { "Melodic Techno", "Sequence", "Sustain", "Pulse" },
        { "Progressive House", "Lyrical", "Sustain", "Sparse" },
        { "Synthwave", "Sequence", "Sustain", "Pulse" },
        { "Neo Soul", "Sparse", "Sustain", "Sparse" },
        { "R&B", "CallResponse", "Sustain", "Sparse" },
        { "Pop", "Vocal", "Groove", "Sparse" },
        { "Ambient", "Ambient", "Sustain", "Sparse" },
        { "Breakbeat", "Staccato", "Syncopated", "Broken" },
        { "Lo-Fi", "Sparse", "Sustain", "Sparse" },
    };

    for (const auto& row : rows)
    {
        const auto p = lookUpStyleProfile (row.style);
        EXPECT_EQ (p.melodyMode, row.melody) << row.style;
        EXPECT_EQ (p.bassMode, row.bass) << row.style;
        EXPECT_EQ (p.arpMode, row.arp) << row.style;
    }
}

TEST (StyleProfile, StyleBlockSpotChecks)
{
    const auto ambient = lookUpStyleProfile ("Ambient");
    EXPECT_EQ (ambient.repetition, 0.34f);
    EXPECT_EQ (ambient.shortNoteChance, 0.06f);
    EXPECT_EQ (ambient.chordToneChance, 0.62f);
    EXPECT_EQ (ambient.melodyRestChance, 0.64f);
    EXPECT_EQ (ambient.longNoteChance, 0.92f);
    EXPECT_EQ (ambient.sparseRestChance, 0.68f);
    EXPECT_EQ (ambient.restChance, 0.48f);
    EXPECT_EQ (ambient.legato, 0.94f);
    EXPECT_EQ (ambient.bassThinning, 0.0f);
    EXPECT_EQ (ambient.bassFollowChance, 0.72f);
    EXPECT_EQ (ambient.sustain, 0.90f);
    EXPECT_EQ (ambient.arpDensity, 0.18f);
    EXPECT_EQ (ambient.arpRestChance, 0.46f);

    const auto dancefloor = lookUpStyleProfile ("Dancefloor DnB");
    EXPECT_EQ (dancefloor.restChance, 0.13f);
    EXPECT_EQ (dancefloor.legato, 0.28f);
    EXPECT_EQ (dancefloor.bassThinning, 0.08f);
    EXPECT_EQ (dancefloor.bassFollowChance, 0.04f);
    EXPECT_EQ (dancefloor.sustain, 0.34f);
    EXPECT_EQ (dancefloor.arpDensity, 0.68f);
    EXPECT_EQ (dancefloor.arpRestChance, 0.05f);
    EXPECT_EQ (dancefloor.shortNoteChance, 0.42f);

    const auto lofi = lookUpStyleProfile ("Lo-Fi");
    EXPECT_EQ (lofi.repetition, 0.40f);
    EXPECT_EQ (lofi.sparseRestChance, 0.52f);
    EXPECT_EQ (lofi.legato, 0.82f);
    EXPECT_EQ (lofi.bassFollowChance, 0.50f);
    EXPECT_EQ (lofi.sustain, 0.76f);
    EXPECT_EQ (lofi.arpDensity, 0.28f);
    EXPECT_EQ (lofi.arpRestChance, 0.30f);
}

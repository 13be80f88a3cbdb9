/*
 * Pins the style names and the harmony settings looked up by them. The name list is checked first,
 * since the later tests loop over styleNames() and feed each name to lookUpHarmonyProfile().
 * expectRow() compares one looked-up profile with literal values; it serves both the catalogue
 * rows and the fallback given for unmatched names. The last test gathers extremes and octave modes
 * over the whole list, so changing a table value can mean updating its row and those summary
 * checks together.
 */
#include "generation/HarmonyProfile.h"
#include "generation/StyleCatalogue.h"

#include <gtest/gtest.h>

// The style catalogue and the harmony profiles.

TEST (StyleCatalogue, TwentyNamesInChooserOrder)
{
    const auto names = styleNames();
    const juce::StringArray expected { "Liquid DnB", "Melodic DnB", "Dancefloor DnB", "Neuro DnB", "Jungle",
                                       "House", "Deep House", "UK Garage", "Future Garage", "2-Step",
                                       "Trance", "Melodic Techno", "Progressive House", "Synthwave", "Neo Soul",
                                       "R&B", "Pop", "Ambient", "Breakbeat", "Lo-Fi" };
    // A wrong count ends the test here, so the index checks below run only on a list of twenty.
    ASSERT_EQ (names.size(), 20);
    EXPECT_EQ (names, expected);
    EXPECT_EQ (names[0], "Liquid DnB");
    EXPECT_EQ (names[19], "Lo-Fi");
}

TEST (StyleCatalogue, FindStyleIndexIsExactAndCaseSensitive)
{
    const auto names = styleNames();
    // The round trip also rules out duplicates: two equal names would get the same index from the
    // search, and one of them would fail.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (findStyleIndex (names[i]), i) << names[i];

    EXPECT_EQ (findStyleIndex ("lo-fi"), -1);
    EXPECT_EQ (findStyleIndex ("Lo-Fi "), -1);
    EXPECT_EQ (findStyleIndex (" Lo-Fi"), -1);
    EXPECT_EQ (findStyleIndex ("Lo"), -1);
    EXPECT_EQ (findStyleIndex ("LIQUID DNB"), -1);
    EXPECT_EQ (findStyleIndex (""), -1);
}

namespace
{
    // The checks are non-fatal, so one call reports all mismatching fields of a row. Failures
    // point at lines in this helper, which is why each message carries the style.
    void expectRow (const juce::String& style, int rhythm, int extension, int octaveMode, int low, int high, float ninth)
    {
        const auto p = lookUpHarmonyProfile (style);
        EXPECT_EQ (p.harmonicRhythm, rhythm) << style;
        EXPECT_EQ (p.extensionLevel, extension) << style;
        EXPECT_EQ (p.arpOctaveMode, octaveMode) << style;
        EXPECT_EQ (p.melodyLow, low) << style;
        EXPECT_EQ (p.melodyHigh, high) << style;
        EXPECT_EQ (p.ninthChance, ninth) << style;  // the single-precision number nearest the decimal
    }
}

TEST (HarmonyProfile, EveryRowOfTheTable)
{
    expectRow ("Liquid DnB",        1, 2, 1, 62, 92, 0.72f);
    expectRow ("Melodic DnB",       0, 2, 1, 60, 92, 0.80f);
    expectRow ("Dancefloor DnB",    2, 1, 2, 64, 94, 0.48f);
    expectRow ("Neuro DnB",         3, 1, 1, 64, 92, 0.42f);
    expectRow ("Jungle",            3, 0, 2, 64, 94, 0.34f);
    expectRow ("House",             1, 0, 2, 64, 94, 0.34f);
    expectRow ("Deep House",        0, 2, 0, 60, 88, 0.72f);
    expectRow ("UK Garage",         3, 1, 1, 64, 94, 0.58f);
    expectRow ("Future Garage",     0, 2, 0, 58, 88, 0.76f);
    expectRow ("2-Step",            3, 1, 1, 64, 94, 0.54f);
    expectRow ("Trance",            2, 1, 3, 64, 94, 0.48f);
    expectRow ("Melodic Techno",    1, 2, 2, 62, 92, 0.66f);
    expectRow ("Progressive House", 0, 2, 0, 62, 90, 0.74f);
    expectRow ("Synthwave",         1, 0, 2, 62, 94, 0.44f);
    expectRow ("Neo Soul",          1, 2, 1, 60, 90, 0.94f);
    expectRow ("R&B",               3, 2, 1, 60, 90, 0.90f);
    expectRow ("Pop",               1, 0, 0, 66, 96, 0.38f);
    expectRow ("Ambient",           0, 2, 0, 55, 84, 0.82f);
    expectRow ("Breakbeat",         3, 1, 1, 62, 94, 0.50f);
    expectRow ("Lo-Fi",             0, 2, 0, 58, 88, 0.82f);
}

TEST (HarmonyProfile, OtherNamesGetTheDefaultRow)
{
    for (const auto* name : { "lo-fi", "Lo-Fi ", "", "liquid dnb", "Techno", "Liquid DnB\n" })
        expectRow (name, 1, 1, 1, 62, 92, 0.58f);

    // The default row is its own row: it equals no catalogue style.
    const auto fallback = lookUpHarmonyProfile ("not a style");
    for (const auto& name : styleNames())
    {
        const auto p = lookUpHarmonyProfile (name);
        // Sharing some fields is allowed; only a match in all six counts. Liquid DnB has the
        // default's rhythm 1, octave mode 1 and range 62 to 92, but differs in extension level (2
        // against 1) and ninth chance (0.72 against 0.58).
        const bool same = p.harmonicRhythm == fallback.harmonicRhythm && p.extensionLevel == fallback.extensionLevel
                       && p.arpOctaveMode == fallback.arpOctaveMode && p.melodyLow == fallback.melodyLow
                       && p.melodyHigh == fallback.melodyHigh && p.ninthChance == fallback.ninthChance;
        EXPECT_FALSE (same) << name;
    }
}

TEST (HarmonyProfile, OctaveModesAndRegisters)
{
    juce::StringArray modeThree, modeZero;
    juce::String lowest, highest;
    // Both start values lie outside the expected ranges, so the first style replaces them.
    int lowestLow = 1000, highestHigh = -1;

    for (const auto& name : styleNames())
    {
        const auto p = lookUpHarmonyProfile (name);
        if (p.arpOctaveMode == 3) modeThree.add (name);
        if (p.arpOctaveMode == 0) modeZero.add (name);
        EXPECT_LT (p.melodyLow, p.melodyHigh) << name;
        // These limits are tight: 55 and 84 are Ambient's, 66 and 96 are Pop's.
        EXPECT_GE (p.melodyLow, 55);
        EXPECT_LE (p.melodyLow, 66);
        EXPECT_GE (p.melodyHigh, 84);
        EXPECT_LE (p.melodyHigh, 96);
        EXPECT_GE (p.harmonicRhythm, 0);
        EXPECT_LE (p.harmonicRhythm, 3);
        EXPECT_GE (p.ninthChance, 0.34f);
        EXPECT_LE (p.ninthChance, 0.94f);
        // The strict comparison keeps the earliest style on a tie.
        if (p.melodyLow < lowestLow) { lowestLow = p.melodyLow; lowest = name; }
        if (p.melodyHigh > highestHigh) { highestHigh = p.melodyHigh; highest = name; }
    }

    EXPECT_EQ (modeThree, juce::StringArray { "Trance" });
    // Names were added in chooser order, and the array comparison respects order. The extra
    // parentheses stop the macro from splitting the list at its commas.
    EXPECT_EQ (modeZero, (juce::StringArray { "Deep House", "Future Garage", "Progressive House", "Pop", "Ambient", "Lo-Fi" }));
    EXPECT_EQ (lowest, "Ambient");
    EXPECT_EQ (highest, "Pop");
}

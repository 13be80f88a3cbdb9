/*
 * Generates 700 ideas, writes each as a MIDI file in memory, imports its chords again and compares
 * key, mode and chord roots with the original state. From the combined file the key is read from
 * the file and has to match for each idea. From a chords file alone it is inferred from the notes,
 * so most results are counted and held to a minimum share instead. Pitches are compared modulo 12,
 * which leaves the octave out of the check.
 */
#include "export/MidiFileBuilder.h"
#include "export/MidiImport.h"
#include "generation/IdeaGenerator.h"
#include "generation/StyleCatalogue.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>

namespace
{
    // Ideas across every style, mode, key and length, each from its own seed.
    MusicalState generatedIdea (int index)
    {
        MusicalState state;
        const auto styles = styleNames();
        state.style = styles[index % styles.size()];
        setMode (state, modeFromIndex (index % modeCount));
        state.key = 48 + (index * 5) % 24;
        state.bars = 2 + (index * 7) % 31;
        juce::Random random (1000 + index);
        generateAllParts (state, random);
        return state;
    }

    // Forgets which note is the tonic: two modes built from the same notes on different tonics
    // give equal sets. The test below relies on this to count a right scale even where key and
    // mode are wrong.
    std::set<int> scaleClasses (int key, Mode mode)
    {
        std::set<int> classes;
        for (const auto interval : scaleOf (mode))
            classes.insert ((key + interval) % 12);
        return classes;
    }

    std::set<int> soundingClasses (const std::vector<ChordEvent>& chords)
    {
        std::set<int> classes;
        for (const auto& chord : chords)
            for (const auto pitch : chord.pitches)
                classes.insert (pitch % 12);
        return classes;
    }

    // Holds no value if the import yields no part, so callers assert has_value before they
    // dereference it.
    std::optional<ImportedPart> importChords (const juce::MemoryOutputStream& out)
    {
        return importMidiPart (out.getData(), out.getDataSize(), Part::Chords).imported;
    }

    constexpr int ideaCount = 700;
}

TEST (ImportedKey, OwnCombinedFileGivesBackEveryIdeasKeyAndMode)
{
    for (int i = 0; i < ideaCount; ++i)
    {
        const auto state = generatedIdea (i);
        juce::MemoryOutputStream out;
        ASSERT_TRUE (writeCombinedMidiFile (state, out));
        const auto imported = importChords (out);
        ASSERT_TRUE (imported.has_value()) << i;
        EXPECT_EQ (imported->key % 12, state.key % 12) << i;
        EXPECT_EQ (imported->mode, modeOf (state)) << i;
        EXPECT_TRUE (imported->keyFromFile);
        // An ASSERT, because the loop indexes both lists with the same counter.
        ASSERT_EQ (imported->chords.size(), state.chords.size()) << i;
        for (std::size_t c = 0; c < state.chords.size(); ++c)
            EXPECT_EQ (imported->chords[c].root % 12, state.chords[c].root % 12) << i << " chord " << c;
    }
}

// A chords file alone names neither key nor roots: both are read from the notes.
TEST (ImportedKey, ChordsFileAloneGivesTheScaleTheRootsAndMostlyTheTonicAndMode)
{
    int rightScale = 0, fullScales = 0, rightFullScales = 0, rightKey = 0, chords = 0, rightRoots = 0;
    for (int i = 0; i < ideaCount; ++i)
    {
        const auto state = generatedIdea (i);
        juce::MemoryOutputStream out;
        ASSERT_TRUE (writeMidiFile (state, "Chords", out));
        const auto imported = importChords (out);
        ASSERT_TRUE (imported.has_value()) << i;
        EXPECT_FALSE (imported->keyFromFile);

        const auto scale = scaleClasses (state.key, modeOf (state));
        const bool scaleRight = scaleClasses (imported->key, imported->mode) == scale;
        rightScale += scaleRight ? 1 : 0;
        // Chords that sound the whole scale leave no doubt about its notes, so here a miss fails
        // the test at once. Ideas with fewer pitch classes only count towards the 95 % below.
        if (soundingClasses (state.chords) == scale)
        {
            ++fullScales;
            rightFullScales += scaleRight ? 1 : 0;
            EXPECT_TRUE (scaleRight) << "idea " << i << ": chords holding all seven pitch classes of "
                                     << modeName (modeOf (state)) << " on " << state.key % 12;
        }
        // The conditional binds more loosely than &&, so this adds 1 only if both tonic and mode
        // are right.
        rightKey += imported->key % 12 == state.key % 12 && imported->mode == modeOf (state) ? 1 : 0;

        ASSERT_EQ (imported->chords.size(), state.chords.size()) << i;
        for (std::size_t c = 0; c < state.chords.size(); ++c)
        {
            ++chords;
            rightRoots += imported->chords[c].root % 12 == state.chords[c].root % 12 ? 1 : 0;
        }
    }

    // An empty whole counts as 100 %, which avoids dividing by zero if, say, no idea sounds its
    // full scale.
    const auto share = [] (int part, int whole) { return whole > 0 ? 100.0 * part / whole : 100.0; };
    std::cout << "chords file alone, " << ideaCount << " ideas: scale " << share (rightScale, ideaCount) << " %, "
              << "scale where all seven sound " << share (rightFullScales, fullScales) << " % of " << fullScales << ", "
              << "tonic and mode " << share (rightKey, ideaCount) << " %, roots " << share (rightRoots, chords)
              << " % of " << chords << " chords\n";

    // Of 700 ideas, 95 % means that at least 665 must get the right scale.
    EXPECT_GE (share (rightScale, ideaCount), 95.0);
    EXPECT_GE (share (rightRoots, chords), 99.0);
    // A chords part alone often cannot tell a mode from the others of its scale (Am F C G
    // is also C G Am F begun elsewhere); the harmony's cues settle this share.
    EXPECT_GE (share (rightKey, ideaCount), 35.0);
}

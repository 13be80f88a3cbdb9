/*
 * Builds key-to-chord maps from generated ideas and compares each key's voicings with the idea's
 * own chords, its scale or its chord alternatives. Helpers reduce pitches to sets of pitch
 * classes, so most checks ignore octave and inversion, while the voicing and loop tests compare
 * exact pitches. Ideas come from fixed arithmetic on an index, which makes every case repeatable.
 * Expected chords are found by walking the idea's chord list for first appearances, and the map is
 * then read back key by key through chordFor.
 */
#include "generation/KeyChordMapBuilder.h"

#include "PartInvariants.h"

#include "generation/ChordAlternatives.h"
#include "generation/ChordRevoicing.h"
#include "generation/IdeaGenerator.h"
#include "generation/StyleCatalogue.h"
#include "model/PartLength.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    // Two octaves of naturals: entries 0 to 6 are 48 to 59, and entries 7 to 13 repeat them twelve
    // semitones up. The tests rely on this rising order, since the position in the array, not the
    // note number, picks the expected chord or degree.
    constexpr std::array<int, 14> whiteKeys { 48, 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67, 69, 71 };

    // One index sets style, mode, key and seed together. The step of 5 shares no factor with 12,
    // so twelve successive indices visit all twelve keys: index 7 gives 48 + 35 % 12 = 59 and seed
    // 507.
    MusicalState generated (int index, int bars)
    {
        const auto styles = styleNames();
        return partInvariants::generateIdea (styles[index % styles.size()], static_cast<Mode> (index % modeCount),
                                             48 + (index * 5) % 12, bars, 500 + index);
    }

    std::set<int> pitchClassesOf (const std::int32_t* pitches, int count)
    {
        std::set<int> classes;
        for (int i = 0; i < count; ++i)
            classes.insert (pitchClassOf (pitches[i]));
        return classes;
    }

    std::set<int> pitchClassesOf (const std::vector<std::int32_t>& pitches)
    {
        return pitchClassesOf (pitches.data(), (int) pitches.size());
    }

    // Only the first count entries of a voicing's pitches are meaningful, so the count has to
    // travel with the pointer.
    std::set<int> pitchClassesOf (const KeyVoicing& voicing)
    {
        return pitchClassesOf (voicing.pitches.data(), voicing.count);
    }

    // Takes the first pitch, which is the lowest only while voicings are stored in rising order,
    // and needs a voicing that is not empty.
    int lowestOf (const KeyVoicing& voicing) { return voicing.pitches[0]; }

    // The idea's chords as they first appear.
    std::vector<std::size_t> firstAppearances (const MusicalState& state)
    {
        // Two chords count as the same when root class and pitch classes both match, so a new
        // inversion or octave is a repeat, but the same tones over another root are not. Indices
        // are returned rather than chords because the map's ideaChord is compared with them.
        std::vector<std::size_t> firsts;
        std::vector<std::pair<int, std::set<int>>> seen;
        for (std::size_t i = 0; i < state.chords.size(); ++i)
        {
            const std::pair<int, std::set<int>> identity { pitchClassOf (state.chords[i].root), pitchClassesOf (state.chords[i].pitches) };
            if (std::find (seen.begin(), seen.end(), identity) == seen.end())
            {
                seen.push_back (identity);
                firsts.push_back (i);
            }
        }
        return firsts;
    }
}

TEST (KeyChordMap, IdeaMapPlaysTheChordsAsTheyFirstAppearOnTheWhiteKeysRisingAnOctaveEachTimeRound)
{
    for (int index = 0; index < 60; ++index)
    {
        // Lengths run from 2 to 32 bars, so short ideas with few distinct chords are covered as
        // well as long ones.
        const auto state = generated (index, 2 + index % 31);
        const auto map = keyChordMapFor (state, KeyMapKind::Idea);
        const auto firsts = firstAppearances (state);
        ASSERT_FALSE (firsts.empty());

        for (std::size_t w = 0; w < whiteKeys.size(); ++w)
        {
            const auto& key = map.chordFor (whiteKeys[w]);
            // The slot wraps round the distinct chords: with four of them, white key 5 (note 57)
            // takes 5 % 4 = 1, the second chord to appear.
            const auto& expected = state.chords[firsts[w % firsts.size()]];
            ASSERT_GT (key.voicingCount, 0);
            EXPECT_EQ (key.ideaChord, (int) firsts[w % firsts.size()]);
            EXPECT_EQ (pitchClassesOf (key.voicings[0]), pitchClassesOf (expected.pitches)) << "white key " << w;
            EXPECT_EQ (pitchClassOf (key.root), pitchClassOf (expected.root));
            EXPECT_LE (key.voicings[0].pitches[(std::size_t) key.voicings[0].count - 1], 108);

            // The same chord a time round later sits an octave higher, where there is room.
            if (w >= firsts.size())
            {
                const auto& before = map.chordFor (whiteKeys[w - firsts.size()]).voicings[0];
                const auto rise = lowestOf (key.voicings[0]) - lowestOf (before);
                // A rise of 0 is accepted because a chord that would climb too high stays where it
                // was; other shifts would mean the voicing itself had changed.
                EXPECT_TRUE (rise == 12 || rise == 0) << "white key " << w;
                EXPECT_GE (key.root, map.chordFor (whiteKeys[w - firsts.size()]).root);
            }
        }
    }
}

TEST (KeyChordMap, AKeyPlaysTheChordOfItsSlotWhateverTheIdeasLength)
{
    auto state = generated (7, 4);
    const auto before = keyChordMapFor (state, KeyMapKind::Idea);

    // The same loop twice over: the same chords in the same order.
    state.bars = 8;
    loopPartsToLength (state, 4 * MusicalState::stepsPerBar);
    // Confirms that the chords really fill all eight bars. Had the loop left them at four, the two
    // maps would agree without showing anything.
    ASSERT_EQ (state.chords.back().start + state.chords.back().length, state.totalSteps());
    const auto after = keyChordMapFor (state, KeyMapKind::Idea);

    for (int note = keyChords::lowestChordKey; note <= keyChords::highestChordKey; ++note)
    {
        const auto& a = before.chordFor (note).voicings[0];
        const auto& b = after.chordFor (note).voicings[0];
        ASSERT_EQ (a.count, b.count) << note;
        // The three-iterator form of std::equal does not check the second range's length, so the
        // counts must be asserted equal first.
        EXPECT_TRUE (std::equal (a.pitches.begin(), a.pitches.begin() + a.count, b.pitches.begin())) << note;
    }
}

TEST (KeyChordMap, ScaleMapPlaysTheDegreesOnTheWhiteKeysTwiceAndBlackKeysTheirColour)
{
    // 28 indices go through the seven modes four times, with different keys and styles.
    for (int index = 0; index < 28; ++index)
    {
        const auto state = generated (index, 8);
        const auto map = keyChordMapFor (state, KeyMapKind::Scale);
        const auto& scale = scaleOf (modeOf (state));

        for (std::size_t w = 0; w < whiteKeys.size(); ++w)
        {
            const auto& key = map.chordFor (whiteKeys[w]);
            ASSERT_GT (key.voicingCount, 0);
            // Key w plays scale step w % 7, so w = 9 (note 64) is the third degree in the second
            // round. Comparing classes leaves the octave free.
            EXPECT_EQ (pitchClassOf (key.root), pitchClassOf (state.key + scale[w % 7])) << "degree " << w % 7 + 1;
            EXPECT_TRUE (pitchClassesOf (key.voicings[0]).count (pitchClassOf (key.root)));
            EXPECT_GE (key.voicings[0].count, 3);
            if (w >= 7)
            {
                EXPECT_GE (lowestOf (key.voicings[0]), lowestOf (map.chordFor (whiteKeys[w - 7]).voicings[0]));
            }
        }

        // A black key: the white key below it, in its first colour.
        const auto idea = keyChordMapFor (state, KeyMapKind::Idea);
        const auto colours = chordAlternatives (state, idea.chordFor (48).ideaChord);
        // The first alternative of the "Colour" family is the expected one, so the order in which
        // chordAlternatives lists them matters here.
        const auto colour = std::find_if (colours.begin(), colours.end(), [] (const ChordAlternative& a) { return a.family == "Colour"; });
        ASSERT_NE (colour, colours.end());
        EXPECT_EQ (pitchClassesOf (idea.chordFor (49).voicings[0]), pitchClassesOf (colour->pitches));
        EXPECT_EQ (juce::String (idea.chordFor (49).name.data()), colour->name);
    }
}

TEST (KeyChordMap, KeysVoiceTheirChordsAsVoicingSaysAndSmoothOffersPlacements)
{
    auto state = generated (11, 8);
    for (const auto voicing : { ChordVoicing::Close, ChordVoicing::Open, ChordVoicing::Smooth })
    {
        state.voicing = voicing;
        const auto map = keyChordMapFor (state, KeyMapKind::Idea);
        const auto& key = map.chordFor (48);
        const auto& chord = state.chords[(std::size_t) key.ideaChord];

        if (voicing == ChordVoicing::Smooth)
        {
            // Smooth offers several placements for one key, so there is no single list of pitches
            // to compare and only the number of voicings is checked.
            EXPECT_GT (map.chordFor (48).voicingCount, 1);
            continue;
        }

        // The chord is revoiced in a list of its own, so no neighbouring chord can affect the
        // expected pitches.
        const auto expected = revoiceChords ({ chord }, voicing)[0].pitches;
        ASSERT_EQ (key.voicings[0].count, (int) expected.size());
        EXPECT_TRUE (std::equal (expected.begin(), expected.end(), key.voicings[0].pitches.begin()));
    }
}

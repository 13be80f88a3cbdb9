/*
 * Builds the table of chords that a keyboard map plays, in two stages. A list of fourteen
 * white-key chords is made first, either from the idea's distinct chords or from the scale's
 * degrees, and each chord key is then filled from it, a black key by way of the chord
 * alternatives. Chords travel unshifted together with an octave count, and the shift is applied
 * only when pitches are written into the map. For Smooth, a second pass reads the first voicing of
 * each key, so it can only run once the first pass has finished.
 */
#include "generation/KeyChordMapBuilder.h"

#include "analysis/ChordNaming.h"
#include "generation/ChordAlternatives.h"
#include "generation/ChordGenerator.h"
#include "generation/ChordRevoicing.h"
#include "generation/HarmonyProfile.h"

#include <algorithm>
#include <set>

namespace
{
    // Both white-key builders return this many entries or none, and keyChordMapFor indexes the
    // list by whiteKeyIndex, so the count has to cover the whole chord key range.
    constexpr std::int32_t whiteKeyCount = 14;
    constexpr std::int32_t highestPitch = 108;   // the preview's highest

    struct MappedChord
    {
        ChordEvent chord;           // as the idea or the generator voices it, unshifted
        // Index into state.chords, or -1 for a chord that isn't one of the idea's, such as a scale
        // chord or a black key's colour.
        std::int32_t ideaChord = -1;
        std::int32_t octaves = 0;   // how many octaves above that the key plays it
    };

    // Two chords are one when they share their root's pitch class and their pitch classes.
    std::pair<std::int32_t, std::set<std::int32_t>> identityOf (const ChordEvent& chord)
    {
        // A set drops doubled notes and order, so inversions and wider voicings of a chord compare
        // equal. The root is compared as well, which keeps A-C-E-G on A apart from the same notes
        // on C.
        std::set<std::int32_t> pitchClasses;
        for (const auto pitch : chord.pitches)
            pitchClasses.insert (pitchClassOf (pitch));
        return { pitchClassOf (chord.root), pitchClasses };
    }

    std::int32_t highestOf (const ChordEvent& chord)
    {
        return chord.pitches.empty() ? 0 : *std::max_element (chord.pitches.begin(), chord.pitches.end());
    }

    // How many octaves up the `repeat`th time round the list may go without passing 108.
    std::int32_t octavesFor (const ChordEvent& chord, std::int32_t repeat)
    {
        // A chord topping out at 84 has room for (108 - 84) / 12 = 2 octaves, so its third repeat
        // stays at 2. A chord already above 108 gives a negative or zero room and stays unshifted.
        return std::max (0, std::min (repeat, (highestPitch - highestOf (chord)) / 12));
    }

    std::vector<MappedChord> ideaWhiteKeys (const MusicalState& state)
    {
        std::vector<MappedChord> firstAppearances;
        std::vector<std::pair<std::int32_t, std::set<std::int32_t>>> seen;

        for (std::size_t i = 0; i < state.chords.size(); ++i)
        {
            const auto identity = identityOf (state.chords[i]);
            // A chord without pitches gets no key. The index stored below is the position in
            // state.chords, which runs ahead of the key number once a chord has been skipped.
            if (state.chords[i].pitches.empty() || std::find (seen.begin(), seen.end(), identity) != seen.end())
                continue;
            seen.push_back (identity);
            firstAppearances.push_back ({ state.chords[i], (std::int32_t) i, 0 });
        }

        std::vector<MappedChord> keys;
        if (firstAppearances.empty())
            return keys;

        const auto count = (std::int32_t) firstAppearances.size();
        for (std::int32_t white = 0; white < whiteKeyCount; ++white)
        {
            // With 4 distinct chords, white key 9 plays chord 9 % 4 = 1 and asks for 9 / 4 = 2
            // octaves up.
            auto mapped = firstAppearances[(std::size_t) (white % count)];
            mapped.octaves = octavesFor (mapped.chord, white / count);
            keys.push_back (mapped);
        }
        return keys;
    }

    std::vector<MappedChord> scaleWhiteKeys (const MusicalState& state)
    {
        const auto mode = modeOf (state);
        const auto harmony = lookUpHarmonyProfile (state.style);
        // The style's chance becomes a fixed yes or no, so the map needs no random draw: 0.50 adds
        // the ninth to each degree, 0.48 to none.
        const bool withNinth = harmony.ninthChance >= 0.5f;

        std::vector<MappedChord> keys;
        for (std::int32_t white = 0; white < whiteKeyCount; ++white)
        {
            const auto degree = white % 7;
            ChordEvent chord;
            chord.root = state.key + scaleOf (mode)[(std::size_t) degree];
            chord.pitches = chords::voiceChord (state.key, mode, degree, harmony, withNinth, {});
            chord.length = state.totalSteps();
            keys.push_back ({ chord, -1, octavesFor (chord, white / 7) });
        }
        return keys;
    }

    // The chord's first colour: the first "Colour" alternative, with the chord's span.
    std::optional<ChordEvent> firstColourOf (const MusicalState& state, const MappedChord& mapped)
    {
        // An idea chord is looked up in place, among its neighbours. A scale chord has no place in
        // the idea, so the copy's chords are replaced by that one chord, spanning the whole
        // length, and index 0 is asked for.
        auto context = state;
        auto index = mapped.ideaChord;
        if (index < 0)
        {
            context.chords = { mapped.chord };
            context.chords[0].start = 0;
            context.chords[0].length = state.totalSteps();
            index = 0;
        }

        for (const auto& alternative : chordAlternatives (context, index))
            if (alternative.family == "Colour")
                return ChordEvent { alternative.root, alternative.pitches, mapped.chord.start, mapped.chord.length };
        return std::nullopt;
    }

    // The pitches ascending, at most mostVoices of them (the lowest), `octaves` up.
    KeyVoicing keyVoicingOf (std::vector<std::int32_t> pitches, std::int32_t octaves)
    {
        // Sorting comes before the cut at mostVoices, so the highest pitches are the ones dropped.
        std::sort (pitches.begin(), pitches.end());
        KeyVoicing voicing;
        for (const auto pitch : pitches)
        {
            if ((std::size_t) voicing.count == keyChords::mostVoices)
                break;
            // The octave count was worked out from the chord's own pitches, while a revoiced chord
            // may reach higher, so the result is still held within the MIDI range.
            voicing.pitches[(std::size_t) voicing.count++] = juce::jlimit (0, 127, pitch + 12 * octaves);
        }
        return voicing;
    }

    // Only the first count entries are compared; the slots after them hold no voice.
    bool sameVoicing (const KeyVoicing& a, const KeyVoicing& b)
    {
        return a.count == b.count && std::equal (a.pitches.begin(), a.pitches.begin() + a.count, b.pitches.begin());
    }

    // The chord as VOICING voices it; As generated and Smooth (whose first chord keeps its
    // voicing) play it as it stands.
    std::vector<std::int32_t> ruleVoicing (const ChordEvent& chord, ChordVoicing voicing)
    {
        if (voicing != ChordVoicing::Close && voicing != ChordVoicing::Open)
            return chord.pitches;

        // The chord is revoiced alone, so the result doesn't depend on which chords surround it.
        // If nothing comes back, the chord keeps its own pitches.
        const auto revoiced = revoiceChords ({ chord }, voicing);
        return revoiced.empty() || revoiced[0].pitches.empty() ? chord.pitches : revoiced[0].pitches;
    }

    void addVoicing (KeyChord& key, const KeyVoicing& voicing)
    {
        // Voicings are only appended, so slot 0 keeps the first one added, which the Smooth pass
        // relies on. Once the key is full, later voicings are dropped.
        if (voicing.count == 0 || (std::size_t) key.voicingCount == keyChords::mostVoicings)
            return;
        for (std::int32_t i = 0; i < key.voicingCount; ++i)
            if (sameVoicing (key.voicings[(std::size_t) i], voicing))
                return;
        key.voicings[(std::size_t) key.voicingCount++] = voicing;
    }
}

KeyChordMap keyChordMapFor (const MusicalState& state, KeyMapKind kind)
{
    KeyChordMap map;
    map.kind = kind;
    map.voicing = state.voicing;
    // A strum of 25 gives 25 * 120 / 100.0 = 30 ticks. Dividing by a floating-point 100.0 leaves
    // the fraction for lround, so 3 gives 3.6 and then 4.
    map.strumTicks = (std::int32_t) std::lround (state.feel.strum * 120 / 100.0);
    map.strumDirection = state.feel.strumDirection;

    const auto whites = kind == KeyMapKind::Scale ? scaleWhiteKeys (state) : ideaWhiteKeys (state);
    // Only an idea without a pitched chord gets here. The map then carries the voicing and strum
    // settings but no chords.
    if (whites.empty())
        return map;

    // Every chord key's chord: the white keys' own, the black keys' in their first colour.
    std::vector<std::optional<MappedChord>> chordOfKey ((std::size_t) keyChords::chordKeyCount);
    for (std::int32_t note = keyChords::lowestChordKey; note <= keyChords::highestChordKey; ++note)
    {
        const auto& white = whites[(std::size_t) keyChords::whiteKeyIndex (note)];
        auto& mapped = chordOfKey[(std::size_t) (note - keyChords::lowestChordKey)];

        // A colour may reach higher than the white key's chord, so its octaves are worked out
        // again, with the white key's count as the upper limit. If no colour is found, the key
        // stays without a chord.
        if (keyChords::isWhiteKey (note))
            mapped = white;
        else if (const auto colour = firstColourOf (state, white))
            mapped = MappedChord { *colour, -1, octavesFor (*colour, white.octaves) };
    }

    for (std::size_t k = 0; k < chordOfKey.size(); ++k)
    {
        if (! chordOfKey[k].has_value())
            continue;

        const auto& mapped = *chordOfKey[k];
        auto& key = map.chords[k];
        // The root moves by the same octaves as the voicings, while the name below is taken from
        // the unshifted chord.
        key.root = mapped.chord.root + 12 * mapped.octaves;
        key.ideaChord = mapped.ideaChord;

        const auto name = quillfold::chordName (mapped.chord, state.key, modeOf (state));
        // The size includes the terminating null; a name too long for the array is cut to fit.
        name.copyToUTF8 (key.name.data(), key.name.size());

        addVoicing (key, keyVoicingOf (ruleVoicing (mapped.chord, state.voicing), mapped.octaves));
    }

    // Smooth: each key also holds its smooth voicing against every other key's chord (both
    // in their unshifted octaves, then moved to this key's), so that the chord played next
    // can move least from whatever was played before it.
    if (state.voicing == ChordVoicing::Smooth)
    {
        for (std::size_t k = 0; k < chordOfKey.size(); ++k)
        {
            if (! chordOfKey[k].has_value())
                continue;

            for (std::size_t other = 0; other < chordOfKey.size(); ++other)
            {
                if (other == k || ! chordOfKey[other].has_value())
                    continue;

                // Slot 0 is the other key's own voicing, not one of the smooth ones added during
                // this pass, so the order of the keys doesn't affect the result.
                const auto& before = map.chords[other].voicings[0];
                std::vector<std::int32_t> previous (before.pitches.begin(), before.pitches.begin() + before.count);
                // The stored pitches are already shifted. A voice kept as 72 on a key one octave
                // up goes back to 60, so both chords are compared in their original register.
                for (auto& pitch : previous)
                    pitch -= 12 * chordOfKey[other]->octaves;

                auto smooth = revoicing::smoothVoicing (chordOfKey[k]->chord, previous, {});
                if (smooth.empty())
                    continue;
                addVoicing (map.chords[k], keyVoicingOf (std::move (smooth), chordOfKey[k]->octaves));
            }
        }
    }

    return map;
}

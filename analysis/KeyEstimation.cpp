#include "analysis/KeyEstimation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace
{
    // How much each piece of evidence counts. The scale comes first by far: a key whose
    // scale leaves out notes that sound loses to one that holds them, whatever the cues.
    namespace weight
    {
        constexpr double notesOutsideScale = 50.0;   // times the share of sounding notes outside
        constexpr double tonicChordSounds  = 1.5;
        constexpr double tonicChordShare   = 1.0;    // times the share of the time it sounds
        constexpr double startsOnTonic     = 1.5;
        constexpr double endsOnTonic       = 0.8;
        constexpr double endsOnTonicNote   = 0.5;    // a melody's last note, where no chord ends
        constexpr double characteristic    = 0.5;
        constexpr double characteristicBesideTonic = 0.3;
        constexpr double diminishedChord   = 2.0;
        constexpr double minorMode         = 0.6;
        constexpr double majorMode         = 0.7;

        // Times the correlation of how long each pitch class sounds with the key's profile:
        // some always, more for the share of the time no chord is heard (a melody's single
        // notes, or notes that read as no chord), where the chords' cues say nothing.
        constexpr double tonalHierarchy       = 2.0;
        constexpr double tonalHierarchyMelody = 8.0;
    }

    // How long each pitch class sounds, in steps in all.
    using ClassDurations = std::array<double, 12>;

    // How much each pitch class belongs to a key: its tonic most, then the third and fifth
    // of its tonic chord, then the rest of its scale, least the notes outside.
    ClassDurations keyProfile (const EstimatedKey& key)
    {
        const auto& scale = scaleOf (key.mode);
        ClassDurations profile;
        profile.fill (2.0);
        for (std::size_t degree = 0; degree < 7; ++degree)
            profile[(std::size_t) pitchClassOf (key.pitchClass + scale[degree])] = degree == 0 ? 5.0 : (degree == 2 || degree == 4 ? 4.5 : 3.5);
        return profile;
    }

    // The degree whose chord tells a mode from the plain minor or major it resembles.
    std::int32_t characteristicDegree (Mode mode) noexcept
    {
        switch (mode)
        {
            case Mode::Dorian:        return 3;   // the major IV
            case Mode::Phrygian:      return 1;   // bII
            case Mode::Lydian:        return 1;   // the major II
            case Mode::Mixolydian:    return 6;   // bVII
            case Mode::HarmonicMinor: return 4;   // the major V
            case Mode::Minor:
            case Mode::Major:
            default:                  return -1;
        }
    }

    // The degree whose triad has a diminished fifth (the leading tone in major, the
    // second in minor...), -1 when there is none.
    std::int32_t diminishedDegree (Mode mode) noexcept
    {
        const auto& scale = scaleOf (mode);
        for (std::size_t degree = 0; degree < 7; ++degree)
            if (pitchClassOf (scale[(degree + 4) % 7] - scale[degree]) == 6)
                return (std::int32_t) degree;
        return -1;
    }

    std::uint16_t scaleMask (const EstimatedKey& key) noexcept
    {
        std::uint16_t mask = 0;
        for (const auto interval : scaleOf (key.mode))
            mask = (std::uint16_t) (mask | (1u << pitchClassOf (key.pitchClass + interval)));
        return mask;
    }

    int countBits (std::uint32_t bits) noexcept
    {
        int count = 0;
        for (; bits != 0; bits &= bits - 1)
            ++count;
        return count;
    }

    // The chords once each, however often they sound: a long file repeats few chords,
    // and each is read against all 84 keys.
    struct DistinctChord
    {
        ChordReadings readings;
        std::int32_t namedRoot = -1;
        double length = 0.0;   // in all

        // Whether it is a chord at all: a name gives it a root, or its notes read as one. A
        // melody's single notes, and what sounds with them, give no chord's cues.
        bool isChord() const noexcept
        {
            return namedRoot >= 0 || std::any_of (readings.fit.begin(), readings.fit.end(), [] (auto fit) { return fit >= 0; });
        }

        std::int32_t rootIn (const EstimatedKey& key) const noexcept
        {
            return namedRoot >= 0 ? namedRoot : readings.rootIn (key);
        }
    };

    struct Harmony
    {
        std::vector<DistinctChord> distinct;
        std::vector<std::size_t> order;   // index into distinct of each chord in time
        std::vector<std::size_t> chordOrder;   // the same, of those that are chords
        double totalLength = 0.0;
        double chordLength = 0.0;
        ClassDurations classDurations {};
    };

    Harmony collect (const std::vector<HeardChord>& chords)
    {
        Harmony harmony;
        std::map<std::pair<std::vector<std::int32_t>, std::int32_t>, std::size_t> seen;   // pitch classes and lowest, name

        for (const auto& chord : chords)
        {
            if (chord.pitches.empty())
                continue;

            auto readings = readChord (chord.pitches);
            const auto namedRoot = chord.namedRoot >= 0 ? pitchClassOf (chord.namedRoot) : -1;
            const auto id = std::make_pair (std::vector<std::int32_t> { readings.pitchClasses, readings.lowestClass }, namedRoot);
            const auto [found, isNew] = seen.emplace (id, harmony.distinct.size());
            if (isNew)
                harmony.distinct.push_back ({ readings, namedRoot, 0.0 });

            const auto length = (double) std::max (1, chord.length);
            harmony.distinct[found->second].length += length;
            for (std::int32_t pc = 0; pc < 12; ++pc)
                if ((readings.pitchClasses & (1u << pc)) != 0)
                    harmony.classDurations[(std::size_t) pc] += length;
            harmony.order.push_back (found->second);
            if (harmony.distinct[found->second].isChord())
            {
                harmony.chordOrder.push_back (found->second);
                harmony.chordLength += length;
            }
            harmony.totalLength += length;
        }

        return harmony;
    }

    double score (const Harmony& harmony, const EstimatedKey& key)
    {
        const auto& scale = scaleOf (key.mode);
        const auto inScale = scaleMask (key);
        const auto third = pitchClassOf (key.pitchClass + scale[2]);
        const auto otherThird = pitchClassOf (key.pitchClass + (scale[2] == 3 ? 4 : 3));
        const auto degreeRoot = [&] (std::int32_t degree)
        {
            return degree < 0 ? -1 : pitchClassOf (key.pitchClass + scale[(std::size_t) degree]);
        };
        const auto characteristicRoot = degreeRoot (characteristicDegree (key.mode));
        const auto diminishedRoot = degreeRoot (diminishedDegree (key.mode));

        double sounding = 0.0, outside = 0.0, tonicLength = 0.0;
        bool hasCharacteristic = false, hasDiminished = false;
        std::vector<std::int32_t> roots (harmony.distinct.size(), -1);
        std::vector<bool> isTonic (harmony.distinct.size());

        for (std::size_t i = 0; i < harmony.distinct.size(); ++i)
        {
            const auto& chord = harmony.distinct[i];
            const auto classes = chord.readings.pitchClasses;
            sounding += chord.length * countBits (classes);
            outside += chord.length * countBits (classes & ~inScale);

            if (! chord.isChord())
                continue;

            roots[i] = chord.rootIn (key);
            // The tonic chord has the mode's own third, or none at all: a bare fifth with the
            // tonic in the bass. The same two notes the other way up (C under F) are a fourth
            // over the bass, which no third makes a chord of the upper note.
            isTonic[i] = roots[i] == key.pitchClass && (classes & (1u << otherThird)) == 0
                      && ((classes & (1u << third)) != 0 || (countBits (classes) <= 2 && chord.readings.lowestClass == key.pitchClass));
            if (isTonic[i])
                tonicLength += chord.length;
            hasCharacteristic = hasCharacteristic || roots[i] == characteristicRoot;
            hasDiminished = hasDiminished || roots[i] == diminishedRoot;
        }

        bool characteristicBesideTonic = false;
        const auto& chords = harmony.chordOrder;
        for (std::size_t i = 1; i < chords.size(); ++i)
        {
            const auto a = chords[i - 1], b = chords[i];
            characteristicBesideTonic = characteristicBesideTonic
                || (isTonic[a] && roots[b] == characteristicRoot) || (isTonic[b] && roots[a] == characteristicRoot);
        }

        double result = sounding > 0.0 ? -weight::notesOutsideScale * outside / sounding : 0.0;
        result += tonicLength > 0.0 ? weight::tonicChordSounds : 0.0;
        result += weight::tonicChordShare * tonicLength / harmony.totalLength;
        result += ! chords.empty() && isTonic[chords.front()] ? weight::startsOnTonic : 0.0;
        result += ! chords.empty() && roots[chords.back()] == key.pitchClass ? weight::endsOnTonic : 0.0;
        const auto& last = harmony.distinct[harmony.order.back()];
        result += ! last.isChord() && last.readings.lowestClass == key.pitchClass ? weight::endsOnTonicNote : 0.0;
        result += hasCharacteristic ? weight::characteristic : 0.0;
        result += characteristicBesideTonic ? weight::characteristicBesideTonic : 0.0;
        result -= hasDiminished ? weight::diminishedChord : 0.0;
        const auto withoutChords = 1.0 - harmony.chordLength / harmony.totalLength;
        result += (weight::tonalHierarchy + weight::tonalHierarchyMelody * withoutChords)
                * pitchClassCorrelation (harmony.classDurations, keyProfile (key));
        result += key.mode == Mode::Minor ? weight::minorMode : (key.mode == Mode::Major ? weight::majorMode : 0.0);
        return result;
    }
}

double pitchClassCorrelation (const std::array<double, 12>& a, const std::array<double, 12>& b)
{
    double meanA = 0.0, meanB = 0.0;
    for (std::size_t i = 0; i < 12; ++i)
    {
        meanA += a[i] / 12.0;
        meanB += b[i] / 12.0;
    }

    double product = 0.0, squaresA = 0.0, squaresB = 0.0;
    for (std::size_t i = 0; i < 12; ++i)
    {
        product += (a[i] - meanA) * (b[i] - meanB);
        squaresA += (a[i] - meanA) * (a[i] - meanA);
        squaresB += (b[i] - meanB) * (b[i] - meanB);
    }
    return squaresA > 0.0 && squaresB > 0.0 ? product / std::sqrt (squaresA * squaresB) : 0.0;
}

EstimatedKey estimateKey (const std::vector<HeardChord>& chords)
{
    const auto harmony = collect (chords);
    EstimatedKey best;
    if (harmony.order.empty())
        return best;

    double bestScore = -1.0e18;
    for (std::int32_t modeIndex = 0; modeIndex < modeCount; ++modeIndex)
    {
        for (std::int32_t tonic = 0; tonic < 12; ++tonic)
        {
            const EstimatedKey key { tonic, modeFromIndex (modeIndex) };
            const auto candidate = score (harmony, key);
            if (candidate > bestScore + 1.0e-9)
            {
                bestScore = candidate;
                best = key;
            }
        }
    }

    return best;
}

#include "analysis/KeyEstimation.h"

#include <algorithm>
#include <array>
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
        constexpr double endsOnTonic       = 0.5;
        constexpr double characteristic    = 0.5;
        constexpr double characteristicBesideTonic = 0.3;
        constexpr double diminishedChord   = 2.0;
        constexpr double minorMode         = 0.3;
        constexpr double majorMode         = 0.2;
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

        std::int32_t rootIn (const EstimatedKey& key) const noexcept
        {
            return namedRoot >= 0 ? namedRoot : readings.rootIn (key);
        }
    };

    struct Harmony
    {
        std::vector<DistinctChord> distinct;
        std::vector<std::size_t> order;   // index into distinct of each chord in time
        double totalLength = 0.0;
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
            harmony.order.push_back (found->second);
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
        std::vector<std::int32_t> roots (harmony.distinct.size());
        std::vector<bool> isTonic (harmony.distinct.size());

        for (std::size_t i = 0; i < harmony.distinct.size(); ++i)
        {
            const auto& chord = harmony.distinct[i];
            const auto classes = chord.readings.pitchClasses;
            sounding += chord.length * countBits (classes);
            outside += chord.length * countBits (classes & ~inScale);

            roots[i] = chord.rootIn (key);
            // The tonic chord has the mode's own third, or none at all (a bare fifth).
            isTonic[i] = roots[i] == key.pitchClass && (classes & (1u << otherThird)) == 0
                      && ((classes & (1u << third)) != 0 || countBits (classes) <= 2);
            if (isTonic[i])
                tonicLength += chord.length;
            hasCharacteristic = hasCharacteristic || roots[i] == characteristicRoot;
            hasDiminished = hasDiminished || roots[i] == diminishedRoot;
        }

        bool characteristicBesideTonic = false;
        for (std::size_t i = 1; i < harmony.order.size(); ++i)
        {
            const auto a = harmony.order[i - 1], b = harmony.order[i];
            characteristicBesideTonic = characteristicBesideTonic
                || (isTonic[a] && roots[b] == characteristicRoot) || (isTonic[b] && roots[a] == characteristicRoot);
        }

        double result = sounding > 0.0 ? -weight::notesOutsideScale * outside / sounding : 0.0;
        result += tonicLength > 0.0 ? weight::tonicChordSounds : 0.0;
        result += weight::tonicChordShare * tonicLength / harmony.totalLength;
        result += isTonic[harmony.order.front()] ? weight::startsOnTonic : 0.0;
        result += roots[harmony.order.back()] == key.pitchClass ? weight::endsOnTonic : 0.0;
        result += hasCharacteristic ? weight::characteristic : 0.0;
        result += characteristicBesideTonic ? weight::characteristicBesideTonic : 0.0;
        result -= hasDiminished ? weight::diminishedChord : 0.0;
        result += key.mode == Mode::Minor ? weight::minorMode : (key.mode == Mode::Major ? weight::majorMode : 0.0);
        return result;
    }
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

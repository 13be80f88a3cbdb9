/*
 * Builds a chord progression by walking a four-degree loop and a rhythm pattern in step, voicing
 * each chord against the one before it. The random choices of template, rotation and pattern are
 * made first; the rest is deterministic apart from one draw per chord for the ninth. For each
 * chord, the scale tones are turned into four inversions, the cheapest placement is kept, and a
 * ninth may go on top. The finished pitches then serve as the reference for the next chord, so
 * changing one voicing can change those that follow.
 */
#include "generation/ChordGenerator.h"
#include "generation/ModeProgressions.h"

#include <algorithm>
#include <cstdlib>

namespace chords
{
    // The order matters: minor fills the first member and major the second, and forMode picks by
    // member. Each entry indexes a seven-note scale, so it must stay within 0 to 6.
    const ProgressionTemplateLists progressionTemplates {
        // minor
        { { { 0, 5, 2, 6 }, { 0, 3, 5, 6 }, { 0, 6, 3, 4 }, { 0, 5, 3, 4 }, { 0, 2, 5, 6 },
            { 5, 3, 0, 6 }, { 5, 0, 3, 6 }, { 2, 5, 0, 6 }, { 6, 5, 3, 0 }, { 3, 5, 0, 6 },
            { 6, 2, 5, 0 }, { 5, 6, 0, 3 }, { 2, 0, 5, 6 }, { 3, 6, 5, 0 } } },
        // major
        { { { 0, 4, 5, 3 }, { 0, 5, 3, 4 }, { 0, 3, 4, 5 }, { 0, 4, 1, 5 }, { 0, 2, 5, 3 },
            { 5, 3, 0, 4 }, { 3, 5, 0, 4 }, { 4, 5, 0, 3 }, { 1, 5, 0, 4 }, { 5, 0, 3, 4 },
            { 3, 4, 0, 5 }, { 5, 4, 1, 0 }, { 1, 4, 0, 5 }, { 2, 5, 0, 4 } } },
    };

    // rhythmPatternSets refers to these rows by position, so reordering them changes what each set
    // draws. Entries past a row's count are zero and must not be read as lengths.
    const std::array<RhythmPattern, 12> rhythmPatterns { {
        { 4, { 16, 16, 16, 16 } },
        { 3, { 32, 16, 16 } },
        { 3, { 16, 32, 16 } },
        { 3, { 16, 16, 32 } },
        { 3, { 8, 24, 32 } },
        { 3, { 24, 8, 32 } },
        { 4, { 8, 16, 24, 16 } },
        { 4, { 16, 8, 24, 16 } },
        { 4, { 24, 16, 8, 16 } },
        { 4, { 32, 8, 8, 16 } },
        { 5, { 16, 16, 8, 8, 16 } },
        { 5, { 8, 8, 16, 16, 16 } },
    } };

    // The count bounds the draw. The first set fills four of seven slots, and a larger count there
    // would reach the zero padding and draw pattern 0.
    const std::array<RhythmPatternSet, 4> rhythmPatternSets { {
        { 4, { 4, 5, 6, 7 } },
        { 7, { 0, 1, 2, 3, 6, 7, 10 } },
        { 7, { 0, 1, 2, 3, 7, 8, 9 } },
        { 7, { 4, 5, 7, 8, 9, 10, 11 } },
    } };

    const std::array<ProgressionTemplate, 14>& progressionTemplatesFor (Mode mode) noexcept
    {
        if (isPlainMode (mode))
            return progressionTemplates.forMode (mode == Mode::Minor);
        return modeProgressionTemplates (mode);
    }

    const RhythmPatternSet& rhythmPatternSetFor (std::int32_t harmonicRhythm) noexcept
    {
        return rhythmPatternSets[(size_t) (harmonicRhythm >= 0 && harmonicRhythm <= 3 ? harmonicRhythm : 1)];
    }

    namespace
    {
        // Semitones from degree to degree + k, counted upwards (k = 1 .. 6).
        std::int32_t intervalAbove (const ScaleIntervals& scale, std::int32_t degree, std::int32_t k) noexcept
        {
            // With degree and k at most 6, upper is at most 12, so one added octave covers the
            // wrap. In major, degree 5 with k = 2 wraps to the tonic: 0 - 9 + 12 = 3 semitones.
            const auto upper = degree + k;
            return scale[(size_t) (upper % 7)] - scale[(size_t) degree] + (upper >= 7 ? 12 : 0);
        }

        float absDiff (std::int32_t a, std::int32_t b) noexcept
        {
            return (float) std::abs (a - b);
        }
    }

    Voicing chordTones (std::int32_t key, Mode mode, std::int32_t degree, std::int32_t extensionLevel) noexcept
    {
        const auto& scale = scaleOf (mode);
        const auto root = key + scale[(size_t) degree];
        // The tones come out ascending, which the inversions rely on. For key 60 in major, degree
        // 4 gives 67, 71, 74 and then 79 at level 0 or 77 at the other levels.
        const auto fourth = extensionLevel == 0 ? root + 12 : root + intervalAbove (scale, degree, 6);
        return { root, root + intervalAbove (scale, degree, 2), root + intervalAbove (scale, degree, 4), fourth };
    }

    std::array<Voicing, 4> fittedCandidates (const Voicing& tones) noexcept
    {
        std::array<Voicing, 4> candidates {};

        for (size_t v = 0; v < 4; ++v)
        {
            auto& candidate = candidates[v];

            for (size_t k = 0; k < 4; ++k)
            {
                // Inversion v starts at tone v, and the tones it skipped return an octave up. From
                // 60, 64, 67, 72, inversion 1 is 64, 67, 72, 72, so a doubled root can land on one
                // pitch twice.
                const auto entry = (v + k) % 4;
                candidate[k] = tones[entry] + (entry < v ? 12 : 0);
            }

            while (candidate[0] < fitLowest)
                for (auto& note : candidate)
                    note += 12;

            // A voicing spans an octave at most, far less than the register, so lowering it here
            // cannot push its lowest note back under fitLowest.
            while (candidate[3] > fitHighest)
                for (auto& note : candidate)
                    note -= 12;
        }

        return candidates;
    }

    float firstChordCost (const Voicing& candidate) noexcept
    {
        // For example, 60, 64, 67, 72 costs 0.1 * 6 + 0.1 * 5 = 1.1.
        return firstWeight * absDiff (candidate[3], firstHighestTarget) + firstWeight * absDiff (candidate[0], firstLowestTarget);
    }

    float laterChordCost (const Voicing& candidate, const std::vector<std::int32_t>& previous) noexcept
    {
        // The previous chord may hold three pitches after duplicates merge, or five with a ninth,
        // so only the voices both have are compared, from the bottom up.
        const auto shared = std::min (candidate.size(), previous.size());
        float movement = 0.0f;

        for (size_t k = 0; k < shared; ++k)
            movement += absDiff (candidate[k], previous[k]);

        // The pull towards the target is weak: the top note must lie nine semitones away before it
        // costs more than one semitone of movement.
        return movement + laterWeight * absDiff (candidate[3], laterHighestTarget);
    }

    Voicing chooseVoicing (const Voicing& tones, const std::vector<std::int32_t>& previous) noexcept
    {
        const auto candidates = fittedCandidates (tones);
        float bestCost = 1.0e9f;
        Voicing best = candidates[0];

        for (const auto& candidate : candidates)
        {
            if (previous.empty())
            {
                const auto cost = firstChordCost (candidate);
                // The strict comparison keeps the earlier candidate on a tie, so the search order
                // is part of the result.
                if (cost < bestCost)
                {
                    bestCost = cost;
                    best = candidate;
                }
                continue;
            }

            for (const std::int32_t shift : { -12, 0, 12 })
            {
                Voicing shifted = candidate;
                for (auto& note : shifted)
                    note += shift;

                // The unshifted candidate already lies within 55 to 88, so at least one of the
                // three placements passes.
                if (shifted[0] < shiftedLowest || shifted[3] > shiftedHighest)
                    continue;

                const auto cost = laterChordCost (shifted, previous);
                if (cost < bestCost)
                {
                    bestCost = cost;
                    best = shifted;
                }
            }
        }

        return best;
    }

    std::int32_t ninthAbove (std::int32_t key, Mode mode, std::int32_t degree, std::int32_t highest) noexcept
    {
        const auto& scale = scaleOf (mode);
        const auto root = key + scale[(size_t) degree];
        auto ninth = root + scale[(size_t) ((degree + 1) % 7)] - scale[(size_t) degree] + 12;

        // Lifts the ninth clear of the voicing: in C major from key 60, the tonic's ninth starts
        // at 74, stays there above a top note of 72, but becomes 86 above 76.
        while (ninth <= highest)
            ninth += 12;

        return ninth <= ninthCeiling ? ninth : -1;
    }

    std::vector<std::int32_t> voiceChord (std::int32_t key, Mode mode, std::int32_t degree,
                                          const HarmonyProfile& harmony, bool withNinth,
                                          const std::vector<std::int32_t>& previous)
    {
        const auto tones = chordTones (key, mode, degree, harmony.extensionLevel);
        const auto voicing = chooseVoicing (tones, previous);

        std::vector<std::int32_t> pitches (voicing.begin(), voicing.end());

        if (withNinth)
        {
            const auto ninth = ninthAbove (key, mode, degree, voicing.back());
            if (ninth >= 0)
                pitches.push_back (ninth);
        }

        std::sort (pitches.begin(), pitches.end());
        // Merges the doubled root where an inversion put both copies on the same pitch.
        pitches.erase (std::unique (pitches.begin(), pitches.end()), pitches.end());
        return pitches;
    }

    std::vector<ChordEvent> buildProgression (std::int32_t key, Mode mode, std::int32_t bars,
                                              const HarmonyProfile& harmony,
                                              const ProgressionTemplate& degrees,
                                              const RhythmPattern& pattern,
                                              juce::Random& random)
    {
        std::vector<ChordEvent> result;
        const auto total = bars * MusicalState::stepsPerBar;

        if (total <= 0 || pattern.count <= 0)
            return result;

        const auto& scale = scaleOf (mode);
        // The shortest table length is 8 steps, which bounds the number of chords.
        result.reserve ((size_t) (total / 8 + 1));

        std::vector<std::int32_t> previous;
        std::int32_t pos = 0;

        for (std::int32_t i = 0; pos < total; ++i)
        {
            const auto degree = degrees[(size_t) (i % 4)];
            // Degrees and lengths cycle separately, so a three-chord pattern starts its second
            // pass on the fourth degree. The last chord is cut to fit: a 32-step length in a
            // single bar becomes 16.
            const auto length = std::min (pattern.lengths[(size_t) (i % pattern.count)], total - pos);
            const auto root = key + scale[(size_t) degree];

            // Drawn for every chord, even when the chance is zero, so the number of draws depends
            // only on the chord count.
            const bool withNinth = random.nextFloat() < harmony.ninthChance;
            auto pitches = voiceChord (key, mode, degree, harmony, withNinth, previous);
            // Copied before the move below empties pitches.
            previous = pitches;

            ChordEvent chord;
            chord.root = root;
            chord.pitches = std::move (pitches);
            chord.start = pos;
            chord.length = length;
            result.push_back (std::move (chord));

            pos += length;
        }

        return result;
    }
}

void generateChords (MusicalState& state, juce::Random& random)
{
    state.chords.clear();

    const auto total = state.bars * MusicalState::stepsPerBar;
    if (total <= 0)
        return;

    const auto mode = modeOf (state);
    const auto& templates = chords::progressionTemplatesFor (mode);
    const auto& chosen = templates[(size_t) random.nextInt ((int) templates.size())];
    const auto rotation = random.nextInt (4);

    chords::ProgressionTemplate degrees {};
    // Rotation 1 turns 0, 5, 2, 6 into 5, 2, 6, 0.
    for (size_t j = 0; j < 4; ++j)
        degrees[j] = chosen[(size_t) (rotation + (int) j) % 4];

    const auto harmony = lookUpHarmonyProfile (state.style);
    const auto& set = chords::rhythmPatternSetFor (harmony.harmonicRhythm);
    const auto& pattern = chords::rhythmPatterns[(size_t) set.patterns[(size_t) random.nextInt (set.count)]];

    state.chords = chords::buildProgression (state.key, mode, state.bars, harmony, degrees, pattern, random);
}

#include "generation/BassGenerator.h"

#include "generation/BassPatterns.h"
#include "generation/ChordLookup.h"
#include "generation/DensityProfiles.h"

#include <algorithm>
#include <cstdlib>

// A run makes either a sustained bass (one long root per bar, held while the root repeats)
// or a pattern bass (every bar laid from a two-bar step pattern of the style's family),
// chosen by two draws against the style's settings.

namespace
{
    // The bass register, and the scale every note keeps to in the modes beyond Minor and
    // Major (whose bass lines keep the chromatic notes they have always had).
    struct BassRange
    {
        std::int32_t low;
        std::int32_t high;
        std::int32_t key;
        Mode mode;

        std::int32_t clamp (std::int32_t pitch) const noexcept
        {
            const auto bounded = pitch < low ? low : (pitch > high ? high : pitch);
            return isPlainMode (mode) ? bounded : nearestScalePitch (bounded, key, mode, low, high);
        }
    };

    // The next chord's bass root, or bassRoot itself when there is no next chord.
    std::int32_t approachTargetAt (const std::vector<ChordEvent>& chords, std::int32_t step, std::int32_t bassRoot) noexcept
    {
        const auto* next = nextChordAfter (chords, step);
        return next != nullptr ? next->root - 12 : bassRoot;
    }

    // In the modes beyond Minor and Major the approach is the scale's own neighbour of the
    // target, from the same side as the chromatic one.
    std::int32_t scaleApproachNoteAt (const std::vector<ChordEvent>& chords, std::int32_t step, std::int32_t bassRoot,
                                      std::int32_t key, Mode mode) noexcept
    {
        const auto target = approachTargetAt (chords, step, bassRoot);
        const auto direction = target >= bassRoot ? -1 : 1;
        auto pitch = target + direction;
        while (! isInScale (pitch, key, mode))
            pitch += direction;
        return pitch;
    }

    std::int32_t nextChangeAfter (const std::vector<ChordEvent>& chords, std::int32_t step, std::int32_t total) noexcept
    {
        const auto* next = nextChordAfter (chords, step);
        return next != nullptr ? next->start : total;
    }

    void makeSustainedBass (MusicalState& state, DrawSource& draws, const BassRange& range)
    {
        auto& bass = state.bass;
        const auto& chords = state.chords;
        const auto total = state.totalSteps();
        auto previousRoot = -999;

        for (std::int32_t bar = 0; bar < state.bars; ++bar)
        {
            const auto p = bar * MusicalState::stepsPerBar;
            const auto& chord = chordAt (chords, p);

            auto pitch = chord.root - 12;
            if (bar > 0 && draws.nextFloat() < 0.28f && chord.pitches.size() >= 3)
                pitch = chord.pitches[2] - 12;
            pitch = range.clamp (pitch);

            // A repeated root extends the note already sounding instead of striking again.
            if (chord.root == previousRoot && ! bass.empty())
            {
                auto& last = bass.back();
                last.length = std::min (last.length + 16, total - last.start);
                continue;
            }

            const auto r1 = draws.nextFloat();
            const auto r2 = draws.nextFloat();
            std::int32_t length = 16;
            if (r1 < 0.28f)
                length = 24;
            if (r2 < 0.18f)
                length = 32;
            length = std::min (length, total - p);

            const auto* next = nextChordAfter (chords, p);
            if (next != nullptr && next->root != chord.root)
                length = std::min (length, next->start - p);
            if (length < 4)
                length = std::min (16, total - p);

            bass.push_back ({ pitch, p, length, 92 });
            previousRoot = chord.root;
        }
    }

    // How likely a bar is to keep all of its steps, by family and position in its eight-bar group.
    float barWeight (BassFamily family, std::int32_t bar) noexcept
    {
        const auto position = bar % 8;
        const bool lifted = position == 3 || position == 7;

        switch (family)
        {
            case BassFamily::Sustain:
                return lifted ? 0.72f : 0.42f;
            case BassFamily::Punchy:
            case BassFamily::Syncopated:
                return position == 0 ? 0.86f : (lifted ? 1.08f : 0.98f);
            case BassFamily::Groove:
            case BassFamily::Rolling:
            default:
                return position == 0 ? 0.82f : (lifted ? 1.1f : 0.96f);
        }
    }

    std::int32_t stepLength (const BassStep& step, std::int32_t tone, std::int32_t p, const ChordEvent& chord,
                             const std::vector<ChordEvent>& chords, BassFamily family,
                             const StyleProfile& style, DrawSource& draws)
    {
        auto length = step.length;

        if (family == BassFamily::Sustain && tone == 0)
        {
            const auto r = draws.nextFloat();
            length = std::max (length, r < 0.28f ? 24 : (r < 0.58f ? 16 : 12));

            // Hold the root up to the next chord when the move to it is a close or strong one.
            if (const auto* next = nextChordAfter (chords, p))
            {
                if (draws.nextFloat() < style.bassFollowChance + 0.22f)
                {
                    const auto interval = std::abs ((chord.root - next->root) % 12);
                    if (interval == 0 || interval == 2 || interval == 5 || interval == 7)
                        length = std::max (length, next->start - p);
                }
            }
        }
        else if (family == BassFamily::Rolling)
        {
            if (step.accent == 3 && draws.nextFloat() < 0.35f)
                length = std::max (length, 4);
            else
                length = std::min (length, 8);
        }
        else if (family == BassFamily::Punchy || family == BassFamily::Syncopated)
        {
            length = std::min (length, draws.nextFloat() < 0.3f ? 4 : 6);
        }
        else if (style.legato > 0.45f)
        {
            if (draws.nextFloat() < style.legato * 0.45f)
                length = std::max (length, draws.nextBool() ? 8 : 12);
        }

        return length;
    }

    // Pulls a leap from the previous note to a fifth or a third when the draws allow it.
    std::int32_t smoothLeap (std::int32_t pitch, std::int32_t previous, const StyleProfile& style, DrawSource& draws)
    {
        const auto leap = pitch - previous;
        const auto direction = leap > 0 ? 1 : -1;
        const auto size = std::abs (leap);

        if (size > 7)
        {
            if (draws.nextFloat() < style.bassLeapSmoothing)
                return previous + 7 * direction;
            if (draws.nextFloat() < style.bassStepSmoothing)
                return previous + 4 * direction;
        }
        else if (size > 4)
        {
            if (draws.nextFloat() < style.bassStepSmoothing)
                return previous + 4 * direction;
        }

        return pitch;
    }

    void makePatternBass (MusicalState& state, DrawSource& draws, const StyleProfile& style, const BassRange& range)
    {
        auto& bass = state.bass;
        const auto& chords = state.chords;
        const auto total = state.totalSteps();
        const auto& patterns = bassPatternFamilyFor (style.bassMode);
        const auto family = patterns.family;

        const auto& patternA = patterns.patterns[static_cast<std::size_t> (draws.nextInt (patterns.patternCount))];
        const auto& patternB = patterns.patterns[static_cast<std::size_t> (draws.nextInt (patterns.patternCount))];

        for (std::int32_t bar = 0; bar < state.bars; ++bar)
        {
            const auto barStart = bar * MusicalState::stepsPerBar;
            const auto countBefore = bass.size();

            const bool thinBar = draws.nextFloat() > std::clamp (barWeight (family, bar), 0.72f, 1.0f);

            const auto* pattern = &patternA;
            if (bar >= 4 && draws.nextFloat() < 0.34f)
                pattern = &patternB;

            bool thinStyle = false;
            if (style.bassThinning > 0.35f)
                thinStyle = draws.nextFloat() < style.bassThinning * 0.35f;

            for (std::int32_t s = 0; s < pattern->stepCount; ++s)
            {
                const auto& step = pattern->steps[static_cast<std::size_t> (s)];
                auto offset = step.offset;
                auto tone = step.tone;

                // From bar 5 on, steps may shift by a sixteenth and thirds may fall back to the root.
                if (bar >= 4)
                {
                    if (draws.nextFloat() < 0.18f && offset > 0)
                        offset = std::clamp (draws.nextBool() ? offset + 1 : offset - 1, 0, 15);
                    if (draws.nextFloat() < 0.12f && tone == 2)
                        tone = 0;
                }

                const auto p = barStart + offset;
                if (p >= total)
                    continue;

                if ((thinBar || thinStyle) && offset != 0 && step.accent < 3)
                    continue;

                if (draws.nextFloat() < style.restChance * (offset == 0 ? 0.05f : 0.22f))
                    continue;

                const auto& chord = chordAt (chords, p);
                const auto tones = bassTonesOf (chord, state.isMinor);

                std::int32_t pitch = tones.root;
                switch (tone)
                {
                    case 0:
                        if (draws.nextFloat() < style.bassOctaveChance)
                            pitch = tones.root + 12;
                        break;
                    case 1: pitch = tones.second; break;
                    case 2: pitch = tones.third; break;
                    case 3: pitch = chord.root; break;
                    case 4:
                        pitch = isPlainMode (range.mode) ? approachNoteAt (chords, p, tones.root)
                                                         : scaleApproachNoteAt (chords, p, tones.root, range.key, range.mode);
                        break;
                    default: break;
                }

                if (bar >= 4 && step.accent == 3 && draws.nextFloat() < style.bassOctaveChance * 0.5f)
                    pitch += 12;

                pitch = range.clamp (pitch);

                if (! bass.empty())
                    pitch = range.clamp (smoothLeap (pitch, bass.back().pitch, style, draws));

                auto length = stepLength (step, tone, p, chord, chords, family, style, draws);
                length = std::min (length, total - p);
                if (family != BassFamily::Sustain)   // only the sustained family rings across a chord change
                    length = std::min (length, nextChangeAfter (chords, p, total) - p);
                if (length < 2)
                    continue;

                // The previous bar's pattern may still be sounding: a step never starts at or before
                // the last note's start, and one inside it cuts it short.
                if (! bass.empty())
                {
                    auto& last = bass.back();
                    if (p < last.start + last.length)
                    {
                        if (p <= last.start)
                            continue;

                        last.length = p - last.start;
                        if (last.length < 2)
                            bass.pop_back();
                    }
                }

                auto velocity = step.accent == 3 ? 112 : (tone == 0 ? 98 : 88);
                if (family == BassFamily::Sustain)
                    velocity -= 10;
                if (family == BassFamily::Syncopated && offset % 4 != 0)
                    velocity -= 5;
                if (bar == 7 && offset >= 12)
                    velocity += 3;

                bass.push_back ({ pitch, p, length, std::clamp (velocity, 58, 120) });
            }

            // A bar left without a note of its own gets its root, unless a note still sounds there.
            if (bass.size() == countBefore)
            {
                const auto& chord = chordAt (chords, barStart);
                auto cap = family == BassFamily::Sustain ? 16 : 8;
                if (const auto* next = nextChordAfter (chords, barStart))
                    cap = std::min (cap, next->start - barStart);
                const auto length = std::min (cap, total - barStart);

                const bool previousHasEnded = bass.empty() || bass.back().start + bass.back().length <= barStart;
                if (previousHasEnded && length >= 2)
                    bass.push_back ({ range.clamp (chord.root - 12), barStart, length, 102 });
            }
        }

        // Never a silent run: fall back to plain roots, every bar (every other bar for "Sustain").
        if (bass.empty())
        {
            const auto stride = family == BassFamily::Sustain ? 2 : 1;
            const auto cap = family == BassFamily::Sustain ? 16 : 8;

            for (std::int32_t bar = 0; bar < state.bars; bar += stride)
            {
                const auto p = bar * MusicalState::stepsPerBar;
                bass.push_back ({ range.clamp (chordAt (chords, p).root - 12), p, std::min (total - p, cap), 104 });
            }
        }

        std::stable_sort (bass.begin(), bass.end(),
                          [] (const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });
    }
}

BassTones bassTonesOf (const ChordEvent& chord, bool isMinor) noexcept
{
    const auto root = chord.root - 12;
    const auto& pitches = chord.pitches;

    return { root,
             pitches.size() >= 2 ? pitches[1] - 12 : root + (isMinor ? 3 : 4),
             pitches.size() >= 3 ? pitches[2] - 12 : root + 7 };
}

std::int32_t approachNoteAt (const std::vector<ChordEvent>& chords, std::int32_t step, std::int32_t bassRoot) noexcept
{
    const auto target = approachTargetAt (chords, step, bassRoot);
    return target >= bassRoot ? target - 1 : target + 1;
}

void generateBass (MusicalState& state, juce::Random& random)
{
    JuceDrawSource draws (random);
    generateBass (state, draws, bassProfileAt (lookUpStyleProfile (state.style), state.bassDensity));
}

void generateBass (MusicalState& state, DrawSource& draws, const StyleProfile& style)
{
    state.bass.clear();

    if (state.chords.empty())
        return;

    const BassRange range { style.bassLow, style.bassHigh, state.key, modeOf (state) };

    const bool sustained = draws.nextFloat() < style.sustainedBassChance
                        && draws.nextFloat() < style.sustainedBassWeight + 0.15f;

    if (sustained)
        makeSustainedBass (state, draws, range);
    else
        makePatternBass (state, draws, style, range);
}

/*
 * Turns the state's chords, key and style into the melody's notes. Each motif note goes from a
 * ladder index to a pitch through chord snapping, leap folding and clamping, then gets its length
 * and velocity; a second pass settles the ending and trims overlaps. Many draws happen only when
 * an earlier test passes, so adding, removing or reordering one changes what a seed gives from
 * there on.
 */
#include "generation/MelodyGenerator.h"

#include "generation/ChordLookup.h"
#include "generation/DensityProfiles.h"
#include "generation/MelodyMotifs.h"
#include "generation/MelodyScale.h"

#include <algorithm>

// The melody is built in two-bar phrases. Every phrase replays the contour of one motif
// from the same ladder index; later phrases may repeat the first phrase's motif (the hook),
// the second lifts some notes, the third varies them and the fourth ends a step lower.
// Notes on strong positions may snap to the chord sounding there, and the last note always does.

namespace
{
    constexpr std::int32_t phraseLength = 32;
    // The ladder has 35 entries, indices 0 to 34, so these bounds keep every lookup inside it.
    constexpr std::int32_t lowestLadderIndex = 3;
    constexpr std::int32_t highestLadderIndex = 31;

    std::int32_t clampTo (std::int32_t value, std::int32_t low, std::int32_t high) noexcept
    {
        return std::max (low, std::min (high, value));
    }

    // What the melody mode changes besides the motif family.
    struct ModeTraits
    {
        bool isAmbient;
        bool isStaccato;
        bool restsWithoutSecondDraw;   // "Staccato" and "Hook" rest a note on the first draw
        bool dropsSparsePhrases;       // phrase-drop chance from sparseRestChance
    };

    ModeTraits traitsOf (const juce::String& mode)
    {
        const bool ambient = mode == "Ambient";
        const bool staccato = mode == "Staccato";
        return { ambient, staccato, staccato || mode == "Hook",
                 ambient || mode == "Sparse" || mode == "CallResponse" };
    }

    // The ladder index a note sounds on, from the running degree and the phrase's position.
    std::int32_t noteDegree (std::int32_t degree, int phrase, bool repeat, int noteIndex, bool isLast,
                             DrawSource& draws)
    {
        // Lifts the third, seventh and eleventh notes by a scale step. The caller's running degree
        // stays as it was, so the contour after a lifted note is not shifted.
        if (phrase == 1 && ! repeat)
            return noteIndex % 4 == 2 ? degree + 1 : degree;

        if (phrase == 2 && ! repeat)
        {
            // Every third note, counted from the first, stays on the contour without a draw; each
            // of the others uses one draw to go a step up or down.
            if (noteIndex % 3 == 0)
                return degree;
            return draws.nextBool() ? degree + 1 : degree - 1;
        }

        if (phrase == 3 && isLast)
            return degree - 1;

        return degree;
    }
}

void generateMelody (MusicalState& state, juce::Random& random)
{
    JuceDrawSource draws (random);
    generateMelody (state, draws, melodyProfileAt (lookUpStyleProfile (state.style), state.melodyDensity),
                    lookUpHarmonyProfile (state.style));
}

void generateMelody (MusicalState& state, DrawSource& draws,
                     const StyleProfile& style, const HarmonyProfile& harmony)
{
    auto& melody = state.melody;
    // Cleared before the chord check, so a state without chords ends with an empty melody and no
    // draws taken.
    melody.clear();

    const auto& chords = state.chords;
    if (chords.empty())
        return;

    const auto total = state.totalSteps();
    const auto low = harmony.melodyLow;
    const auto high = harmony.melodyHigh;
    const auto ladder = buildMelodyScale (state.key, modeOf (state));
    const auto& family = motifFamilyFor (style.melodyMode);
    const auto traits = traitsOf (style.melodyMode);

    const std::int32_t startDegree = 8 + draws.nextInt (5);
    auto firstMotif = draws.nextInt (family.motifCount);   // replaced by phrase 0; advances the draws

    for (int phrase = 0; phrase * phraseLength < total; ++phrase)
    {
        const auto phraseStart = phrase * phraseLength;

        bool repeat = false;
        int motifIndex = 0;

        if (phrase > 0 && draws.nextFloat() < style.motifRepeatChance)
        {
            motifIndex = firstMotif;
            repeat = true;
        }
        else
        {
            motifIndex = draws.nextInt (family.motifCount);
            if (phrase == 2 && draws.nextFloat() < 0.45f)
                motifIndex = draws.nextInt (family.motifCount);
            if (phrase == 0)
                firstMotif = motifIndex;
        }

        if (phrase > 0)
        {
            // Tested after the motif is chosen, so a dropped phrase has still used its motif
            // draws. A rest chance of 0.4 becomes 0.22 in the sparse modes and 0.1 in the others.
            const auto dropChance = traits.dropsSparsePhrases ? style.sparseRestChance * 0.55f
                                                              : style.melodyRestChance * 0.25f;
            if (draws.nextFloat() < dropChance)
                continue;
        }

        const auto& motif = family.motifs[static_cast<std::size_t> (motifIndex)];
        // Each phrase restarts from the same degree with no previous note, so contour drift does
        // not build up and a leap between phrases is not folded.
        auto degree = startDegree;
        bool hasPrevious = false;
        std::int32_t previous = 0;

        for (int i = 0; i < motif.noteCount; ++i)
        {
            const auto& note = motif.notes[static_cast<std::size_t> (i)];
            const bool isLast = i == motif.noteCount - 1;
            const auto pos = phraseStart + note.offset;

            if (pos >= total)
                continue;

            if (i > 0)
                degree += note.step;

            // Only the index is clamped, not the running degree: a contour that climbs to 33
            // sounds 31, and a step of -1 then gives 32, which still sounds 31.
            const auto index = clampTo (noteDegree (degree, phrase, repeat, i, isLast, draws),
                                        lowestLadderIndex, highestLadderIndex);
            auto pitch = ladder[static_cast<std::size_t> (index)];

            const bool strong = pos % 8 == 0 || isLast || note.length >= 8;
            if (strong && draws.nextFloat() < style.chordToneChance)
                pitch = snapToChordTone (pitch, chordAt (chords, pos), low, high);

            // Folding moves by whole octaves, so a snapped note keeps its chord tone but may leave
            // the low to high range. Rested notes do not count as previous.
            if (hasPrevious)
                pitch = foldLeap (pitch, previous);

            pitch = clampTo (pitch, MusicalState::lowestKey, MusicalState::highestKey);   // within the range of keys

            // A rested note keeps its degree movement: the contour goes on without it.
            if (i > 0 && draws.nextFloat() < style.melodyRestChance)
                if (traits.restsWithoutSecondDraw || draws.nextFloat() < 0.55f)
                    continue;

            auto length = note.length;
            if (draws.nextFloat() < style.longNoteChance)
                length = noteLengthChoices[static_cast<std::size_t> (draws.nextInt (5))];
            else if (! repeat && draws.nextFloat() < style.shortNoteChance * 0.55f)
                length = std::min (length, draws.nextBool() ? 1 : 2);

            // The limit is the motif's next onset even if that note rests, which leaves a gap: a
            // note at 4 with its successor at 10 gets at most 6 steps. Ambient notes may run on to
            // the span's end and are cut later at the next note that sounds.
            const auto nextOnset = isLast ? total : phraseStart + motif.notes[static_cast<std::size_t> (i + 1)].offset;
            length = std::min (length, (traits.isAmbient ? total : nextOnset) - pos);

            if (length < 1)
                continue;

            // Weak notes draw 82 to 99, just under the fixed 100, and strong ones take no draw.
            // After the mode's change the value lies between 70 and 108.
            auto velocity = (i == 0 || strong) ? 100 : 82 + draws.nextInt (18);
            if (traits.isAmbient)
                velocity -= 12;
            if (traits.isStaccato && i % 3 == 0)
                velocity += 8;

            melody.push_back ({ pitch, pos, length, clampTo (velocity, 55, 118) });
            previous = pitch;
            hasPrevious = true;
        }
    }

    if (melody.empty())
        return;

    // Positions ascend within and across phrases, so back() is the latest note, even when the
    // final motif notes rested or their phrase was dropped.
    applyMelodyEnding (melody.back(), state, style, harmony);

    std::stable_sort (melody.begin(), melody.end(),
                      [] (const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });

    // No note sounds into the next one.
    for (std::size_t n = 0; n + 1 < melody.size(); ++n)
    {
        const auto nextStart = melody[n + 1].start;
        // Notes sharing a start are left alone, since the cut would make their length 0.
        if (nextStart > melody[n].start)
            melody[n].length = std::min (melody[n].length, nextStart - melody[n].start);
    }
}

void applyMelodyEnding (NoteEvent& last, const MusicalState& state,
                        const StyleProfile& style, const HarmonyProfile& harmony)
{
    last.pitch = snapToChordTone (last.pitch, chordAt (state.chords, last.start), harmony.melodyLow, harmony.melodyHigh);

    // A note of length 3 is held for 6 steps when 10 remain, but for 4 when only 4 remain.
    const auto untilEnd = state.totalSteps() - last.start;
    if (! traitsOf (style.melodyMode).isStaccato && untilEnd >= 1)
        last.length = std::min (std::max (last.length, 6), untilEnd);
}

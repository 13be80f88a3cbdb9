#include "generation/ChordAlternatives.h"

#include "analysis/ChordNaming.h"
#include "generation/ChordGenerator.h"
#include "generation/ChordRevoicing.h"
#include "generation/HarmonyProfile.h"
#include "generation/SelectionRegenerator.h"
#include "model/Parts.h"
#include "model/VoiceMovement.h"

#include <algorithm>
#include <array>
#include <limits>
#include <set>

namespace
{

    using Intervals = std::vector<std::int32_t>;   // semitones above the root, ascending

    struct Candidate
    {
        const char* family;
        std::int32_t rootClass;
        Intervals intervals;
    };

    std::set<std::int32_t> pitchClassesOf (const std::vector<std::int32_t>& pitches)
    {
        std::set<std::int32_t> classes;
        for (const auto pitch : pitches)
            classes.insert (pitchClassOf (pitch));
        return classes;
    }

    std::set<std::int32_t> pitchClassesOf (std::int32_t rootClass, const Intervals& intervals)
    {
        std::set<std::int32_t> classes;
        for (const auto interval : intervals)
            classes.insert (pitchClassOf (rootClass + interval));
        return classes;
    }

    // The chord on a degree of a scale: root, third and fifth, and the seventh when asked.
    Intervals diatonicChord (const ScaleIntervals& scale, std::size_t degree, bool withSeventh)
    {
        const auto above = [&scale, degree] (std::size_t k)
        {
            const auto upper = degree + k;
            return scale[upper % 7] - scale[degree] + (upper >= 7 ? 12 : 0);
        };
        Intervals chord { 0, above (2), above (4) };
        if (withSeventh)
            chord.push_back (above (6));
        return chord;
    }

    bool isDiminishedOrAugmented (const Intervals& chord)
    {
        return chord[2] != 7;
    }

    // Every closed position of the chord (each tone in turn at the bottom, the others
    // stacked above it) at every octave inside the register, and the one whose voices move
    // least to and from the neighbours; the lower wins a tie.
    std::vector<std::int32_t> voiceNear (std::int32_t rootClass, const Intervals& intervals,
                                         const std::vector<std::int32_t>* before, const std::vector<std::int32_t>* after)
    {
        std::vector<std::int32_t> tones;   // pitch classes in the chord's order, once each
        for (const auto interval : intervals)
        {
            const auto tone = pitchClassOf (rootClass + interval);
            if (std::find (tones.begin(), tones.end(), tone) == tones.end())
                tones.push_back (tone);
        }

        std::vector<std::int32_t> best;
        auto bestCost = std::numeric_limits<std::int32_t>::max();

        for (std::size_t bottom = 0; bottom < tones.size(); ++bottom)
        {
            for (std::int32_t lowest = chords::shiftedLowest; lowest < chords::shiftedLowest + 48; ++lowest)
            {
                if (pitchClassOf (lowest) != tones[bottom])
                    continue;

                std::vector<std::int32_t> voicing { lowest };
                for (std::size_t k = 1; k < tones.size(); ++k)
                {
                    auto pitch = voicing.back() + 1;
                    while (pitchClassOf (pitch) != tones[(bottom + k) % tones.size()])
                        ++pitch;
                    voicing.push_back (pitch);
                }

                if (voicing.back() > chords::shiftedHighest)
                    continue;

                const auto cost = (before != nullptr ? voiceMovement (*before, voicing) : 0)
                                + (after != nullptr ? voiceMovement (voicing, *after) : 0);
                if (cost < bestCost)
                {
                    bestCost = cost;
                    best = voicing;
                }
            }
        }

        return best;
    }

    std::vector<Candidate> candidatesFor (const MusicalState& state, std::size_t index)
    {
        const auto& chord = state.chords[index];
        const auto mode = modeOf (state);
        const auto& scale = scaleOf (mode);
        const auto key = state.key;
        const auto rootClass = pitchClassOf (chord.root);
        const auto sounding = pitchClassesOf (chord.pitches);
        const bool withSeventh = lookUpHarmonyProfile (state.style).extensionLevel > 0;

        std::vector<Candidate> candidates;

        // The mode's chords on its other degrees (the chord's own root is the colours' to vary).
        for (std::size_t degree = 0; degree < 7; ++degree)
        {
            const auto chordOnDegree = diatonicChord (scale, degree, withSeventh);
            const auto degreeRoot = pitchClassOf (key + scale[degree]);
            if (degreeRoot != rootClass && ! isDiminishedOrAugmented (chordOnDegree))
                candidates.push_back ({ "In key", degreeRoot, chordOnDegree });
        }

        // The parallel mode's chords that bring a note of their own.
        const auto& parallel = hasMinorThird (mode) ? majorScale : minorScale;
        for (std::size_t degree = 0; degree < 7; ++degree)
        {
            const auto chordOnDegree = diatonicChord (parallel, degree, withSeventh);
            const auto borrowedRoot = pitchClassOf (key + parallel[degree]);
            const auto classes = pitchClassesOf (borrowedRoot, chordOnDegree);
            const bool bringsANote = std::any_of (classes.begin(), classes.end(),
                                                  [key, mode] (std::int32_t pc) { return ! isInScale (pc, key, mode); });
            if (bringsANote && ! isDiminishedOrAugmented (chordOnDegree))
                candidates.push_back ({ "Borrowed", borrowedRoot, chordOnDegree });
        }

        // The dominants that lead into the next chord (the first, after the last).
        const auto nextRoot = pitchClassOf (state.chords[(index + 1) % state.chords.size()].root);
        const Intervals dominantSeventh { 0, 4, 7, 10 };
        candidates.push_back ({ "Dominant", pitchClassOf (nextRoot + 7), dominantSeventh });
        candidates.push_back ({ "Dominant", pitchClassOf (nextRoot + 1), dominantSeventh });

        // The same root coloured: its third as it sounds, its seventh from the scale where
        // the root belongs to it, else a minor seventh.
        const auto third = sounding.count (pitchClassOf (rootClass + 3)) != 0 && sounding.count (pitchClassOf (rootClass + 4)) == 0 ? 3 : 4;
        auto seventh = 10;
        for (std::size_t degree = 0; degree < 7; ++degree)
            if (pitchClassOf (key + scale[degree]) == rootClass)
                seventh = diatonicChord (scale, degree, true)[3];

        for (const auto& colour : { Intervals { 0, 2, 7 }, Intervals { 0, 5, 7 }, Intervals { 0, third, 7, 14 },
                                    Intervals { 0, third, 7, 9 }, Intervals { 0, third, 7, seventh },
                                    Intervals { 0, third, 7, seventh, 14 }, Intervals { 0, third, 7, seventh, 14, 17 } })
            candidates.push_back ({ "Colour", rootClass, colour });

        return candidates;
    }
}

std::vector<ChordAlternative> chordAlternatives (const MusicalState& state, int chordIndex)
{
    if (chordIndex < 0 || chordIndex >= (int) state.chords.size())
        return {};

    const auto index = (std::size_t) chordIndex;
    const auto& chord = state.chords[index];
    const auto* before = index > 0 ? &state.chords[index - 1].pitches : nullptr;
    const auto* after = index + 1 < state.chords.size() ? &state.chords[index + 1].pitches : nullptr;
    const auto* reference = before != nullptr ? before : (after != nullptr ? after : &chord.pitches);

    std::set<std::int32_t> neighbours;
    for (const auto* side : { before, after })
        if (side != nullptr)
            for (const auto pc : pitchClassesOf (*side))
                neighbours.insert (pc);

    std::vector<ChordAlternative> alternatives;
    std::set<std::pair<std::int32_t, std::set<std::int32_t>>> seen { { pitchClassOf (chord.root), pitchClassesOf (chord.pitches) } };

    // A chord that two families offer stays in the one that says most of its part: the
    // dominants first (A minor's E7 leads back to Am, whatever A major lends it), then the
    // mode's own chords, then the borrowed ones.
    static const std::array<juce::String, 4> familyOrder { "In key", "Borrowed", "Dominant", "Colour" };
    static const std::array<juce::String, 4> claimOrder { "Dominant", "In key", "Borrowed", "Colour" };
    auto candidates = candidatesFor (state, index);
    std::stable_sort (candidates.begin(), candidates.end(), [] (const Candidate& a, const Candidate& b)
    {
        return std::find (claimOrder.begin(), claimOrder.end(), a.family) < std::find (claimOrder.begin(), claimOrder.end(), b.family);
    });

    for (const auto& candidate : candidates)
    {
        const auto classes = pitchClassesOf (candidate.rootClass, candidate.intervals);
        if (! seen.insert ({ candidate.rootClass, classes }).second)
            continue;

        ChordAlternative alternative;
        alternative.family = candidate.family;
        alternative.root = state.key + pitchClassOf (candidate.rootClass - state.key);
        alternative.pitches = voiceNear (candidate.rootClass, candidate.intervals, before, after);
        alternative.name = quillfold::chordName ({ alternative.root, alternative.pitches, chord.start, chord.length }, state.key, modeOf (state));
        alternative.commonTones = (std::int32_t) std::count_if (classes.begin(), classes.end(),
                                                                [&neighbours] (std::int32_t pc) { return neighbours.count (pc) != 0; });
        alternative.movement = voiceMovement (*reference, alternative.pitches);
        alternatives.push_back (std::move (alternative));
    }

    // Family by family; within "In key", the chords that keep most of their neighbours' notes first.
    const auto rank = [] (const ChordAlternative& a)
    {
        return (int) (std::find (familyOrder.begin(), familyOrder.end(), a.family) - familyOrder.begin());
    };
    std::stable_sort (alternatives.begin(), alternatives.end(), [&rank] (const ChordAlternative& a, const ChordAlternative& b)
    {
        if (rank (a) != rank (b))
            return rank (a) < rank (b);
        return a.family == "In key" && a.commonTones > b.commonTones;
    });

    return alternatives;
}

bool swapChord (MusicalState& state, juce::Random& random, int chordIndex, const ChordAlternative& candidate)
{
    if (chordIndex < 0 || chordIndex >= (int) state.chords.size() || candidate.pitches.empty())
        return false;

    auto& chord = state.chords[(std::size_t) chordIndex];
    chord.root = candidate.root;
    chord.pitches = candidate.pitches;
    const auto spanStart = chord.start, spanEnd = chord.start + chord.length;

    for (const auto part : { Part::Melody, Part::Bass, Part::Arp })
    {
        if (isLocked (state, part))
            continue;

        auto& notes = *noteListFor (state, part);
        const auto before = notes;
        regenerateSpan (state, random, part, spanStart, spanEnd);

        // Only what starts inside the span is new, and it ends there (a melody's closing
        // note may have been held past it); a note from before sounds up to the span.
        std::vector<NoteEvent> merged;
        for (auto note : before)
        {
            if (note.start < spanStart)
                note.length = std::min (note.length, spanStart - note.start);
            if (note.start < spanStart || note.start >= spanEnd)
                merged.push_back (note);
        }
        for (auto note : notes)
        {
            if (note.start < spanStart || note.start >= spanEnd)
                continue;
            note.length = std::min (note.length, spanEnd - note.start);
            merged.push_back (note);
        }
        std::stable_sort (merged.begin(), merged.end(), [] (const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });
        notes = std::move (merged);
    }

    return true;
}

#include "generation/ChordRevoicing.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace revoicing
{
    namespace
    {
        using Pitches = std::vector<std::int32_t>;

        // The chord's voices as pitch classes, ascending, a doubled one as often as it sounds.
        Pitches pitchClassesOf (const ChordEvent& chord)
        {
            Pitches classes;
            classes.reserve (chord.pitches.size());

            for (const auto pitch : chord.pitches)
                classes.push_back (pitchClassOf (pitch));

            std::sort (classes.begin(), classes.end());
            return classes;
        }

        bool liesInside (const Pitches& ascending, const ChordRegister& chordRegister) noexcept
        {
            return ! ascending.empty() && ascending.front() >= chordRegister.lowest && ascending.back() <= chordRegister.highest;
        }

        // The lowest pitch of the pitch class at or above `floor`.
        std::int32_t pitchClassFrom (std::int32_t pitchClass, std::int32_t floor) noexcept
        {
            return floor + pitchClassOf (pitchClass - floor);
        }

        // The close voicing's shape above a base pitch of the root's pitch class: each pitch
        // class in the octave above the base, a doubled one an octave above its first.
        Pitches closeShape (const ChordEvent& chord, std::int32_t base)
        {
            const auto classes = pitchClassesOf (chord);
            Pitches pitches;
            pitches.reserve (classes.size());

            for (size_t i = 0; i < classes.size(); ++i)
            {
                const auto copy = (std::int32_t) std::count (classes.begin(), classes.begin() + (std::ptrdiff_t) i, classes[i]);
                pitches.push_back (base + pitchClassOf (classes[i] - base) + 12 * copy);
            }

            std::sort (pitches.begin(), pitches.end());
            return pitches;
        }

        Pitches shifted (Pitches pitches, std::int32_t semitones)
        {
            for (auto& pitch : pitches)
                pitch += semitones;
            return pitches;
        }

        // A placement of the chord's pitch classes and what it costs: the movement from the
        // chord before weighs most, then how far the voices' mean lies from smoothCentre
        // (ten semitones of it weigh as one semitone of movement, so it decides between
        // placements that move alike and outweighs movement only for a mean far off the
        // centre), all in whole numbers so that every platform chooses alike.
        struct SmoothSearch
        {
            const Pitches& previous;
            const ChordRegister& chordRegister;
            std::int32_t widestSpan;

            Pitches best;
            std::int64_t bestCost = std::numeric_limits<std::int64_t>::max();

            void weigh (Pitches candidate)
            {
                std::sort (candidate.begin(), candidate.end());
                if (! liesInside (candidate, chordRegister) || candidate.back() - candidate.front() > widestSpan
                    || ! keepsLowVoicesApart (candidate))
                    return;

                const auto voices = (std::int64_t) candidate.size();
                std::int64_t sum = 0;
                for (const auto pitch : candidate)
                    sum += pitch;

                const auto cost = (std::int64_t) voiceMovement (previous, candidate) * 10 * voices
                                + std::abs (sum - (std::int64_t) smoothCentre * voices);

                if (cost < bestCost || (cost == bestCost && candidate < best))
                {
                    bestCost = cost;
                    best = std::move (candidate);
                }
            }

            // Every placement: the pitch classes (ascending, so that copies of one sit next to
            // each other and take rising octaves) from `index` on, within the widest span.
            void placeFrom (const Pitches& classes, size_t index, Pitches& placed, std::int32_t low, std::int32_t high)
            {
                if (index == classes.size())
                {
                    weigh (placed);
                    return;
                }

                const bool copiesLast = index > 0 && classes[index] == classes[index - 1];
                auto pitch = copiesLast ? placed.back() + 12 : pitchClassFrom (classes[index], chordRegister.lowest);

                for (; pitch <= chordRegister.highest; pitch += 12)
                {
                    const auto newLow = std::min (low, pitch);
                    const auto newHigh = std::max (high, pitch);
                    if (newHigh - newLow > widestSpan)
                    {
                        if (pitch > low)
                            break;
                        continue;
                    }

                    placed.push_back (pitch);
                    placeFrom (classes, index + 1, placed, newLow, newHigh);
                    placed.pop_back();
                }
            }

            // The inversions of the close voicing (its lowest voice moved up an octave, once
            // per voice) at every octave.
            void placeInversions (const ChordEvent& chord)
            {
                auto inversion = closeShape (chord, pitchClassFrom (chord.root, 0));

                for (size_t turn = 0; turn < inversion.size(); ++turn)
                {
                    for (std::int32_t octave = -12; octave <= 132; octave += 12)
                        weigh (shifted (inversion, octave));

                    auto raised = inversion.front() + 12;
                    while (std::find (inversion.begin(), inversion.end(), raised) != inversion.end())
                        raised += 12;

                    inversion.erase (inversion.begin());
                    inversion.insert (std::upper_bound (inversion.begin(), inversion.end(), raised), raised);
                }
            }
        };
    }

    bool keepsLowVoicesApart (const std::vector<std::int32_t>& ascending) noexcept
    {
        for (size_t i = 0; i + 1 < ascending.size(); ++i)
            if (ascending[i] < clearLowest && ascending[i + 1] - ascending[i] < lowestInterval)
                return false;

        return true;
    }

    std::vector<std::int32_t> closeVoicing (const ChordEvent& chord, const ChordRegister& chordRegister)
    {
        if (chord.pitches.empty())
            return {};

        const auto base = pitchClassFrom (chord.root, std::max (clearLowest, chordRegister.lowest));
        auto pitches = closeShape (chord, base);

        // A base so high that the voices pass the register's top goes down while it can.
        while (pitches.back() > chordRegister.highest && pitches.front() - 12 >= chordRegister.lowest)
            pitches = shifted (pitches, -12);

        return liesInside (pitches, chordRegister) && keepsLowVoicesApart (pitches) ? pitches : Pitches {};
    }

    std::vector<std::int32_t> openVoicing (const ChordEvent& chord, const ChordRegister& chordRegister)
    {
        const auto close = closeVoicing (chord, chordRegister);
        if (close.size() < 2)
            return close;

        auto pitches = close;

        // Drop 2: the second-highest voice an octave down (further when a copy of its pitch
        // class already sits there).
        const auto dropped = pitches.end() - 2;
        auto lowered = *dropped - 12;
        while (std::find (pitches.begin(), pitches.end(), lowered) != pitches.end())
            lowered -= 12;

        pitches.erase (dropped);
        pitches.insert (pitches.begin(), lowered);
        std::sort (pitches.begin(), pitches.end());

        for (std::int32_t raise = 0; raise <= 24; raise += 12)
        {
            const auto placed = shifted (pitches, raise);
            if (liesInside (placed, chordRegister) && keepsLowVoicesApart (placed))
                return placed;
        }

        // A register too narrow for the spread keeps the close voicing.
        return close;
    }

    std::vector<std::int32_t> smoothVoicing (const ChordEvent& chord, const std::vector<std::int32_t>& previous,
                                             const ChordRegister& chordRegister)
    {
        if (chord.pitches.empty())
            return {};

        // The doubled pitch classes may need more room than smoothSpan: the close voicing's.
        const auto close = closeShape (chord, pitchClassFrom (chord.root, 0));
        auto before = previous;
        std::sort (before.begin(), before.end());
        SmoothSearch search { before, chordRegister, std::max (smoothSpan, close.back() - close.front()) };

        if (chord.pitches.size() <= searchedVoices)
        {
            Pitches placed;
            placed.reserve (chord.pitches.size());
            search.placeFrom (pitchClassesOf (chord), 0, placed, std::numeric_limits<std::int32_t>::max(),
                              std::numeric_limits<std::int32_t>::min());
        }
        else
        {
            search.placeInversions (chord);
        }

        return search.best;
    }
}

namespace
{
    // Never past the MIDI notes, whatever register is asked for.
    ChordRegister withinMidiNotes (const ChordRegister& chordRegister) noexcept
    {
        return { std::max (chordRegister.lowest, 0), std::min (chordRegister.highest, 127) };
    }
}

void revoiceChordAt (std::vector<ChordEvent>& chords, std::size_t index, ChordVoicing voicing,
                     const ChordRegister& chordRegister)
{
    if (index >= chords.size() || voicing == ChordVoicing::AsGenerated || chords[index].pitches.empty())
        return;

    const auto inside = withinMidiNotes (chordRegister);
    auto& chord = chords[index];
    std::vector<std::int32_t> pitches;

    switch (voicing)
    {
        case ChordVoicing::Close: pitches = revoicing::closeVoicing (chord, inside); break;
        case ChordVoicing::Open:  pitches = revoicing::openVoicing (chord, inside); break;
        case ChordVoicing::Smooth:
        case ChordVoicing::AsGenerated:
        default:
        {
            // The first chord keeps its voicing where that already fits.
            const bool first = index == 0;
            const bool fits = first && std::is_sorted (chord.pitches.begin(), chord.pitches.end())
                           && chord.pitches.front() >= inside.lowest && chord.pitches.back() <= inside.highest
                           && revoicing::keepsLowVoicesApart (chord.pitches);
            if (fits)
                return;

            pitches = revoicing::smoothVoicing (chord, first ? chord.pitches : chords[index - 1].pitches, inside);
            break;
        }
    }

    // An empty result: the chord cannot be voiced inside the register, and stays as it is.
    if (! pitches.empty())
        chord.pitches = std::move (pitches);
}

std::vector<ChordEvent> revoiceChords (const std::vector<ChordEvent>& chords, ChordVoicing voicing,
                                       const ChordRegister& chordRegister)
{
    auto result = chords;

    for (std::size_t i = 0; i < result.size(); ++i)
        revoiceChordAt (result, i, voicing, chordRegister);

    return result;
}

void generateVoicedChords (MusicalState& state, juce::Random& random)
{
    generateChords (state, random);
    state.chords = revoiceChords (state.chords, state.voicing);
}

#pragma once

#include "generation/ChordRevoicing.h"
#include "generation/IdeaGenerator.h"
#include "generation/StyleCatalogue.h"
#include "model/VoiceMovement.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

// How far chords' voices move over many ideas, for the voicing tests and the voicing
// benchmark alike: the ideas swept, the least-moving reference voicing, and the figures.
namespace voicingFigures
{
    using Pitches = std::vector<std::int32_t>;

    // Every style in every mode, ten seeds each (1,400 ideas), keys and lengths (2 to 32
    // bars) varied, generated as Generate All and the command-line tool make them under
    // "As generated"; `visit` takes each idea's state.
    template <typename Visit>
    int forEachSweptIdea (Visit&& visit)
    {
        int ideas = 0;

        for (const auto& style : styleNames())
        {
            for (std::int32_t m = 0; m < modeCount; ++m)
            {
                for (int s = 0; s < 10; ++s)
                {
                    MusicalState state;
                    state.style = style;
                    setMode (state, modeFromIndex (m));
                    state.key = 48 + (ideas * 5) % 12;
                    state.bars = 2 + (ideas * 3) % 31;
                    state.voicing = ChordVoicing::AsGenerated;

                    juce::Random random ((juce::int64) (ideas + 1) * 7919);
                    generateAllParts (state, random);
                    ++ideas;
                    visit (state);
                }
            }
        }

        return ideas;
    }

    // The reference: every placement of the chord's pitch classes (each voice's pitch class
    // kept, no pitch twice) in octaves 3 to 6 with its voices below E3 a fifth apart, and
    // of those the one that moves least (voiceMovement) from `previous`; the lowest among equals.
    // Empty when none fits.
    inline Pitches leastMovingVoicing (const ChordEvent& chord, const Pitches& previous)
    {
        constexpr std::int32_t lowest = 48, highest = 95;

        Pitches classes;
        for (const auto pitch : chord.pitches)
            classes.push_back (pitchClassOf (pitch));
        std::sort (classes.begin(), classes.end());

        Pitches best, placed, candidate;
        auto bestMovement = std::numeric_limits<std::int32_t>::max();

        // Copies of a pitch class sit next to each other and take rising octaves.
        const auto placeFrom = [&] (const auto& self, std::size_t index) -> void
        {
            if (index == classes.size())
            {
                candidate = placed;
                std::sort (candidate.begin(), candidate.end());
                if (! revoicing::keepsLowVoicesApart (candidate))
                    return;

                const auto movement = voiceMovement (previous, candidate);
                if (movement < bestMovement || (movement == bestMovement && candidate < best))
                {
                    bestMovement = movement;
                    best = candidate;
                }
                return;
            }

            const bool copiesLast = index > 0 && classes[index] == classes[index - 1];
            for (auto pitch = copiesLast ? placed.back() + 12 : lowest + pitchClassOf (classes[index] - lowest);
                 pitch <= highest; pitch += 12)
            {
                placed.push_back (pitch);
                self (self, index + 1);
                placed.pop_back();
            }
        };

        if (! classes.empty())
            placeFrom (placeFrom, 0);

        return best;
    }

    // The chords voiced by the reference, each against the one before as the reference
    // voiced it. The first keeps its voicing where that fits octaves 3 to 6 with its low
    // voices apart, as Smooth keeps it, else moves least from it. A chord nothing fits stays.
    inline std::vector<ChordEvent> leastMovingChords (std::vector<ChordEvent> chords)
    {
        for (std::size_t i = 0; i < chords.size(); ++i)
        {
            auto& pitches = chords[i].pitches;
            const bool fits = i == 0 && ! pitches.empty() && std::is_sorted (pitches.begin(), pitches.end())
                           && pitches.front() >= 48 && pitches.back() <= 95 && revoicing::keepsLowVoicesApart (pitches);
            if (fits)
                continue;

            auto voiced = leastMovingVoicing (chords[i], i == 0 ? pitches : chords[i - 1].pitches);
            if (! voiced.empty())
                pitches = std::move (voiced);
        }

        return chords;
    }

    // The movement of every chord change: `changes` from each chord to the next inside the
    // idea, `wraps` from the last back to the first, as a looped preview plays it.
    struct Movement
    {
        std::vector<std::int32_t> changes, wraps;

        void add (const std::vector<ChordEvent>& chords)
        {
            for (std::size_t i = 1; i < chords.size(); ++i)
                changes.push_back (voiceMovement (chords[i - 1].pitches, chords[i].pitches));
            if (chords.size() > 1)
                wraps.push_back (voiceMovement (chords.back().pitches, chords.front().pitches));
        }

        // The changes, with the wraps too when `looped`.
        std::vector<std::int32_t> counted (bool looped) const
        {
            auto values = changes;
            if (looped)
                values.insert (values.end(), wraps.begin(), wraps.end());
            return values;
        }
    };

    // The middle value (the mean of the two middle ones for an even count).
    inline double median (std::vector<std::int32_t> values)
    {
        if (values.empty())
            return 0.0;
        std::sort (values.begin(), values.end());
        const auto n = values.size();
        return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }

    // The nearest-rank percentile: the smallest value that at least p % of the values do not exceed.
    inline std::int32_t percentile (std::vector<std::int32_t> values, int p)
    {
        if (values.empty())
            return 0;
        std::sort (values.begin(), values.end());
        const auto rank = (values.size() * (std::size_t) p + 99) / 100;
        return values[std::max<std::size_t> (rank, 1) - 1];
    }
}

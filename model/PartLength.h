#pragma once

#include "model/Parts.h"

#include <algorithm>

// Parts carried over to another length: repeated from the start when the new length is
// longer, cut when it is shorter. Chords that tiled the old length tile the new one.

// The steps the chords cover: the end of the last chord, 0 for none.
inline std::int32_t chordsLength (const std::vector<ChordEvent>& chords) noexcept
{
    return chords.empty() ? 0 : chords.back().start + chords.back().length;
}

template <typename Event>
std::vector<Event> loopedToLength (const std::vector<Event>& events, std::int32_t oldSteps, std::int32_t newSteps)
{
    std::vector<Event> result;
    if (oldSteps <= 0)
        return result;

    for (std::int32_t offset = 0; offset < newSteps; offset += oldSteps)
    {
        for (auto event : events)
        {
            event.start += offset;
            if (event.start >= newSteps || event.start >= offset + oldSteps)
                continue;
            event.length = std::min (event.length, newSteps - event.start);
            result.push_back (std::move (event));
        }
    }
    return result;
}

// Carries every part of the state from oldSteps to the state's current length.
inline void loopPartsToLength (MusicalState& state, std::int32_t oldSteps)
{
    const auto newSteps = state.totalSteps();
    if (oldSteps == newSteps || oldSteps <= 0)
        return;

    state.chords = loopedToLength (state.chords, oldSteps, newSteps);
    for (const auto part : { Part::Melody, Part::Bass, Part::Arp, Part::Drums })
        if (auto* notes = noteListFor (state, part))
            *notes = loopedToLength (*notes, oldSteps, newSteps);
}

#include "model/VoiceMovement.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace
{
    // The lowest total over both chords ascending. Two matched pairs that cross (a lower voice
    // of one chord to a higher voice of the other and the other way round) never cost less
    // than the same voices matched without crossing, so some cheapest matching runs through
    // both chords in order: a path from the two lowest voices to the two highest, each step
    // moving on to the next voice of one chord or of both, every pair on it counted. The
    // cheapest such path, row by row.
    // `row` has room for toSize entries.
    std::int32_t ascendingMovement (const std::int32_t* from, std::size_t fromSize, const std::int32_t* to,
                                    std::size_t toSize, std::int32_t* row) noexcept
    {
        // row[j]: the cheapest path from the two lowest voices to from[i] and to[j]. The first
        // row can only have come along `to`.
        std::int32_t along = 0;
        for (std::size_t j = 0; j < toSize; ++j)
            row[j] = along += std::abs (from[0] - to[j]);

        for (std::size_t i = 1; i < fromSize; ++i)
        {
            auto diagonal = row[0];   // the previous row's entry before j
            row[0] += std::abs (from[i] - to[0]);

            for (std::size_t j = 1; j < toSize; ++j)
            {
                const auto above = row[j];
                row[j] = std::min ({ above, row[j - 1], diagonal }) + std::abs (from[i] - to[j]);
                diagonal = above;
            }
        }

        return row[toSize - 1];
    }

    constexpr std::size_t voicesInPlace = 32;

    std::int32_t ascendingMovement (const std::vector<std::int32_t>& from, const std::vector<std::int32_t>& to)
    {
        std::array<std::int32_t, voicesInPlace> rowInPlace;
        std::vector<std::int32_t> rowOnHeap;
        if (to.size() > voicesInPlace)
            rowOnHeap.resize (to.size());
        auto* const row = to.size() > voicesInPlace ? rowOnHeap.data() : rowInPlace.data();

        return ascendingMovement (from.data(), from.size(), to.data(), to.size(), row);
    }
}

std::int32_t voiceMovement (const std::vector<std::int32_t>& from, const std::vector<std::int32_t>& to)
{
    if (from.empty() || to.empty())
        return 0;

    if (std::is_sorted (from.begin(), from.end()) && std::is_sorted (to.begin(), to.end()))
        return ascendingMovement (from, to);

    auto ascendingFrom = from, ascendingTo = to;
    std::sort (ascendingFrom.begin(), ascendingFrom.end());
    std::sort (ascendingTo.begin(), ascendingTo.end());
    return ascendingMovement (ascendingFrom, ascendingTo);
}

std::int32_t voiceMovementOfAscending (const std::int32_t* from, std::size_t fromSize,
                                       const std::int32_t* to, std::size_t toSize) noexcept
{
    if (fromSize == 0 || toSize == 0)
        return 0;

    std::array<std::int32_t, voicesInPlace> row;
    return ascendingMovement (from, std::min (fromSize, voicesInPlace), to, std::min (toSize, voicesInPlace), row.data());
}

#pragma once

#include <array>
#include <cstdint>

// The human feel of an idea, laid over its notes as they are written (a pass after
// generation; the parts themselves never change): chords strummed, and notes moved
// off the grid and their velocities varied. At its defaults (everything 0) every note
// plays exactly as written.
//
// Amounts are whole percentages:
// - strum: the spread from a chord's first note to its last, 100 % being a sixteenth;
// - humanizeTiming: 100 % moves a note up to a sixty-fourth early or late;
// - humanizeVelocity: 100 % changes a velocity by up to ±20 (kept within 1..127).

enum class StrumDirection : std::int32_t
{
    Up = 0,           // lowest note first
    Down = 1,         // highest note first
    Alternating = 2   // chord by chord, starting Up
};

inline constexpr std::int32_t strumDirectionCount = 3;

struct Feel
{
    static constexpr std::int32_t minAmount = 0, maxAmount = 100;

    static constexpr std::int32_t clampAmount (std::int32_t percent) noexcept
    {
        return percent < minAmount ? minAmount : (percent > maxAmount ? maxAmount : percent);
    }

    std::int32_t strum = 0;
    StrumDirection strumDirection = StrumDirection::Up;
    std::int32_t humanizeTiming = 0;
    std::int32_t humanizeVelocity = 0;

    // Which parts the humanizing reaches, in the order Chords, Melody, Bass, Arp, Drums.
    std::array<bool, 5> humanizedParts { true, true, true, true, true };

    // Whether every note plays exactly as written.
    bool isStraight() const noexcept { return strum == 0 && humanizeTiming == 0 && humanizeVelocity == 0; }

    bool operator== (const Feel& other) const noexcept
    {
        return strum == other.strum && strumDirection == other.strumDirection && humanizeTiming == other.humanizeTiming
            && humanizeVelocity == other.humanizeVelocity && humanizedParts == other.humanizedParts;
    }
    bool operator!= (const Feel& other) const noexcept { return ! (*this == other); }
};

// A direction from its stored number; Up for any other.
constexpr StrumDirection strumDirectionFrom (std::int32_t value) noexcept
{
    return value == 1 ? StrumDirection::Down : (value == 2 ? StrumDirection::Alternating : StrumDirection::Up);
}

// "Up", "Down", "Alternating": the editor's and the host's names.
constexpr const char* strumDirectionName (StrumDirection direction) noexcept
{
    switch (direction)
    {
        case StrumDirection::Up:          return "Up";
        case StrumDirection::Down:        return "Down";
        case StrumDirection::Alternating: return "Alternating";
    }
    return "Up";
}

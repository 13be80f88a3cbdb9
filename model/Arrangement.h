#pragma once

#include "model/MusicalState.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// An idea's arrangement: the track made of it, an ordered list of sections, each of a kind
// (what it plays of the idea, see generation/SectionGenerator.h) and a length in bars
// (model/Section.h).

namespace arrangement
{
    inline constexpr int mostSections = 16;
    inline constexpr std::int32_t mostBars = 256;

    // A section's length: an idea's range, 2 .. 32 bars.
    constexpr std::int32_t clampSectionBars (std::int32_t bars) noexcept { return MusicalState::clampBars (bars); }
    constexpr bool isSectionLength (std::int32_t bars) noexcept
    {
        return bars >= MusicalState::fewestBars && bars <= MusicalState::mostBars;
    }
}

using Arrangement = std::vector<Section>;

namespace arrangement
{
    inline std::int32_t totalBars (const Arrangement& sections) noexcept
    {
        std::int32_t bars = 0;
        for (const auto& section : sections)
            bars += section.bars;
        return bars;
    }

    // The bar (from 0) each section starts at.
    inline std::vector<std::int32_t> startBars (const Arrangement& sections)
    {
        std::vector<std::int32_t> starts;
        std::int32_t bar = 0;
        for (const auto& section : sections)
        {
            starts.push_back (bar);
            bar += section.bars;
        }
        return starts;
    }

    // Whether every length is a section's and the whole fits: 1 to 16 sections, 256 bars.
    inline bool isValid (const Arrangement& sections) noexcept
    {
        if (sections.empty() || (int) sections.size() > mostSections)
            return false;
        for (const auto& section : sections)
            if (! isSectionLength (section.bars))
                return false;
        return totalBars (sections) <= mostBars;
    }

    // The arrangement made valid: lengths clamped to 2..32, sections after the sixteenth or
    // past 256 bars left out (the last one kept shortened when at least 2 bars are left).
    // An empty arrangement becomes one section "A" of the idea's length.
    inline Arrangement clamped (const Arrangement& sections, std::int32_t ideaBars)
    {
        Arrangement result;
        std::int32_t bars = 0;
        for (auto section : sections)
        {
            if ((int) result.size() == mostSections)
                break;
            section.bars = std::min (clampSectionBars (section.bars), mostBars - bars);
            if (section.bars < MusicalState::fewestBars)
                break;
            bars += section.bars;
            result.push_back (section);
        }
        if (result.empty())
            result.push_back ({ SectionKind::A, MusicalState::clampBars (ideaBars) });
        return result;
    }

    // A new idea's arrangement: one section "A" of the idea's length.
    inline Arrangement single (std::int32_t ideaBars)
    {
        return { Section { SectionKind::A, MusicalState::clampBars (ideaBars) } };
    }
}

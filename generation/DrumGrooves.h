#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// Each style's drum grooves as data: a few one-bar patterns, the fills that end a
// phrase, and how the drum generator varies them.
//
// A lane is one instrument's bar written as sixteen steps, one character each
// (spaces between the beats are only for reading):
//   'X' accent, 'x' normal hit, 'o' soft hit, 'g' ghost note, '.' rest.
// Sparse drums leave out the ghost notes ('g') and the hi-hats between the eighths.

namespace drumGrooves
{
    inline constexpr std::int32_t stepsPerBar = 16;
    inline constexpr int maxLanes = 6;
    inline constexpr int patternsPerStyle = 3;
    inline constexpr int fillsPerStyle = 2;

    struct Lane
    {
        std::int32_t pitch;   // on the drum map; 0 marks an unused lane
        const char* steps;
    };

    struct Pattern
    {
        std::array<Lane, maxLanes> lanes;
    };

    struct StyleGroove
    {
        std::int32_t phraseBars;        // 4 or 8: a fill may end every phrase
        float fillChance;               // of a fill in a phrase's last bar
        float patternChangeChance;      // of another main pattern at each later phrase
        float variationChance;          // of a variation in a bar that is not a fill
        std::int32_t busyHatPitch;      // the hat busy drums add between the eighths; 0: none
        std::int32_t ghostPitch;        // the ghost notes' instrument
        bool crashOnPhrase;             // a crash opens every phrase after the first
        std::array<Pattern, patternsPerStyle> patterns;
        std::array<Pattern, fillsPerStyle> fills;
    };

    // The velocity of a step's character before the generator's variation; 0 for a rest.
    constexpr std::int32_t velocityOf (char step) noexcept
    {
        switch (step)
        {
            case 'X': return 118;
            case 'x': return 100;
            case 'o': return 80;
            case 'g': return 44;
            default:  return 0;
        }
    }

    constexpr bool isStepCharacter (char c) noexcept
    {
        return c == 'X' || c == 'x' || c == 'o' || c == 'g' || c == '.';
    }

    // The groove of the named style, or a plain backbeat for any other text.
    const StyleGroove& grooveFor (const juce::String& styleName) noexcept;

    // The grooves of the catalogue's styles, in catalogue order (StyleCatalogue.h).
    const StyleGroove& grooveAt (int styleIndex) noexcept;
}

#pragma once

#include "generation/ChordGenerator.h"

// The progression templates of the five modes beyond Minor and Major. Each mode has
// fourteen templates, as Minor and Major do, so that a progression is drawn the same way
// in every mode; each template holds the degree that gives the mode its colour.
namespace chords
{
    struct ModeProgressionTemplates
    {
        Mode mode;
        std::int32_t colourDegree;   // the degree every template of the mode sounds
        std::array<ProgressionTemplate, 14> templates;
    };

    // Dorian, Phrygian, Lydian, Mixolydian and Harmonic Minor, in that order.
    extern const std::array<ModeProgressionTemplates, 5> modeProgressions;

    // The templates of one of the five modes; Minor's list for Minor, Major or any other value.
    const std::array<ProgressionTemplate, 14>& modeProgressionTemplates (Mode mode) noexcept;
}

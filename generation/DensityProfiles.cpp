#include "generation/DensityProfiles.h"

#include <algorithm>

namespace
{
    // A chance raised towards, but never past, the given ceiling.
    float raised (float chance, float factor, float offset, float ceiling) noexcept
    {
        return std::min (ceiling, chance * factor + offset);
    }
}

StyleProfile melodyProfileAt (StyleProfile style, PartDensity density) noexcept
{
    switch (density)
    {
        case PartDensity::Sparse:
            // More notes and later phrases rest.
            style.melodyRestChance = raised (style.melodyRestChance, 1.8f, 0.18f, 0.85f);
            style.sparseRestChance = raised (style.sparseRestChance, 1.5f, 0.12f, 0.85f);
            break;
        case PartDensity::Busy:
            // Nearly every note of every motif sounds.
            style.melodyRestChance *= 0.2f;
            style.sparseRestChance *= 0.2f;
            break;
        case PartDensity::Normal:
        default:
            break;
    }
    return style;
}

StyleProfile bassProfileAt (StyleProfile style, PartDensity density) noexcept
{
    switch (density)
    {
        case PartDensity::Sparse:
            // Steps rest more often, some bars keep only their downbeat and accents, and the
            // held one-note-a-bar bass comes more often.
            style.restChance = raised (style.restChance, 1.6f, 0.35f, 1.0f);
            style.bassThinning = std::max (style.bassThinning, 0.6f);
            style.sustainedBassChance = raised (style.sustainedBassChance, 1.3f, 0.1f, 0.95f);
            break;
        case PartDensity::Busy:
            // Steps rarely rest, and the pattern bass comes more often than the held one.
            style.restChance *= 0.25f;
            style.sustainedBassChance *= 0.5f;
            break;
        case PartDensity::Normal:
        default:
            break;
    }
    return style;
}

StyleProfile arpProfileAt (StyleProfile style, PartDensity density) noexcept
{
    switch (density)
    {
        case PartDensity::Sparse:
            // Closed gate steps stay closed more often, and chords and steps rest more.
            style.arpDensity *= 0.6f;
            style.arpRestChance = raised (style.arpRestChance, 1.5f, 0.15f, 0.9f);
            break;
        case PartDensity::Busy:
        {
            // The dense reading of the gate pattern comes more often, rests seldom, and every
            // open gate step opens the step after it too: the style's accents stay where they
            // are, with a note after each.
            style.arpDensity = raised (style.arpDensity, 1.25f, 0.2f, 0.95f);
            style.arpRestChance *= 0.35f;

            const auto length = std::clamp (style.arpGateLength, 1, (int) style.arpGatePattern.size());
            const auto gates = style.arpGatePattern;
            for (int i = 0; i < length; ++i)
                if (gates[(size_t) ((i + length - 1) % length)] != 0)
                    style.arpGatePattern[(size_t) i] = 1;
            break;
        }
        case PartDensity::Normal:
        default:
            break;
    }
    return style;
}

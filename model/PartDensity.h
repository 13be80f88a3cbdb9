#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// How many notes the melody, the bass line and the arpeggio place, each within its
// style's character: Normal is the style as it is, Sparse leaves out more, Busy fewer.
enum class PartDensity : std::int32_t
{
    Sparse = 0,
    Normal = 1,
    Busy = 2
};

inline constexpr std::int32_t partDensityCount = 3;

// Any value outside the three reads as Normal.
inline constexpr PartDensity partDensityFromIndex (std::int32_t index) noexcept
{
    return index >= 0 && index < partDensityCount ? static_cast<PartDensity> (index) : PartDensity::Normal;
}

// "Sparse", "Normal", "Busy", in the order of the enumeration.
inline const juce::StringArray& partDensityNames()
{
    static const juce::StringArray names { "Sparse", "Normal", "Busy" };
    return names;
}

// "sparse", "normal", "busy": the names the command-line tool reads and writes.
inline juce::String partDensityId (PartDensity density)
{
    return partDensityNames()[static_cast<int> (density)].toLowerCase();
}

#include "generation/HarmonyProfile.h"

#include "generation/StyleCatalogue.h"

#include <array>

namespace
{
    // One row per catalogue style, in catalogue order.
    // harmonicRhythm, extensionLevel, arpOctaveMode, melodyLow, melodyHigh, ninthChance
    const std::array<HarmonyProfile, numStyles> harmonyProfiles { {
        { 1, 2, 1, 62, 92, 0.72f },  // Liquid DnB
        { 0, 2, 1, 60, 92, 0.80f },  // Melodic DnB
        { 2, 1, 2, 64, 94, 0.48f },  // Dancefloor DnB
        { 3, 1, 1, 64, 92, 0.42f },  // Neuro DnB
        { 3, 0, 2, 64, 94, 0.34f },  // Jungle
        { 1, 0, 2, 64, 94, 0.34f },  // House
        { 0, 2, 0, 60, 88, 0.72f },  // Deep House
        { 3, 1, 1, 64, 94, 0.58f },  // UK Garage
        { 0, 2, 0, 58, 88, 0.76f },  // Future Garage
        { 3, 1, 1, 64, 94, 0.54f },  // 2-Step
        { 2, 1, 3, 64, 94, 0.48f },  // Trance
        { 1, 2, 2, 62, 92, 0.66f },  // Melodic Techno
        { 0, 2, 0, 62, 90, 0.74f },  // Progressive House
        { 1, 0, 2, 62, 94, 0.44f },  // Synthwave
        { 1, 2, 1, 60, 90, 0.94f },  // Neo Soul
        { 3, 2, 1, 60, 90, 0.90f },  // R&B
        { 1, 0, 0, 66, 96, 0.38f },  // Pop
        { 0, 2, 0, 55, 84, 0.82f },  // Ambient
        { 3, 1, 1, 62, 94, 0.50f },  // Breakbeat
        { 0, 2, 0, 58, 88, 0.82f },  // Lo-Fi
    } };

    // The row of every name outside the catalogue.
    constexpr HarmonyProfile defaultHarmonyProfile { 1, 1, 1, 62, 92, 0.58f };
}

HarmonyProfile lookUpHarmonyProfile (const juce::String& styleName)
{
    const auto index = findStyleIndex (styleName);
    return index >= 0 ? harmonyProfiles[(size_t) index] : defaultHarmonyProfile;
}

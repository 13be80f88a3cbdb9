#include "generation/HarmonyProfile.h"

HarmonyProfile lookUpHarmonyProfile (const juce::String&)
{
    return {};
}

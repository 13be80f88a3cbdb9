#include "generation/StyleProfile.h"

StyleProfile lookUpStyleProfile (const juce::String&)
{
    return {};
}

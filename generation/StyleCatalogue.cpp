#include "generation/StyleCatalogue.h"

juce::StringArray styleNames()
{
    return {};
}

int findStyleIndex (const juce::String& styleName)
{
    return styleNames().indexOf (styleName);
}

/*
 * Keeps the style names as constant text, hands them out as a list and finds a name's index by
 * comparing it with each in turn.
 */
#include "generation/StyleCatalogue.h"

// StyleProfile.cpp picks table rows by position here, so moving a name means moving its rows too.
const std::array<const char*, numStyles> styleCatalogue {
    "Liquid DnB",
    "Melodic DnB",
    "Dancefloor DnB",
    "Neuro DnB",
    "Jungle",
    "House",
    "Deep House",
    "UK Garage",
    "Future Garage",
    "2-Step",
    "Trance",
    "Melodic Techno",
    "Progressive House",
    "Synthwave",
    "Neo Soul",
    "R&B",
    "Pop",
    "Ambient",
    "Breakbeat",
    "Lo-Fi",
};

juce::StringArray styleNames()
{
    juce::StringArray names;
    names.ensureStorageAllocated (numStyles);

    for (const auto* name : styleCatalogue)
        names.add (juce::String::fromUTF8 (name));

    return names;
}

int findStyleIndex (const juce::String& styleName)
{
    for (int i = 0; i < numStyles; ++i)
        if (styleName == juce::StringRef (styleCatalogue[(size_t) i]))
            return i;

    return -1;
}

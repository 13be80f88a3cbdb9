#pragma once

#include <juce_core/juce_core.h>

// The twenty style names, in the order the style chooser lists them.
// Styles are carried everywhere by name and compared by exact, case-sensitive
// equality of the whole text.
juce::StringArray styleNames();

// Index of the style in styleNames(), or -1 when the name is not in the catalogue.
int findStyleIndex (const juce::String& styleName);

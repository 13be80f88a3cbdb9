#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The style catalogue: twenty genre names in the order of the
// editor's style chooser. A style is carried everywhere as its name and is
// compared by exact, case-sensitive equality of the whole text.

inline constexpr int numStyles = 20;

// The catalogue as constant data, in chooser order.
extern const std::array<const char*, numStyles> styleCatalogue;

// The twenty style names, in the order the style chooser lists them.
juce::StringArray styleNames();

// Index of the style in styleNames(), or -1 when the name is not in the catalogue
// (exact, case-sensitive, whole text: no trimming, no prefix matching).
int findStyleIndex (const juce::String& styleName);

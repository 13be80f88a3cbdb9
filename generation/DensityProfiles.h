#pragma once

#include "generation/StyleProfile.h"
#include "model/PartDensity.h"

// A part's density as a change to the style's own profile: Sparse raises the chances of
// leaving notes out, Busy lowers them, each in proportion to what the style already has, so
// a part keeps its style's patterns and motifs (a busy arpeggio also plays the step after
// each open gate step). Normal returns the profile unchanged. Each function touches only
// fields its own generator reads.

StyleProfile melodyProfileAt (StyleProfile style, PartDensity density) noexcept;
StyleProfile bassProfileAt (StyleProfile style, PartDensity density) noexcept;
StyleProfile arpProfileAt (StyleProfile style, PartDensity density) noexcept;

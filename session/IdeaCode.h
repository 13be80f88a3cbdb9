#pragma once

#include "model/MusicalState.h"

#include <juce_core/juce_core.h>

#include <optional>

// Idea codes: one short line of text that holds an idea's settings and seed (key, mode,
// bars, style, densities, swing, voicing, feel, the song's sections), so that pasting it
// anywhere gives the same idea exactly: "QF1-F#m-8-LDNB-7K3P9Q". The "QF1" names the code's
// version: a code of a version keeps giving the same idea in every later program.
//
// Pure functions of their arguments; any thread.

// The code of the idea's settings and seed. An idea with hand edits, imports, captures or
// swaps is more than its code (isMoreThanItsCode): its code gives the idea as generated.
juce::String ideaCodeOf (const MusicalState& idea);

// The idea a code gives: the settings, then Generate All from the seed, then the sections.
// Nothing, with error set to a sentence saying why, for text that is not a code this program
// reads (a later version, a typing slip, a setting out of range).
std::optional<MusicalState> ideaFromCode (const juce::String& code, juce::String& error);

// Whether the idea's parts differ from those its code gives.
bool isMoreThanItsCode (const MusicalState& idea);

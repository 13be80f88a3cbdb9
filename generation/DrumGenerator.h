#pragma once

#include "generation/DrumGrooves.h"
#include "model/MusicalState.h"
#include "model/PartDensity.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// The drum generator: a drum part in the style's grooves (DrumGrooves.h), on the General
// MIDI drum map (model/DrumMap.h).

// A drum part of `bars` bars (none for bars < 1): notes inside steps 0 .. bars * 16, in
// ascending start and, within a step, ascending pitch, no two on one pitch and step,
// velocities 1..127. A note lasts one step, but an open hat rings up to 2 steps, a ride
// up to 4 and a crash up to 16, each cut short by the next note of its own instrument
// (the three hi-hats count as one) and by the end of the part.
//
// Draws from random in this fixed order:
//   the main pattern, nextInt (3); then bar by bar:
//   1. in the first bar of every phrase but the first: nextFloat () against the style's
//      pattern change chance, and on a change nextInt (2) for one of the two other patterns;
//   2. in the last bar of a phrase: nextFloat () against the fill chance, and for a fill
//      nextInt (2) for which;
//   3. in a bar that is not a fill: nextFloat () against the variation chance, and for a
//      variation nextInt (3) for its kind: 0 a ghost note on an odd step, nextInt (8)
//      choosing it (in sparse drums it is left out); 1 an open hat on step 14 in place of
//      the hats there; 2 a soft kick on step 10 or, by nextBool (), step 14;
//   4. busy drums only: in a style with hats, for each odd step 1..15 without a hi-hat or
//      ride, nextFloat () against 0.5 for a soft hat there; then in every style nextFloat ()
//      against 0.6 for a ghost note, nextInt (8) choosing its odd step;
//   5. one nextInt (13) per note of the bar (nextInt (9) for a ghost note's), in the
//      notes' order, moving its velocity from the groove's by -6..+6 (ghosts -4..+4).
// A crash opening a phrase (in the styles that have one) and sparse drums' leaving out
// ghost notes and the hats between the eighths draw nothing.
std::vector<NoteEvent> generateDrums (const juce::String& style, std::int32_t bars,
                                      PartDensity density, juce::Random& random);

// The drums' own random source, derived from the idea's without drawing from it: its
// seed (getSeed) mixed with a constant. Generating the drums from it leaves every draw
// of the other parts as it was.
juce::Random drumRandomFor (const juce::Random& ideaRandom) noexcept;

// The same drums with the main pattern given (0..2, patterns of the style's groove) instead of
// drawn, and kept at every phrase: the draws of generateDrums after its first, without the
// pattern change's. Sections use it for a groove of their own.
std::vector<NoteEvent> generateDrumsInPattern (const juce::String& style, std::int32_t bars, PartDensity density,
                                               int pattern, juce::Random& random);

// One bar (steps 0..15) of a pattern or fill of a groove, laid as generateDrums lays a bar at
// the density, one nextInt per note for its velocity as step 5 there draws it.
std::vector<NoteEvent> drumPatternBar (const drumGrooves::Pattern& pattern, PartDensity density, juce::Random& random);

// The style's pattern with the most hits (the first of those on a tie).
int busiestPattern (const juce::String& style) noexcept;

// The main pattern the idea of this seed started its drums from (its drums' first draw).
int ideaDrumPattern (std::int64_t ideaSeed) noexcept;

#pragma once

#include "model/Arrangement.h"
#include "model/MusicalState.h"
#include "model/SongSections.h"

#include <juce_core/juce_core.h>

#include <vector>

// The sections of an arrangement, each generated from the idea: its settings (key, mode,
// style, densities, feel), its chords and its own parts, with a random source of the
// section's own derived from the idea's seed and the section's place (sectionRandomFor), so
// that no section draws from the idea's sources and an idea and its arrangement always make
// the same song.
//
// What each kind plays, all over the idea's parts repeated or cut to the section's length:
//   A          the idea as it is.
//   B          the same chords; a melody, bass line and arpeggio in the idea's rhythm with
//              pitches from new runs of their generators (a new pitch a scale step up where a
//              run lands on the idea's), the last bar of every four the new run's own rhythm;
//              the drums in the groove after the idea's.
//   Intro      the chords, the arpeggio from its second half, the drums without kick, snare
//              and clap in its first half; no melody, no bass line.
//   Breakdown  the chords held two bars or more, the melody, the drums without kick, a sparse
//              bass line from its generator; no arpeggio.
//   Build      the chords struck again on every beat; drums rising bar by bar (kick, snare
//              and hats on more steps each bar), the last bar a snare roll on every step.
//   Drop       every part, the drums busy in the style's busiest pattern (the busiest of a few
//              runs, topped up with the idea's hits it lacks should it still have fewer).
//   Outro      the chords, losing voices bar by bar (the lowest kept), and the drums thinning out to its last
//              bar (fewer hits each bar, the kick and snare kept longest).
//
// Pure functions of their arguments: the same idea and arrangement give the same notes.

// A generated section: where it stands and its notes, from step 0 of its first bar, in a
// state with the idea's settings and the section's length in bars.
struct GeneratedSection
{
    Section section;
    std::int32_t startBar = 0;
    MusicalState state;
};

// The random source of the section at place (0 for the first) of an idea of this seed:
// the seed mixed with the place through SplitMix64, as the drums' source is made.
juce::Random sectionRandomFor (std::int64_t ideaSeed, int place) noexcept;

// One section's parts, as its kind plays them, without the boundaries' fills and crashes.
MusicalState generateSection (const MusicalState& idea, const Section& section, int place);

// Every section of the arrangement (clamped to a valid one), with each boundary after the
// first marked in the drums, unless the section after it is a Breakdown: a fill of the
// style's groove in the last bar before it (a Build's roll is its fill already; a
// Breakdown's fill leaves out the kick) and a crash on its first step.
std::vector<GeneratedSection> generateSections (const MusicalState& idea, const Arrangement& sections);

// The song's stored sections as they play (each section's parts as the producer left them),
// with the boundaries marked as generateSections marks them onto copies of the parts.
std::vector<GeneratedSection> withBoundaries (const MusicalState& idea, const std::vector<SectionParts>& sections);

// The whole song as one state: the idea's settings, the sections' total length in bars
// and every section's notes moved to its bars.
MusicalState joinSections (const MusicalState& idea, const std::vector<GeneratedSection>& sections);

// The song a state holds (songSections), boundaries marked, joined into one state: the state's
// own parts for a state without sections.
MusicalState joinedSong (const MusicalState& state);

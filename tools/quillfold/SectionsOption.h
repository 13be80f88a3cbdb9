#pragma once

#include "generation/SectionGenerator.h"
#include "model/Arrangement.h"

#include <juce_core/juce_core.h>

#include <optional>

// --sections "Intro:8,A:8,B:8,Breakdown:4,Build:4,Drop:8": the song generate writes and
// render plays, made of the idea (generation/SectionGenerator.h).
namespace quillfold
{
    // The arrangement of a --sections value: KIND:BARS items separated by commas, the kind's
    // name in any case. Nothing, with error set, for an unknown kind, a length outside 2..32,
    // more than 16 sections or 256 bars, or an empty or malformed list.
    std::optional<Arrangement> parseSections (const juce::String& text, juce::String& error);

    // The song of the idea: its sections and the state that holds them all at their bars.
    struct Song
    {
        Arrangement arrangement;
        std::vector<GeneratedSection> sections;
        MusicalState state;
    };
    Song songOf (const MusicalState& idea, const Arrangement& arrangement);

    // [{"kind":"Intro","startBar":0,"bars":8,"chords":[...],"melody":[...],...}]: each section
    // with its parts as the idea's JSON lists them, steps counted from the section's first bar.
    juce::String sectionsToJson (const Song& song);

    // The help text's lines for --sections.
    juce::String sectionsUsage();
}

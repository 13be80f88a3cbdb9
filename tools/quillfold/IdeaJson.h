#pragma once

#include "model/MusicalState.h"

// The state as one line of JSON, with no spaces, lists in the generators' order:
// {"key":54,"isMinor":true,"bars":8,"style":"Liquid DnB","chords":[{"root":54,
// "pitches":[66,69,73,76,80],"start":0,"length":16}],"melody":[{"pitch":71,
// "start":0,"length":6,"velocity":100}],"bass":[],"arp":[]}
namespace quillfold
{
    juce::String stateToJson (const MusicalState& state);

    // A JSON string literal, quotes included.
    juce::String jsonString (const juce::String& text);
}

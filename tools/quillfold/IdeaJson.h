#pragma once

#include "generation/ChordAlternatives.h"
#include "model/MusicalState.h"

// The state as one line of JSON, with no spaces, lists in the generators' order:
// {"key":54,"isMinor":true,"mode":"minor","bars":8,"style":"Liquid DnB",
// "density":{"melody":"normal","bass":"normal","arp":"normal"},"swing":0,"chords":[{"root":54,
// "pitches":[66,69,73,76,80],"start":0,"length":16,"degree":"i9"}],"melody":[{"pitch":71,
// "start":0,"length":6,"velocity":100}],"bass":[],"arp":[],"drums":[{"pitch":36,"start":0,
// "length":1,"velocity":112}]}
// Each chord ends with its "degree" in the key and mode ("i", "bVI", "V7/III": chordDegrees).
// "mode" is the tool's name of the mode ("dorian", "harmonic-minor"); "isMinor" tells, as it
// always has, minor from major, and for the other modes whether the mode's third is minor.
// "voicing" ("smooth", "close", "open") follows "swing" only when the chords are not voiced
// as generated, and "density" names the drums only when theirs is not normal, so that the
// JSON of an idea without those settings, "drums" taken out, stays as it always was.
// "drums" holds the drum notes, each pitch an instrument of the General MIDI drum map.
// Where the idea's feel is not straight, "feel" follows the settings (strum, strumDirection,
// humanizeTiming, humanizeVelocity, humanizedParts), and the notes stay as written, in
// sixteenths, with the feel laid over them as the files play it: a note the feel moves has
// "offset" (its start's, in ticks at 480 a quarter note; negative is early) and its
// "velocity" is the one it plays at; a chord whose notes it moves has "offsets", one per
// pitch in the order of "pitches", and where it changes their velocities "velocities",
// from the files' chord velocity.
namespace quillfold
{
    juce::String stateToJson (const MusicalState& state);

    // A one-line JSON object with one more field, `name`, at its end; `value` is JSON.
    juce::String withField (const juce::String& object, const juce::String& name, const juce::String& value);

    // Chord alternatives for chord `chordIndex` of the state as a JSON list: [{"name":"Bbmaj7",
    // "family":"Borrowed","root":58,"pitches":[58,62,65,69],"commonTones":2,"movement":5,
    // "degree":"bVIImaj7"}], each "degree" as the candidate would read in the chord's place.
    juce::String alternativesToJson (const std::vector<ChordAlternative>& alternatives, const MusicalState& state, int chordIndex);

    // A JSON string literal, quotes included.
    juce::String jsonString (const juce::String& text);
}

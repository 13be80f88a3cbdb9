#pragma once

#include "model/Arrangement.h"
#include "model/MusicalState.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The song as one MIDI file: the combined file of the state that holds every section's notes
// at its bars (buildCombinedMidiFile: a name track, then one track per part over the whole
// arrangement, the feel and swing included), with a marker naming each section ("Intro",
// "A", ...) at its first bar in the first track, after the name and key. Each part's own song
// file is writeMidiFile of that state.
juce::MidiFile buildSongMidiFile (const MusicalState& song, const Arrangement& sections);

// Writes the song's file to a stream, as writeCombinedMidiFile does an idea's.
bool writeSongMidiFile (const MusicalState& song, const Arrangement& sections, juce::OutputStream& out);

// Replaces target with the song's file, as writeCombinedMidiFile does with an idea's.
bool writeSongMidiFile (const MusicalState& song, const Arrangement& sections, const juce::File& target);

#pragma once

#include "processor/MusicalState.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Writes one part of a state as a Standard MIDI File: format 1, one track,
// 480 ticks per quarter note (120 per step), notes only, all on channel 1.
// partName is "Chords", "Melody", "Bass" or "Arp" (exact case); any other name
// writes a file with an empty track.

// The part as a MIDI event sequence, note-ons paired with their note-offs.
juce::MidiMessageSequence buildPartSequence (const MusicalState& state, const juce::String& partName);

// Writes the file to a stream; returns the writer's result.
bool writeMidiFile (const MusicalState& state, const juce::String& partName, juce::OutputStream& out);

// Replaces target with the file; false when it cannot be opened or written.
bool writeMidiFile (const MusicalState& state, const juce::String& partName, const juce::File& target);

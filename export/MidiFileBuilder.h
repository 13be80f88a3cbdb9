#pragma once

#include "model/Parts.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The MIDI file builder. Writes one part of a state as a Standard
// MIDI File: format 1, one track, 480 ticks per quarter note (120 per step),
// notes only, all on channel 1, written by the framework's MidiFile writer.
// partName is "Chords", "Melody", "Bass" or "Arp" (exact case); any other name
// writes a file with an empty track.

namespace midiExport
{
    inline constexpr int ticksPerQuarterNote = 480;
    inline constexpr int ticksPerStep = 120;
    inline constexpr int channel = 1;
    inline constexpr int chordVelocity = 60;
    inline constexpr int lowestChordPitch = 24, highestChordPitch = 108;
    inline constexpr int streamBufferSize = 32768;
}

// The part as a MIDI event sequence in time order, note-ons paired with their
// note-offs by MidiMessageSequence::updateMatchedPairs. Timestamps are whole ticks:
// 120 per step, events on off-beat steps delayed by the state's swing, rounded to
// the nearest tick (swing 50 % puts step 1 at tick 180).
juce::MidiMessageSequence buildPartSequence (const MusicalState& state, const juce::String& partName);

// Writes the file to a stream; returns the writer's result.
bool writeMidiFile (const MusicalState& state, const juce::String& partName, juce::OutputStream& out);

// Replaces target with the file. False when target is a folder, when an existing
// file cannot be deleted, when the file cannot be opened, or when writing fails
// (a partly written file is then removed).
bool writeMidiFile (const MusicalState& state, const juce::String& partName, const juce::File& target);

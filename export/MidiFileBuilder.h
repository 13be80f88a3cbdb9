#pragma once

#include "model/Parts.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The MIDI file builder. Writes one part of a state as a Standard
// MIDI File: format 1, one track, 480 ticks per quarter note (120 per step),
// notes only, all on channel 1 (the drums on channel 10, General MIDI's drum
// channel), written by the framework's MidiFile writer. partName is "Chords",
// "Melody", "Bass", "Arp" or "Drums" (exact case); any other name writes a file
// with an empty track. A part without notes (the drums of an idea made before
// there were drums) writes an empty track.
//
// It also writes the whole idea as one combined file: format 1, 480 ticks per
// quarter note, a first track holding the idea's name and its key (KeyMetaEvents; no
// tempo, so the host's tempo rules), then one track per part in the order of
// the part table, each named after its part and on its own channel, with
// the same notes as that part's own file. The Chords track marks each chord's
// start with a marker event holding the chord's name ("F#m9").
//
// Whatever a part holds, every note-on is followed by its note-off on a later tick and
// every note-off has its note-on: notes are written as noteOverlaps settles them (a note
// that starts while its pitch sounds ends the earlier one there, notes of one pitch that
// start together are one), notes shorter than a step and pitches outside 0..127 are left
// out, and notes before step 0 or after midiExport::latestStep are cut there.

namespace midiExport
{
    inline constexpr int ticksPerQuarterNote = 480;
    inline constexpr int ticksPerStep = 120;
    inline constexpr int channel = 1;
    inline constexpr int chordVelocity = 60;
    inline constexpr int lowestChordPitch = 24, highestChordPitch = 108;
    inline constexpr int streamBufferSize = 32768;
    inline constexpr int trackNameMetaType = 0x03;
    inline constexpr int markerMetaType = 0x06;
    inline constexpr int textMetaType = 0x01;

    // The latest step a note reaches in a file: its ticks stay within what a delta time
    // holds (2^28 - 1). Later notes are cut there.
    inline constexpr std::int32_t latestStep = 2'000'000;
}

// The part as a MIDI event sequence in time order, note-ons paired with their
// note-offs by MidiMessageSequence::updateMatchedPairs. Timestamps are whole ticks:
// 120 per step, events on off-beat steps delayed by the state's swing, rounded to
// the nearest tick (swing 50 % puts step 1 at tick 180), then moved by the ticks of
// the idea's feel (ideaFeel), which sets the velocities too.
juce::MidiMessageSequence buildPartSequence (const MusicalState& state, const juce::String& partName);

// Writes the file to a stream; returns the writer's result.
bool writeMidiFile (const MusicalState& state, const juce::String& partName, juce::OutputStream& out);

// Replaces target with the file. False when target is a folder, when an existing
// file cannot be deleted, when the file cannot be opened, or when writing fails
// (a partly written file is then removed).
bool writeMidiFile (const MusicalState& state, const juce::String& partName, const juce::File& target);

// The combined file's tracks, ready to write: the name track, then Chords, Melody, Bass, Arp,
// Drums (on channel 10; named and empty when the idea has no drums, as any empty part is).
juce::MidiFile buildCombinedMidiFile (const MusicalState& state);

// Writes the combined file to a stream; returns the writer's result.
bool writeCombinedMidiFile (const MusicalState& state, juce::OutputStream& out);

// Replaces target with the combined file, as writeMidiFile does for one part.
bool writeCombinedMidiFile (const MusicalState& state, const juce::File& target);

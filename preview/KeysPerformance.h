#pragma once

#include "model/KeyChordMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

// What the plug-in sends on MIDI OUT for a performance on the keyboard with KEYS on: the
// events played (notes, the sustain pedal and other controllers, pitch bend, pressure) in
// ticks at 480 a quarter note, run through the same KeyChordPlayer and note router as the
// audio thread runs them, with a tick for a sample, so that the result matches the plug-in's
// tick for tick. Each key's chord on the chords' channel, bass keys on the bass's, melody
// keys on the melody's; everything but the notes passes through as it came, ahead of what
// the keys play at its tick. What still sounds at the end (a key never let go) ends in the
// block after the last event and its strum.
juce::MidiMessageSequence performKeys (const juce::MidiMessageSequence& playedInTicks, const KeyChordMap& map);

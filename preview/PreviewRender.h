#pragma once

#include "preview/PreviewPlayer.h"

// Offline rendering of the preview: one pass of a part (or all parts) played
// through a PreviewPlayer exactly as the plug-in plays it in a host, block by
// block, from step 0 until the pass stops. For listening without a host.
struct PreviewRenderSettings
{
    double sampleRate = 44100.0;
    int blockSize = 512;
    double quarterNotesPerMinute = PreviewTiming::quarterNotesPerMinute;   // the tempo, as a host would give it
};

// The rendered stereo audio. A pass ends at the end of the block that reaches
// its last sample, as it does in a host. Empty when the rate, block size or tempo is unusable.
juce::AudioBuffer<float> renderPreviewPass (const MusicalState& state, TrackKind kind,
                                            const PreviewRenderSettings& settings = {});

// Offline rendering of a performance on the keyboard with KEYS on (KeysPerformance.h): the
// events played (notes, the sustain pedal), in ticks at 480 a quarter note, handed to a
// PreviewPlayer playing `map` through the preview's sounds block by block, each at its sample
// at the settings' tempo, as the plug-in plays them without MIDI OUT. What still sounds a
// block after the last event and its strum ends there, and the audio goes on for the second
// of the voices' release. Empty when the rate, block size or tempo is unusable.
juce::AudioBuffer<float> renderKeysPerformance (const juce::MidiMessageSequence& playedInTicks, const KeyChordMap& map,
                                                const PreviewRenderSettings& settings = {});

// The audio as the bytes of a WAV file: its channels, at sampleRate, with 16
// or 24 bits per sample. Built whole in memory, so that it can go to a pipe or
// a device as well as to a file. Empty when the format refuses the settings.
juce::MemoryBlock encodeWav (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample);

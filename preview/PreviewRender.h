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

// The audio as the bytes of a WAV file: its channels, at sampleRate, with 16
// or 24 bits per sample. Built whole in memory, so that it can go to a pipe or
// a device as well as to a file. Empty when the format refuses the settings.
juce::MemoryBlock encodeWav (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample);

#pragma once

#include "preview/PreviewPlayer.h"

// Offline rendering of the preview: one pass of a part (or all parts) played
// through a PreviewPlayer exactly as the plug-in plays it in a host, block by
// block, from step 0 until the pass stops. For listening without a host.
struct PreviewRenderSettings
{
    double sampleRate = 44100.0;
    int blockSize = 512;
};

// The rendered stereo audio. A pass ends at the end of the block that reaches
// its last sample, as it does in a host. Empty when the rate or block size is not positive.
juce::AudioBuffer<float> renderPreviewPass (const MusicalState& state, TrackKind kind,
                                            const PreviewRenderSettings& settings = {});

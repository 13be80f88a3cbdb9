#pragma once

#include "processor/PluginProcessor.h"

// Reaches inside the processor where a test must tell its parts apart: the audio-thread
// audits allow the locks of the preview's own synthesisers and no other.
struct ProcessorTestAccess
{
    static PreviewPlayer& preview (SorvelAudioProcessor& p) { return p.preview; }
};

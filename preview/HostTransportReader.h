#pragma once

#include "preview/HostTransport.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Reads the host's tempo and transport for each audio block from its play head.
//
// Some hosts report a position only on the blocks where something changed: JUCE's
// LV2 wrapper passes on the position an LV2 host sends with a cycle and reports none
// on the cycles in between. There the last known position goes on, advanced by the
// blocks since, so that those hosts stay in sync too.
//
// Audio thread only; allocates nothing.
class HostTransportReader
{
public:
    HostTransport read (juce::AudioPlayHead* playHead, int numSamples, double sampleRate) noexcept;

private:
    HostTransport last;
    bool hasLast = false;
    int lastBlockSamples = 0;
};

#pragma once

#include "preview/HostTransport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>

// Reads the host's tempo and transport for each audio block from its play head.
//
// Some hosts report a position only on the blocks where something changed: JUCE's
// LV2 wrapper passes on the position an LV2 host sends with a cycle and reports none
// on the cycles in between. There the last known position goes on, advanced by the
// blocks since, so that those hosts stay in sync too.
//
// Some hosts tell no musical position at all, only the time in samples and the tempo
// (with the bar and the time signature where they can): JUCE's LV2 wrapper reads the
// position only from time:beat, which Ardour and jalv never send. There the position
// is derived:
// - while the host's time goes on as the last block led (it only changed its tempo or
//   started or stopped), the last position goes on, so a tempo change moves no bar line;
// - after a jump of the host's time, the last position is carried to the new time at
//   the last tempo, or else the time is taken at the current tempo from the song's start.
// Where the host tells its bar, the first of these that falls inside that bar is taken
// (the bar's start where neither does); without a bar, a jump takes the time from the
// song's start.
//
// Audio thread only; allocates nothing.
class HostTransportReader
{
public:
    HostTransport read (juce::AudioPlayHead* playHead, int numSamples, double sampleRate) noexcept;

private:
    std::optional<double> derivePosition (const juce::AudioPlayHead::PositionInfo&, std::int64_t timeInSamples,
                                          double quarterNotesPerMinute, double sampleRate) const noexcept;

    HostTransport last;
    bool hasLast = false;
    std::optional<std::int64_t> lastTimeInSamples;   // the host's time at the last block's start, where told
    int lastBlockSamples = 0;
};

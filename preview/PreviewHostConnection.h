#pragma once

#include "preview/HostTransportReader.h"
#include "preview/MidiOutputBuffers.h"
#include "preview/PreviewPlayer.h"

// What the preview exchanges with the host in each audio block: the host's transport
// in, the preview's notes out to the host's MIDI beside the host's own events.
//
// Audio thread only; allocates nothing and waits for nothing.

// The releases one block of the preview may send besides its schedule's events (every
// pitch of all five parts, twice, the All Notes Off of each part's channel and an
// audition) fit in the preview's half of the MIDI output's reserve, where a three-byte
// event takes nine bytes.
static_assert (PreviewPlayer::mostReleaseEventsPerBlock * 9 <= MidiOutputBuffers::reservedBytes / 2,
               "the preview's releases fit in its share of the MIDI output's reserve");

class PreviewHostConnection
{
public:
    // The host's tempo and transport for a block, from its play head (which may be null).
    HostTransport readTransport (juce::AudioPlayHead* playHead, int numSamples, double sampleRate) noexcept
    {
        return transportReader.read (playHead, numSamples, sampleRate);
    }

    // Plays one block of the preview into `buffer`; with MIDI out its notes join `midi`,
    // whose incoming events pass through unchanged. With KEYS on, the preview plays the
    // incoming notes as the keys map them, and with MIDI out they give way to what it plays
    // (controllers, pitch bend and aftertouch still pass through).
    void play (PreviewPlayer& preview, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
               const HostTransport& transport) noexcept
    {
        const bool keys = preview.isKeysEnabled();
        if (! preview.needsMidiOutput())
        {
            preview.process (buffer, transport, nullptr, keys ? &midi : nullptr);
            return;
        }

        auto& output = midiOutput.begin (midi, keys);

        // The keys read the incoming events apart from the output. A block of more incoming
        // events than the reserve holds cannot be: what the keys play then ends.
        const auto* keyboard = keys ? midiOutput.incoming() : nullptr;
        if (keys && keyboard == nullptr)
            preview.dropKeys();

        preview.process (buffer, transport, &output, keyboard);
        midiOutput.finish (midi);
    }

    // A block the host bypasses: the host's MIDI passes through unchanged, and the
    // preview ends what it sounds (and sent) and starts nothing.
    void playBypassed (PreviewPlayer& preview, juce::MidiBuffer& midi) noexcept
    {
        withMidiOutput (preview, midi, [&] (juce::MidiBuffer* output) { preview.processBypassed (output); });
    }

private:
    // Runs `process` with a MIDI output where the preview may add to one (beside the
    // host's events, handed to the host after), else with none.
    template <typename Process>
    void withMidiOutput (PreviewPlayer& preview, juce::MidiBuffer& midi, Process&& process) noexcept
    {
        if (! preview.needsMidiOutput())
        {
            process (nullptr);
            return;
        }

        process (&midiOutput.begin (midi));
        midiOutput.finish (midi);
    }

    HostTransportReader transportReader;
    MidiOutputBuffers midiOutput;
};

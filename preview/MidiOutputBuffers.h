#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// Gives the preview a MIDI buffer for its output that holds the host's incoming
// events (they pass through unchanged) and has room for the preview's own, then
// hands it to the host in place of the buffer the host passed in.
//
// The host's buffer is the host's: growing it could allocate on the audio thread.
// Instead two buffers are reserved here once, and each block the merged events are
// written into one of them and the storage of the two trades places with the host's
// (MidiBuffer::swapWith, which moves no data). From then on the host holds storage
// reserved here, and the storage it gave back is set aside. A block whose incoming MIDI
// alone fills half the reserve is written into the host's own buffer, and so is every
// block of a host that hands in a buffer of its own each time (the reserved storage then
// leaves with the buffers it frees).
//
// Audio thread only.
class MidiOutputBuffers
{
public:
    // Room for about 10,000 events for the host's MIDI and as many for the preview's (its
    // schedule's, its releases' and what the keys play).
    static constexpr int reservedBytes = 180 * 1024;

    MidiOutputBuffers();

    // The buffer the preview adds its events to in this block. Without notes, the host's
    // note-ons and note-offs are left out of it (KEYS turned them into the preview's own).
    juce::MidiBuffer& begin (juce::MidiBuffer& hostMidi, bool withoutNotes = false) noexcept;
    // The block's incoming events as they came, to be read while the preview writes its
    // own (KEYS plays their notes): the host's buffer beside a reserved one, else a copy of
    // it kept here; none when the host's own buffer is written into and its events are too
    // many for the copy's room.
    const juce::MidiBuffer* incoming() const noexcept { return incomingEvents; }
    // Hands the block's events to the host.
    void finish (juce::MidiBuffer& hostMidi) noexcept;

private:
    juce::MidiBuffer* spareWithReservedStorage() noexcept;

    std::array<juce::MidiBuffer, 2> spares;
    std::array<const juce::uint8*, 2> reservedStorage {};
    juce::MidiBuffer* merged = nullptr;   // the spare written in this block, if any
    juce::MidiBuffer incomingCopy;        // the incoming events, when the host's buffer is written into
    const juce::MidiBuffer* incomingEvents = nullptr;
};

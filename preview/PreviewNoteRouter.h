#pragma once

#include "model/Parts.h"
#include "preview/PreviewSynth.h"

#include <array>
#include <cstdint>

// Where the preview's notes go in one audio block: into the MIDI buffers of the
// preview synthesisers (all on channel 1), or into the plug-in's MIDI output on
// each part's own channel. It counts the notes that sound, so that every note
// it started can be released wherever the music breaks off, and so that the
// MIDI output never carries a note-off whose note-on it did not send.
//
// It remembers which synthesiser each part's sounding notes went to: when a part's
// sound changes, those notes are released on the synthesiser they sound on, and the
// part's later notes go to the new one.
//
// A part at volume 0 starts no notes; the notes it already sounds still end.
//
// Audio thread only. Allocates nothing: the buffers it writes into are sized by
// their owners.
class PreviewNoteRouter
{
public:
    using SoundBuffers = std::array<juce::MidiBuffer, numPreviewSounds>;

    // Notes go to the synthesisers' buffers, each part's to its sound's. A part whose
    // sound changed since its sounding notes started has them released (at sample 0)
    // on the synthesiser they were started on.
    void routeToSynthesisers (SoundBuffers& buffers, const std::int32_t (&soundOfPart)[numParts],
                              const float (&volumeOfPart)[numParts]) noexcept;
    // Notes go to the MIDI output.
    void routeToMidi (juce::MidiBuffer& output, const float (&volumeOfPart)[numParts]) noexcept;
    bool sendsToMidi() const noexcept { return midiOutput != nullptr; }

    // `offset` is the sample within the block; velocities are scaled by the part's volume.
    void noteOn (Part part, std::int32_t pitch, std::int32_t velocity, int offset) noexcept;
    void noteOff (Part part, std::int32_t pitch, int offset) noexcept;

    // A note-off for every note that sounds.
    void releaseAll (int offset) noexcept;
    // MIDI only: All Notes Off on every part's channel (1 to 4, the drums' 10).
    void sendAllNotesOff (int offset) noexcept;

    bool hasSoundingNotes() const noexcept { return soundingCount > 0; }
    // After the synthesisers were silenced at once: nothing sounds any more.
    void forgetSoundingNotes() noexcept;

    // A part's velocity at a volume: scaled, rounded, kept within 1..127.
    static std::uint8_t scaledVelocity (std::int32_t velocity, float volume) noexcept;

private:
    void send (Part part, const juce::MidiMessage& synthMessage, const juce::MidiMessage& midiMessage, int offset) noexcept;
    void releasePart (std::size_t index, int offset) noexcept;

    SoundBuffers* soundBuffers = nullptr;
    juce::MidiBuffer* midiOutput = nullptr;
    std::int32_t soundOf[numParts] {};   // while routed to the synthesisers: where each part's notes went
    float volumeOf[numParts] {};

    std::array<std::array<std::uint8_t, 128>, numParts> sounding {};   // note-ons not yet balanced, per part and pitch
    int soundingCount = 0;
};

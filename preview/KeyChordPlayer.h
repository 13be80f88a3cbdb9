#pragma once

#include "model/KeyChordMap.h"
#include "preview/PreviewNoteRouter.h"

#include <array>
#include <cstdint>

// Plays the idea from a MIDI keyboard (KEYS): the notes a keyboard sends become the chords,
// bass notes and melody notes of a KeyChordMap, sent through a PreviewNoteRouter (to the
// preview's sounds or to MIDI OUT).
//
// - A chord key starts its chord's first note on the very sample of its note-on; with a
//   strum the others follow at the strum's spacing (at the samples per step given, so at the
//   host's tempo or the style's), lowest first (Up), highest first (Down), or turn about
//   chord by chord (Alternating, starting Up). Smooth voicing plays the key's placement that
//   moves least from the chord played before; every other voicing its first.
// - Each key owns the notes it started, whatever the map does meanwhile: its note-off ends
//   exactly those. Keys that share a pitch count it: the pitch sounds from its first owner's
//   note-on and ends when its last owner lets go. Pressing a key that still owns notes starts
//   its chord again. The sustain pedal (controller 64) keeps every released key's notes until
//   the pedal lifts; All Notes Off and All Sound Off end everything.
//
// Audio thread only (the tool runs it on its own thread, with ticks for samples): it
// allocates nothing and takes no lock.
class KeyChordPlayer
{
public:
    // A block handles at most this many note-ons (a keyboard sends a few); further ones in
    // the same block are left out, while every note-off is handled. So a block adds at most
    // mostEventsPerBlock note-ons and note-offs: the new chords with the restarts they end,
    // every strummed note falling due, and the end of whatever sounds.
    static constexpr int mostNoteOnsPerBlock = 64;
    static constexpr int mostEventsPerBlock = 2 * mostNoteOnsPerBlock * (int) keyChords::mostVoices
                                            + 128 * (int) keyChords::mostVoices + 3 * 128;

    // Handles the input's notes and controllers of one block of `numSamples`, at
    // `samplesPerStep` (a sixteenth), and starts the strummed notes that fall due in it.
    void process (const juce::MidiBuffer& input, int numSamples, double samplesPerStep, const KeyChordMap& map,
                  PreviewNoteRouter& router) noexcept;

    // One event at `offset` within the block that process() is about to handle; the same as
    // process() does for each of its input's events. For callers that hand events one by one,
    // followed by finishBlock.
    void handle (const juce::MidiMessage& message, int offset, double samplesPerStep, const KeyChordMap& map,
                 PreviewNoteRouter& router) noexcept;
    void finishBlock (int numSamples, PreviewNoteRouter& router) noexcept;

    // Where the chords the keys play are also written, as note-ons and note-offs on channel 1
    // at their samples in the block (what CAPTURE records with KEYS on); none: nowhere. The
    // buffer must have room for mostEventsPerBlock events.
    void setChordLog (juce::MidiBuffer* log) noexcept { chordLog = log; }

    // Ends every note a key started, at `offset`; keys held on give nothing more.
    void releaseAll (int offset, PreviewNoteRouter& router) noexcept;

    // Forgets every note without sending a note-off: after the notes were silenced at once.
    void forgetAll() noexcept;

    bool ownsNotes() const noexcept { return activeKeys > 0; }
    bool isKeyDown (std::int32_t note) const noexcept { return note >= 0 && note < 128 && keys[(std::size_t) note].down; }
    // Whether the key owns notes: held down, or released under the pedal.
    bool isKeyHeld (std::int32_t note) const noexcept { return note >= 0 && note < 128 && keys[(std::size_t) note].active; }
    bool isSustainDown() const noexcept { return sustainDown; }

    // The chord key (48..71) that last started a chord and still owns notes; -1 for none.
    std::int32_t soundingChordKey() const noexcept;

private:
    struct HeldKey
    {
        bool active = false;         // owns notes, started or still to start
        bool down = false;           // the key itself is held (else the pedal keeps it)
        Part part = Part::Chords;
        std::int32_t velocity = 0;
        std::int32_t count = 0;      // its notes, in the order they start
        std::int32_t started = 0;    // how many of them sound already
        std::array<std::int32_t, keyChords::mostVoices> pitches {};
        std::array<std::int64_t, keyChords::mostVoices> due {};   // sample each starts at
        std::uint64_t order = 0;     // when it started, to tell the latest chord
    };

    void press (std::int32_t note, std::int32_t velocity, int offset, double samplesPerStep, const KeyChordMap& map,
                PreviewNoteRouter& router) noexcept;
    void letGo (std::int32_t note, int offset, PreviewNoteRouter& router) noexcept;
    void releaseKey (HeldKey& key, int offset, PreviewNoteRouter& router) noexcept;
    void startDueNotes (std::int64_t before, PreviewNoteRouter& router) noexcept;
    const KeyVoicing& voicingToPlay (const KeyChord& chord, ChordVoicing voicing) const noexcept;

    std::array<HeldKey, 128> keys {};
    std::array<std::array<std::uint8_t, 128>, numParts> owners {};   // keys owning each part's pitch
    std::int32_t activeKeys = 0;
    bool sustainDown = false;
    bool nextStrumDown = false;          // Alternating: the next chord's direction
    KeyVoicing lastChord;                // what the last chord key played, for Smooth
    std::int64_t blockStart = 0;         // the first sample of the block being handled
    std::uint64_t pressCount = 0;
    int noteOnsThisBlock = 0;
    juce::MidiBuffer* chordLog = nullptr;
};

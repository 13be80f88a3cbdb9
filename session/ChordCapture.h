#pragma once

#include "concurrency/ThreadOwner.h"
#include "export/MidiImport.h"
#include "preview/HostTransport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// Records the chords the user plays into the plug-in's MIDI input while the host's
// transport runs, and turns them into a chords part as an import of a MIDI file would.
//
// Armed for a number of bars, the capture waits for the first bar line (a multiple of
// four quarter notes) at or after the host's position while the transport plays, then
// records every note from there for that many bars. A host that counts in runs from a
// negative position first: the capture then waits for the first bar line at or after
// position 0, so the count-in's bar lines never start it and what is played during the
// count-in is left out (by the edge rule below). Positions are quarter notes from
// that bar line, taken from the host's position at the start of each block plus the
// note's sample offset at the host's tempo (174 quarter notes per minute when the host
// gives none). The import quantises to the nearest sixteenth, so the capture follows
// the same rule at its edges: a note struck up to half a sixteenth before the start
// belongs to its first step, one struck in the last half sixteenth belongs to the bar
// after it and is left out. Notes still held at the end end there. When the transport
// stops, loses its position or jumps, whatever was recorded is discarded and the
// capture waits for the next bar line again.
//
// Threads. arm(), disarm() and takeResult() belong to the message thread (asserted in
// debug builds: the first thread that calls one of them owns them); record() belongs
// to the audio thread; getPhase() and getRecordingBar() are safe anywhere. No side
// ever locks or waits. Everything the two threads share lives in one atomic word,
// `control`: a request number, the bars and the phase. The message thread publishes
// a new request (arm, disarm, or the end of a taken result) by storing a new number;
// the audio thread, at its next block, drops what it held and starts on the new
// request. The audio thread changes only the phase, by compare-and-swap against the
// word it started the block with, so it can never undo a request made meanwhile. The
// notes are written by the audio thread alone until it publishes `finished` (release);
// the message thread reads them only after seeing `finished` (acquire), and the audio
// thread touches them again only after a new request.
class ChordCapture
{
public:
    enum class Phase : std::uint8_t { off, waiting, recording, finished };

    // The most notes one capture holds; further notes are dropped.
    static constexpr int capacity = 4096;

    ChordCapture();

    //==============================================================================
    // Message thread.

    // Waits for the next bar line, then records `bars` bars (clamped to 2..32).
    // Arming again starts over.
    void arm (int bars);

    // Stops and discards whatever was recorded.
    void disarm();

    // Once finished: the captured notes as a chords import (the part, or an error
    // sentence when nothing was played), and the capture returns to off. In any other
    // phase it gives an error sentence and changes nothing.
    MidiImportResult takeResult();

    // The message-thread side's owner is the next thread that calls it.
    void releaseThreadOwner() noexcept { messageThread.release(); }

    //==============================================================================
    // Any thread.
    Phase getPhase() const noexcept;

    // While recording, the bar being recorded (1-based), for the status line; else 0.
    int getRecordingBar() const noexcept;

    //==============================================================================
    // Audio thread: one block's incoming MIDI (as it came in, before anything is added
    // to it) with the host's transport at the block's start. Never allocates, never
    // locks, never waits.
    void record (const juce::MidiBuffer& incoming, const HostTransport& host, int numSamples, double sampleRate) noexcept;

private:
    struct CapturedNote
    {
        double start = 0.0;   // quarter notes from the capture's start
        double end = -1.0;    // ...negative while the note is held
        std::uint8_t channel = 1, pitch = 0, velocity = 0;
    };

    // The control word: request number << 16 | bars << 8 | phase.
    static std::uint64_t pack (std::uint64_t request, int bars, Phase phase) noexcept;
    static std::uint64_t requestOf (std::uint64_t word) noexcept;
    static int barsOf (std::uint64_t word) noexcept;
    static Phase phaseOf (std::uint64_t word) noexcept;

    // Message thread: publishes a new request.
    void publishRequest (int bars, Phase phase) noexcept;

    // Audio thread helpers.
    void forgetRecording() noexcept;
    bool changePhase (std::uint64_t& word, Phase phase) noexcept;
    void noteOn (int channel, int pitch, int velocity, double position, double length) noexcept;
    void noteOff (int channel, int pitch, double position, double length) noexcept;

    std::atomic<std::uint64_t> control;
    std::atomic<std::int32_t> recordingBar { 0 };

    // The notes, preallocated; written by the audio thread, read by the message
    // thread once finished (see the class comment).
    std::vector<CapturedNote> notes;
    int numNotes = 0;

    // Audio thread only.
    std::uint64_t requestSeen = 0;
    bool hasStart = false;           // the bar line to start at is chosen
    double startPpq = 0.0;           // ...this one
    double expectedPpq = 0.0;        // where the host should be at the next block if nothing jumps
    std::array<std::array<std::int16_t, 128>, 16> heldNote {};   // channel, pitch -> index of the held note, or -1

    ThreadOwner messageThread;

    JUCE_DECLARE_NON_COPYABLE (ChordCapture)
};

#pragma once

#include "model/Parts.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

// Follows the notes the preview sends to the plug-in's MIDI output (each part on its
// channel: 1 to 4, the drums 10) from block to block, and checks the promises about them:
// - every note-off ends a note that was sent, and All Notes Off comes after the
//   notes' own note-offs;
// - no note stays on longer than the longest note of its part (but while KEYS plays it:
//   a key holds its notes as long as it is held), plus a step of swing and a block: time is counted in steps, at the slowest rate the preview could
//   have been playing at, so the bound never asks for more than the schedule;
// - what must end at once (a stop, new material, a restore, the host stopping
//   processing, MIDI out turned off) has ended by the end of the next block;
// - a bypassed block ends everything and starts nothing;
// - a part at volume 0 starts no note; after the block that turned MIDI out off,
//   no note starts.
class MidiOutWatch
{
public:
    // What the driver knows about the block just processed.
    struct Block
    {
        bool bypassed = false;
        bool midiOutSilenced = false;                // MIDI out was off for a whole block before this one
        std::array<bool, numParts> partSilent {};           // the part's volume was 0 for this block
        std::array<std::int32_t, numParts> longestNote {};  // the longest note of each part, in steps
        std::array<bool, numParts> heldByKeys {};    // KEYS plays the part: a key may hold its notes as long as it likes
        double steps = 0.0;                          // the fewest steps the block can have lasted
    };

    // Checks a block's MIDI output and advances the time; an empty string, or what broke.
    juce::String check (const juce::MidiBuffer& midi, const Block& block);

    // Everything sounding now must have ended by the end of the next block.
    void mustEndByNextBlock (const char* reason);

    bool anySounding() const noexcept;

private:
    static constexpr int maxStacked = 8;   // notes of one pitch on one channel followed one by one

    struct Note
    {
        double startedAt = 0.0;                   // the clock at the end of its note-on's block
        std::int32_t longest = 0;                 // its part's longest note when it started
        std::int64_t endByBlock = -1;             // the block by which it must have ended, or -1
        const char* reason = nullptr;             // why
    };

    struct Pitch
    {
        int count = 0;                            // notes sounding; beyond maxStacked only counted
        std::array<Note, maxStacked> notes {};    // the oldest first
    };

    std::array<std::array<Pitch, 128>, numParts> sounding {};   // per part
    double clock = 0.0;          // steps since the start, counted at the slowest possible rate
    std::int64_t blocks = 0;     // blocks checked so far
};

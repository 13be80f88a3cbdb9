#pragma once

#include <cstdint>
#include <vector>

// The notes of the parts: pitches are MIDI note numbers, time is counted in steps (sixteenth
// notes, 16 to the bar) from step 0, velocities are 1..127.

// The parts, numbered as the editor's part selector and the preview use them.
enum class TrackKind : std::int32_t
{
    All = 0,
    Chords = 1,
    Melody = 2,
    Bass = 3,
    Arp = 4,
    Drums = 5
};

struct ChordEvent
{
    std::int32_t root = 0;              // key + scale interval of the degree, never folded
    std::vector<std::int32_t> pitches;  // the voicing, all sounding for the whole length
    std::int32_t start = 0;             // first step
    std::int32_t length = 0;            // steps, at least 1

    bool operator== (const ChordEvent& other) const
    {
        return root == other.root && pitches == other.pitches && start == other.start && length == other.length;
    }
    bool operator!= (const ChordEvent& other) const { return ! (*this == other); }
};

struct NoteEvent
{
    std::int32_t pitch = 0;
    std::int32_t start = 0;
    std::int32_t length = 0;
    std::int32_t velocity = 0;

    bool operator== (const NoteEvent& other) const
    {
        return pitch == other.pitch && start == other.start && length == other.length && velocity == other.velocity;
    }
    bool operator!= (const NoteEvent& other) const { return ! (*this == other); }
};

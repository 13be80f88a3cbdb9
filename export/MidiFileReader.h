#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Reads the notes of a Standard MIDI File straight from its bytes, in one pass, in time
// linear in the file's size and never reading outside the bytes given.
//
// What it reads: the header (format 0 or 1, timed in ticks per quarter note), then each
// MTrk chunk (other chunks are skipped): delta times, running status, notes, and of the
// meta events the track name (0x03), texts (0x01), markers (0x06) and the end of the track;
// every other event (controllers, sysex, other meta events) is skipped.
//
// Notes are paired per track in one pass: a note-on (velocity above 0) starts a note of its
// pitch and channel; it ends at the next note-off (or note-on of velocity 0) of that pitch
// and channel, or at the next note-on of them, which starts a new note there. A note-off
// never ends a note started at its own tick, as if every note-off of a tick came before
// the tick's note-ons (a note ending where the next one of its pitch starts, whichever the
// file writes first). A note that never ends keeps endTick -1. A note event whose pitch
// byte has its top bit set is no MIDI note (only a damaged file holds one) and is left out.
//
// A file whose chunks run past its end, that holds fewer track chunks than its header
// announces or bytes after them, or whose header is malformed, is damaged. Within a track
// chunk the reader is lenient: an event cut off by the chunk's end, or a data byte where no
// status byte came before, ends that track's reading and keeps what was read.
//
// At most mostKeptEvents notes, texts and markers together are kept; beyond that further
// note-ons, texts and markers are left out (and counted), while note-offs still end the
// notes that were kept. A file of 4 MB holds at most about 1.4 million note-ons.

namespace midiFileReader
{
    inline constexpr std::size_t mostKeptEvents = 1'000'000;

    struct Note
    {
        std::int64_t startTick = 0;
        std::int64_t endTick = -1;    // -1: the note never ends
        std::uint8_t channel = 1;     // 1..16
        std::uint8_t pitch = 0;       // 0..127
        std::uint8_t velocity = 0;    // 1..127
    };

    struct Text
    {
        std::int64_t tick = 0;
        std::string text;             // the event's bytes, UTF-8 as files usually are
    };

    struct Track
    {
        std::string name;             // the first track-name event's text, empty without one
        std::vector<Note> notes;      // in start order
        std::vector<Text> texts;      // text events (0x01)
        std::vector<Text> markers;    // marker events (0x06)
    };

    enum class Problem
    {
        none,
        damaged,             // not a MIDI file, or a damaged one
        unsupportedFormat,   // format 2
        smpteTiming          // timed in SMPTE frames rather than ticks per quarter note
    };

    struct Contents
    {
        Problem problem = Problem::none;
        int format = 0;
        int ticksPerQuarterNote = 0;
        std::vector<Track> tracks;    // every MTrk chunk, in file order
        std::size_t eventsLeftOut = 0;   // notes, texts and markers beyond mostKeptEvents
    };

    Contents read (const void* data, std::size_t size);
}

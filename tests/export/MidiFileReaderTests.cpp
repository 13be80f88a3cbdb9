#include "export/MidiFileReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The Standard MIDI File reader, fed bytes written by hand.

namespace
{
    using Bytes = std::vector<std::uint8_t>;
    using midiFileReader::Problem;

    Bytes header (int format, int tracks, int division = 96)
    {
        return { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, (std::uint8_t) format, (std::uint8_t) (tracks >> 8), (std::uint8_t) tracks,
                 (std::uint8_t) (division >> 8), (std::uint8_t) division };
    }

    Bytes chunk (const char* id, const Bytes& body, std::uint32_t length)
    {
        Bytes bytes (id, id + 4);
        for (const int shift : { 24, 16, 8, 0 })
            bytes.push_back ((std::uint8_t) (length >> shift));
        bytes.insert (bytes.end(), body.begin(), body.end());
        return bytes;
    }

    Bytes track (const Bytes& events) { return chunk ("MTrk", events, (std::uint32_t) events.size()); }

    Bytes file (const std::vector<Bytes>& tracks, int format = 1)
    {
        auto bytes = header (format, (int) tracks.size());
        for (const auto& t : tracks)
            bytes.insert (bytes.end(), t.begin(), t.end());
        return bytes;
    }

    midiFileReader::Contents read (const Bytes& bytes) { return midiFileReader::read (bytes.data(), bytes.size()); }

    struct SimpleNote
    {
        std::int64_t start, end;
        int channel, pitch, velocity;
        bool operator== (const SimpleNote& other) const
        {
            return start == other.start && end == other.end && channel == other.channel && pitch == other.pitch && velocity == other.velocity;
        }
    };

    std::ostream& operator<< (std::ostream& out, const SimpleNote& n)
    {
        return out << "{" << n.start << ".." << n.end << " ch" << n.channel << " " << n.pitch << " v" << n.velocity << "}";
    }

    std::vector<SimpleNote> notesOf (const midiFileReader::Track& t)
    {
        std::vector<SimpleNote> notes;
        for (const auto& n : t.notes)
            notes.push_back ({ n.startTick, n.endTick, n.channel, n.pitch, n.velocity });
        return notes;
    }

    const Bytes endOfTrack { 0x00, 0xff, 0x2f, 0x00 };

    Bytes operator+ (Bytes a, const Bytes& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }
}

// Running status (also across meta events and sysex), a note-on of velocity 0 as a note-off,
// note-offs of another channel, a note-on ending the note of its pitch that sounds, a
// note that never ends, two-byte delta times, and what is kept of the meta events.
TEST (MidiFileReader, EventsOfATrack)
{
    const auto bytes = file ({ track (Bytes {
        0x00, 0xff, 0x03, 0x04, 'L', 'e', 'a', 'd',
        0x00, 0xff, 0x01, 0x02, 'h', 'i',
        0x00, 0x91, 60, 100,              // channel 2
        0x00, 64, 90,                     // running status
        0x10, 0xff, 0x06, 0x02, 'A', 'm', // a marker between
        0x00, 67, 80,                     // running status goes on after it
        0x10, 0xf0, 0x03, 0x01, 0x02, 0xf7,   // a sysex with its length
        0x00, 60, 0,                      // velocity 0 ends 60
        0x00, 0x80, 64, 64,               // channel 1's note-off ends nothing
        0x81, 0x00, 0x91, 64, 70,         // delta 128: 64 again ends the first 64
        0x00, 0xff, 0x03, 0x01, 'X',      // a second track name is not the name
        0x10, 0xb1, 7, 100,               // a controller
        0x00, 0x81, 64, 0,
    } + endOfTrack) });

    const auto contents = read (bytes);
    ASSERT_EQ (contents.problem, Problem::none);
    EXPECT_EQ (contents.ticksPerQuarterNote, 96);
    ASSERT_EQ (contents.tracks.size(), 1u);
    const auto& t = contents.tracks[0];
    EXPECT_EQ (t.name, "Lead");
    ASSERT_EQ (t.texts.size(), 1u);
    EXPECT_EQ (t.texts[0].text, "hi");
    ASSERT_EQ (t.markers.size(), 1u);
    EXPECT_EQ (t.markers[0].tick, 16);
    EXPECT_EQ (t.markers[0].text, "Am");

    const std::vector<SimpleNote> expected {
        { 0, 32, 2, 60, 100 }, { 0, 160, 2, 64, 90 }, { 16, -1, 2, 67, 80 }, { 160, 176, 2, 64, 70 },
    };
    EXPECT_EQ (notesOf (t), expected);
}

// A note-off never ends a note started at its own tick, whichever the file writes first:
// a note ending where the next of its pitch starts keeps the next one sounding, and a
// note-off at the very tick of its note-on ends nothing.
TEST (MidiFileReader, NoteOffsOfATickComeBeforeItsNoteOns)
{
    const auto bytes = file ({ track (Bytes {
        0x00, 0x90, 60, 100,
        0x18, 0x90, 60, 90,   // the next 60 starts before the first one's note-off
        0x00, 0x80, 60, 0,
        0x18, 0x80, 60, 0,
        0x00, 0x90, 62, 80,   // on and off at one tick
        0x00, 0x80, 62, 0,
    } + endOfTrack) });

    const auto contents = read (bytes);
    ASSERT_EQ (contents.problem, Problem::none);
    const std::vector<SimpleNote> expected { { 0, 24, 1, 60, 100 }, { 24, 48, 1, 60, 90 }, { 48, -1, 1, 62, 80 } };
    EXPECT_EQ (notesOf (contents.tracks[0]), expected);
}

// Files the reader refuses, and damage within a track, which ends that track's reading
// only: a note number with its top bit set is left out, and an event cut off by its
// chunk's end keeps what came before.
TEST (MidiFileReader, DamagedFilesAndDamagedTracks)
{
    const Bytes notes { 0x00, 0x90, 60, 100, 0x10, 0x80, 60, 0 };
    const auto good = file ({ track (notes + endOfTrack) });
    ASSERT_EQ (read (good).problem, Problem::none);

    // Every shorter prefix of the file is damaged (its chunk runs past the end), and so
    // is the file with a byte more.
    for (std::size_t size = 0; size < good.size(); ++size)
        EXPECT_EQ (midiFileReader::read (good.data(), size).problem, Problem::damaged) << size;
    EXPECT_EQ (read (good + Bytes { 0 }).problem, Problem::damaged);

    struct Case { Bytes bytes; Problem problem; const char* what; };
    auto smpte = good;
    smpte[12] = 0xe7;
    smpte[13] = 40;
    const std::vector<Case> cases {
        { header (1, 1) + chunk ("MTrk", notes, 0xfffffff0u), Problem::damaged, "chunk longer than the file" },
        { header (1, 2) + track (notes), Problem::damaged, "a track chunk missing" },
        { header (0, 2) + track (notes) + track (notes), Problem::damaged, "format 0 of two tracks" },
        { header (3, 1) + track (notes), Problem::damaged, "format 3" },
        { header (1, 1, 0) + track (notes), Problem::damaged, "no ticks per quarter note" },
        { Bytes { 'R', 'I', 'F', 'X' } + good, Problem::damaged, "not MIDI" },
        { header (2, 1) + track (notes), Problem::unsupportedFormat, "format 2" },
        { smpte, Problem::smpteTiming, "SMPTE" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (read (c.bytes).problem, c.problem) << c.what;

    // Chunks of other kinds are skipped, a header longer than six bytes too.
    auto longHeader = header (1, 2);
    longHeader[7] = 8;
    longHeader.insert (longHeader.begin() + 14, { 0xaa, 0xbb });
    const auto skipped = read (longHeader + chunk ("XYZW", { 1, 2, 3 }, 3) + track (notes));
    ASSERT_EQ (skipped.problem, Problem::none);
    ASSERT_EQ (skipped.tracks.size(), 1u);
    EXPECT_EQ (skipped.tracks[0].notes.size(), 1u);

    // Within a track: a note number of 134 left out; a meta event longer than the chunk
    // ends the reading, as does a data byte with no status before it; the next track reads on.
    const auto damagedTracks = read (file ({
        track (Bytes { 0x00, 0x90, 0x86, 100, 0x00, 0x90, 60, 100, 0x00, 0xff, 0x06, 0x7f, 'A' }),
        track (Bytes { 0x00, 62, 100, 0x00, 0x90, 64, 100 }),
        track (Bytes { 0x00, 0x90, 65, 100, 0x00, 0x90, 67 }),   // the last note-on cut off
        track (notes),
    }));
    ASSERT_EQ (damagedTracks.problem, Problem::none);
    ASSERT_EQ (damagedTracks.tracks.size(), 4u);
    const std::vector<std::vector<SimpleNote>> expected {
        { { 0, -1, 1, 60, 100 } }, {}, { { 0, -1, 1, 65, 100 } }, { { 0, 16, 1, 60, 100 } },
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (notesOf (damagedTracks.tracks[i]), expected[i]) << i;
    EXPECT_TRUE (damagedTracks.tracks[0].markers.empty());

    // A delta time of five bytes is no variable-length quantity.
    const auto longDelta = read (file ({ track (Bytes { 0x00, 0x90, 60, 100, 0x81, 0x81, 0x81, 0x81, 0x01, 0x80, 60, 0 }) }));
    ASSERT_EQ (longDelta.problem, Problem::none);
    EXPECT_EQ (notesOf (longDelta.tracks[0]), (std::vector<SimpleNote> { { 0, -1, 1, 60, 100 } }));
}

// A flood of note-ons that never end: the first mostKeptEvents are kept, the rest are
// counted, and the kept notes still end where later note-ons of their pitch start.
TEST (MidiFileReader, ANoteOnFloodKeepsTheFirstMillionNotes)
{
    constexpr std::size_t noteOns = midiFileReader::mostKeptEvents + 1000;
    Bytes events { 0x00, 0x90, 0, 100 };
    events.reserve (noteOns * 3 + 8);
    for (std::size_t i = 1; i < noteOns; ++i)
        events.insert (events.end(), { 0x01, (std::uint8_t) (i % 128), 100 });   // running status
    const auto contents = read (file ({ track (events) }));

    ASSERT_EQ (contents.problem, Problem::none);
    const auto& notes = contents.tracks[0].notes;
    ASSERT_EQ (notes.size(), midiFileReader::mostKeptEvents);
    EXPECT_EQ (contents.eventsLeftOut, 1000u);
    EXPECT_EQ (notes.front().endTick, 128);
    EXPECT_EQ (notes.back().startTick, (std::int64_t) midiFileReader::mostKeptEvents - 1);
    EXPECT_EQ (notes.back().endTick, (std::int64_t) midiFileReader::mostKeptEvents - 1 + 128);
}

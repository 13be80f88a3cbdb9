/*
 * Feeds awkward notes to the writers and reads the resulting bytes with a small parser of its own,
 * which stops at the first broken rule. The parser returns notes in ticks, track by track, so the
 * tests can check both that the pairs are sound and which notes survived. The first two tests
 * compare exact notes without swing, then only the pairing with swing. The last one keeps its
 * notes fixed and varies swing and seed under the strongest feel used here.
 */
#include "export/MidiFileBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

// Whatever a part holds, the files pair every note-on with a note-off of its pitch on a
// later tick, and write no note-off without its note-on.

namespace
{
    // A strict reading of the file's bytes, independent of the framework's reader (which
    // sorts the events it reads): the notes of every track in the order written, or the
    // first thing wrong with them.
    struct StrictReading
    {
        // Holds one list for each track chunk, empty for a track without notes. After a failure it
        // contains only what was read up to then, so problem has to be checked first; an empty
        // problem means the whole file was read.
        std::vector<std::vector<NoteEvent>> tracks;   // start and length in ticks
        std::string problem;
    };

    StrictReading readStrictly (const juce::MemoryBlock& file)
    {
        StrictReading reading;
        const auto* bytes = static_cast<const juce::uint8*> (file.getData());
        const auto size = file.getSize();
        const auto fail = [&reading] (const std::string& what) { reading.problem = what; return reading; };
        // Most significant byte first, as MIDI stores its lengths: 00 00 01 2C is 300.
        const auto bigEndian = [bytes] (size_t at, int count)
        {
            std::uint32_t value = 0;
            for (int i = 0; i < count; ++i)
                value = (value << 8) | bytes[at + (size_t) i];
            return value;
        };

        if (size < 14 || std::memcmp (bytes, "MThd", 4) != 0)
            return fail ("no header");

        // The loop has no step of its own: reading a track's events moves the position to the
        // start of the next chunk. The first chunk follows the 14 bytes of the header.
        for (size_t at = 14; at < size;)
        {
            // The tag and the length take eight bytes, so that many must remain before either is
            // read.
            if (at + 8 > size || std::memcmp (bytes + at, "MTrk", 4) != 0)
                return fail ("no track chunk at " + std::to_string (at));

            const auto end = at + 8 + bigEndian (at + 4, 4);
            if (end > size)
                return fail ("a track runs past the file's end");

            auto& notes = reading.tracks.emplace_back();
            std::map<int, size_t> sounding;   // channel * 128 + pitch -> the note it started
            std::int64_t tick = 0;
            // Starts at 0 for each track, so a track whose first event has no status byte is
            // rejected below as no note.
            juce::uint8 status = 0;

            for (at += 8; at < end;)
            {
                std::uint32_t delta = 0;
                int lengthBytes = 0;
                // Each byte adds seven bits, and a set top bit means another byte follows: 83 60
                // is 3 * 128 + 96 = 480 ticks.
                do
                {
                    if (++lengthBytes > 4)
                        return fail ("a delta time longer than four bytes");
                    delta = (delta << 7) | (bytes[at] & 0x7F);
                } while ((bytes[at++] & 0x80) != 0);
                tick += delta;

                // Skips the marker byte, the type, the length and the text. The length is taken as
                // one byte, which holds for texts shorter than 128 bytes. The delta before it has
                // already been added, so later ticks stay right.
                if (bytes[at] == 0xFF)
                {
                    at += 3 + bytes[at + 2];
                    continue;
                }
                // A byte with its top bit clear is already data, and the event reuses the last
                // status. The position then stays where it is.
                if ((bytes[at] & 0x80) != 0)
                    status = bytes[at++];

                const auto type = status & 0xF0;
                if (type != 0x80 && type != 0x90)
                    return fail ("an event that is no note");

                const int pitch = bytes[at], velocity = bytes[at + 1];
                at += 2;
                // Channels are kept apart, so one pitch may sound on two of them: pitch 36 on
                // channel nibble 9 has the key 1188.
                const auto key = (status & 0x0F) * 128 + pitch;
                const auto where = " (pitch " + std::to_string (pitch) + ", tick " + std::to_string (tick) + ")";

                // A note-on with velocity 0 falls through and is treated as a note-off, as MIDI
                // defines it.
                if (type == 0x90 && velocity > 0)
                {
                    if (sounding.count (key) != 0)
                        return fail ("a note-on while its pitch sounds" + where);
                    // The index is stored, not a pointer, because the list can move in memory as
                    // it grows. The length stays 0 until the note-off arrives.
                    sounding[key] = notes.size();
                    notes.push_back ({ pitch, (std::int32_t) tick, 0, velocity });
                    continue;
                }

                const auto on = sounding.find (key);
                if (on == sounding.end())
                    return fail ("a note-off without its note-on" + where);
                auto& note = notes[on->second];
                if (note.start == tick)
                    return fail ("a note-on and its note-off on one tick" + where);
                note.length = (std::int32_t) (tick - note.start);
                // Frees the pitch, so it may start again, even on this same tick.
                sounding.erase (on);
            }

            // Checked at the end of each track, so a note cannot be closed by an event in a later
            // one.
            if (! sounding.empty())
                return fail ("a note-on without its note-off");
        }

        return reading;
    }

    juce::MemoryBlock partFile (const MusicalState& state, const juce::String& part)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (writeMidiFile (state, part, out));
        return out.getMemoryBlock();
    }

    juce::MemoryBlock combinedFile (const MusicalState& state)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (writeCombinedMidiFile (state, out));
        return out.getMemoryBlock();
    }

    constexpr auto tps = midiExport::ticksPerStep;
    // Used as a start and as a length, so that adding the two in 32 bits would overflow.
    constexpr auto most = std::numeric_limits<std::int32_t>::max();
}

TEST (MidiFileNotePairing, HostileNotesAreWrittenAsPairsOfOnePitchAtATime)
{
    struct Case
    {
        const char* what;
        std::vector<NoteEvent> notes;
        std::vector<NoteEvent> written;   // in ticks, as the file holds them
    };
    // Worked through with steps: the note from -4 lasting 6 ends at step 2, so two steps remain,
    // while the one lasting 4 ends at 0 and vanishes. In the case about reach, a note starting at
    // latestStep has no room left and is dropped. Pitches 128 and -1 are dropped, not clamped, and
    // 0 is kept.
    const Case cases[] = {
        { "a note of no length and one of less", { { 60, 4, 0, 100 }, { 62, 4, -3, 100 }, { 64, 4, 1, 90 } },
          { { 64, 4 * tps, tps, 90 } } },
        { "an exact duplicate", { { 60, 0, 4, 100 }, { 60, 0, 4, 100 } },
          { { 60, 0, 4 * tps, 100 } } },
        { "one pitch started twice at once: the longest, as loud as the first", { { 60, 0, 2, 100 }, { 60, 0, 6, 70 } },
          { { 60, 0, 6 * tps, 100 } } },
        { "an overlap: the earlier ends where the later starts", { { 60, 0, 8, 100 }, { 60, 4, 8, 90 } },
          { { 60, 0, 4 * tps, 100 }, { 60, 4 * tps, 8 * tps, 90 } } },
        { "touching notes given latest first, from tick 0", { { 60, 4, 4, 90 }, { 60, 0, 4, 100 } },
          { { 60, 0, 4 * tps, 100 }, { 60, 4 * tps, 4 * tps, 90 } } },
        { "a note starting before the idea is cut at its start", { { 60, -4, 6, 100 }, { 62, -4, 4, 100 } },
          { { 60, 0, 2 * tps, 100 } } },
        { "a note past the idea's end is kept; one past any file's reach is cut there",
          { { 60, 200, 8, 100 }, { 62, 0, most, 100 }, { 64, most, most, 100 }, { 66, midiExport::latestStep, 1, 100 } },
          { { 62, 0, midiExport::latestStep * tps, 100 }, { 60, 200 * tps, 8 * tps, 100 } } },
        { "pitches outside MIDI", { { 128, 0, 4, 100 }, { -1, 0, 4, 100 }, { 0, 0, 4, 100 } },
          { { 0, 0, 4 * tps, 100 } } },
    };

    for (const auto& c : cases)
    {
        MusicalState state;
        // The same notes go to a melodic part and to the drums, because both must settle them
        // alike.
        state.melody = c.notes;
        state.drums = c.notes;

        auto expected = c.written;
        std::stable_sort (expected.begin(), expected.end(), [] (const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });

        for (const auto& part : { "Melody", "Drums" })
        {
            const auto reading = readStrictly (partFile (state, part));
            ASSERT_EQ (reading.problem, "") << c.what << ", " << part;
            ASSERT_EQ (reading.tracks.size(), 1u);
            auto notes = reading.tracks.front();
            std::stable_sort (notes.begin(), notes.end(), [] (const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });
            EXPECT_EQ (notes, expected) << c.what << ", " << part;
        }

        // Swing moves the ticks, so the expected list no longer applies and only the pairing is
        // checked.
        state.swing = 75;
        const auto reading = readStrictly (combinedFile (state));
        EXPECT_EQ (reading.problem, "") << c.what << ", combined file with swing";
    }
}

// The chords' voices: a pitch given twice, pitches clamped to one, chords overlapping
// where a pitch of one sounds on into the next, a chord of no length.
TEST (MidiFileNotePairing, ChordsSoundEachPitchOnceAtATime)
{
    // The doubled 57 sounds once. In the second chord 10 and 20 are raised to 24 and merge with it
    // into one note. That note starts at step 8 and is cut at step 12, where the third chord
    // starts its own 24. The last chord has no length and leaves nothing.
    MusicalState state;
    state.chords = { { 57, { 57, 57, 60 }, 0, 8 }, { 24, { 10, 20, 24 }, 8, 8 }, { 57, { 24, 57, 60 }, 12, 8 }, { 57, { 57 }, 20, 0 } };

    const auto reading = readStrictly (partFile (state, "Chords"));
    ASSERT_EQ (reading.problem, "");
    EXPECT_EQ (reading.tracks.front(), (std::vector<NoteEvent> { { 57, 0, 8 * tps, 60 }, { 60, 0, 8 * tps, 60 },
                                                                  { 24, 8 * tps, 4 * tps, 60 }, { 24, 12 * tps, 8 * tps, 60 },
                                                                  { 57, 12 * tps, 8 * tps, 60 }, { 60, 12 * tps, 8 * tps, 60 } }));

    state.swing = 40;
    EXPECT_EQ (readStrictly (combinedFile (state)).problem, "");
}

// The feel moves notes off the grid, a swung one too, and strums short chords: notes of one
// pitch a step or two apart, chords a step long on the off-beats, and the hostile notes above.
TEST (MidiFileNotePairing, NotesMovedByTheFeelStayPairs)
{
    MusicalState state;
    state.bars = 1;
    // Notes of one pitch follow each other without a gap, each ending where the next starts, so
    // even a small shift by the feel could make them overlap or swap places.
    for (int step = 0; step < 16; ++step)
    {
        state.melody.push_back ({ 60, step, 1, 100 });
        state.drums.push_back ({ 42, step, 1, 100 });
        if (step % 2 == 0)
            state.drums.push_back ({ 46, step, 1, 100 });
        state.chords.push_back ({ 60, { 60, 64, 67, 71 }, step, 1 });
    }
    // An overlap, a note of no length sharing its start with another, and a loud note ending
    // exactly at the end of the bar.
    state.arp = { { 60, 0, 8, 100 }, { 60, 4, 8, 90 }, { 60, 0, 0, 100 }, { 60, 15, 1, 127 } };
    state.feel = { 100, StrumDirection::Alternating, 100, 100, { true, true, true, true, true } };

    for (const auto swing : { 0, 33, 50, 60, 75 })
    {
        // The notes stay the same and only swing and seed change: 5 swings with 40 seeds each make
        // 200 files. The message names the combination, so a failing one can be run alone.
        for (std::int64_t seed = 1; seed <= 40; ++seed)
        {
            state.swing = swing;
            state.seed = seed;
            const auto reading = readStrictly (combinedFile (state));
            ASSERT_EQ (reading.problem, "") << "swing " << swing << ", seed " << seed;
        }
    }
}

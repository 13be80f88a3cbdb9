/*
 * Parses a Standard MIDI File from memory into tracks of notes, texts and markers, or into a
 * Problem. read checks the header and finds the bounds of each track chunk before readTrack
 * decodes any of them; each chunk gets its own ByteReader, so an event cannot run into the next
 * chunk. Notes, texts and markers go through one NotePairing, which joins note-ons to note-offs
 * per track and keeps one count of kept events for the whole file. Damage in the header or chunk
 * layout refuses the file, while damage inside a track at most ends that track.
 */
#include "export/MidiFileReader.h"

#include "export/MidiFileBuilder.h"

#include <algorithm>
#include <array>

namespace
{
    using midiFileReader::Contents;
    using midiFileReader::Note;
    using midiFileReader::Problem;
    using midiFileReader::Text;
    using midiFileReader::Track;

    constexpr int trackNameType = midiExport::trackNameMetaType, textType = midiExport::textMetaType,
                  markerType = midiExport::markerMetaType, endOfTrackType = 0x2f;

    // The bytes from `position` to `end`; every read checks that it stays within them.
    struct ByteReader
    {
        const std::uint8_t* bytes;
        std::size_t position, end;

        // position must not pass end, or this unsigned difference would wrap to a huge count; the
        // reads test before they move.
        std::size_t left() const noexcept { return end - position; }

        bool read32 (std::uint32_t& value) noexcept
        {
            if (left() < 4)
                return false;
            value = (std::uint32_t) bytes[position] << 24 | (std::uint32_t) bytes[position + 1] << 16
                  | (std::uint32_t) bytes[position + 2] << 8 | bytes[position + 3];
            position += 4;
            return true;
        }

        bool read16 (std::uint32_t& value) noexcept
        {
            if (left() < 2)
                return false;
            value = (std::uint32_t) bytes[position] << 8 | bytes[position + 1];
            position += 2;
            return true;
        }

        // A variable-length quantity of at most four bytes (up to 0x0fffffff).
        bool readVariableLength (std::uint32_t& value) noexcept
        {
            // Each byte gives seven bits, highest first, and its top bit says that another
            // follows: 0x81 0x48 is 1 * 128 + 72 = 200. A fourth byte that still announces
            // another, or the end of the data, fails.
            value = 0;
            for (int i = 0; i < 4 && position < end; ++i)
            {
                const auto byte = bytes[position++];
                value = (value << 7) | (byte & 0x7fu);
                if ((byte & 0x80) == 0)
                    return true;
            }
            return false;
        }

        bool skip (std::size_t count) noexcept
        {
            if (left() < count)
                return false;
            position += count;
            return true;
        }
    };

    // Four letters and the terminator make the 5. The first letter lands in the top byte, as in
    // read32, so "MThd" is 0x4d546864.
    constexpr std::uint32_t chunkId (const char (&name)[5]) noexcept
    {
        return (std::uint32_t) (std::uint8_t) name[0] << 24 | (std::uint32_t) (std::uint8_t) name[1] << 16
             | (std::uint32_t) (std::uint8_t) name[2] << 8 | (std::uint8_t) name[3];
    }

    // How many data bytes follow a status byte other than sysex and meta.
    int dataBytesAfter (std::uint8_t status) noexcept
    {
        // A wrong count here would shift the events that follow. Program change (0xc0) and channel
        // pressure (0xd0) carry one byte, the other channel messages two.
        switch (status & 0xf0)
        {
            case 0xc0: case 0xd0: return 1;
            case 0xf0:
                return status == 0xf2 ? 2 : (status == 0xf1 || status == 0xf3) ? 1 : 0;
            default: return 2;
        }
    }

    // Pairs the note-ons and note-offs of the track being read, and keeps what the file
    // allows (mostKeptEvents across all its tracks).
    class NotePairing
    {
    public:
        explicit NotePairing (Contents& contentsToFill) : contents (contentsToFill)
        {
            soundingTrack.fill (0);
        }

        void startTrack (Track& track) noexcept
        {
            current = &track;
            // A new stamp stops the entries of earlier tracks from matching without clearing all
            // 2048 of them. The first stamp is 1, as 0 means none.
            ++trackStamp;
        }

        void noteOn (std::int64_t tick, int channel, int pitch, int velocity)
        {
            // Ends the old note even when the limit then drops the new one, so the old note does
            // not sound on until the dropped note's note-off.
            endSounding (tick, channel, pitch, true);

            if (! keepOne())
                return;

            const auto key = keyOf (channel, pitch);
            soundingTrack[key] = trackStamp;
            // An index, not a pointer, because push_back may move the notes.
            soundingNote[key] = (std::uint32_t) current->notes.size();
            // endTick is -1 until something ends the note, and stays so when nothing does.
            // Channels come in as 0..15 and are kept as 1..16.
            current->notes.push_back ({ tick, -1, (std::uint8_t) (channel + 1), (std::uint8_t) pitch,
                                        (std::uint8_t) std::min (velocity, 127) });
        }

        void noteOff (std::int64_t tick, int channel, int pitch) noexcept { endSounding (tick, channel, pitch, false); }

        void text (std::int64_t tick, std::vector<Text>& list, const std::uint8_t* bytes, std::size_t length)
        {
            if (keepOne())
                list.push_back ({ tick, std::string (reinterpret_cast<const char*> (bytes), length) });
        }

    private:
        // Channel 9, pitch 36 gives 9 * 128 + 36 = 1188; channel 15, pitch 127 gives 2047, the
        // last entry. A pitch above 127 would land on the next channel or past the arrays, so
        // callers must keep it out.
        static std::size_t keyOf (int channel, int pitch) noexcept { return (std::size_t) (channel * 128 + pitch); }

        bool keepOne() noexcept
        {
            // kept runs across the tracks, so a long early track can leave no room for later ones;
            // what is refused is still counted.
            if (kept >= midiFileReader::mostKeptEvents)
            {
                ++contents.eventsLeftOut;
                return false;
            }
            ++kept;
            return true;
        }

        // A note-off never ends a note that started at its own tick: the file's note-offs
        // of a tick count before its note-ons. A note-on ends whatever sounds there.
        void endSounding (std::int64_t tick, int channel, int pitch, bool byNoteOn) noexcept
        {
            const auto key = keyOf (channel, pitch);
            if (soundingTrack[key] != trackStamp)
                return;

            auto& note = current->notes[soundingNote[key]];
            // Note-on at tick 0, note-offs at 0 and 120: the first note-off is ignored and the
            // note ends at 120. A second note-on at tick 0 would end it with length 0 instead.
            if (! byNoteOn && note.startTick == tick)
                return;

            note.endTick = tick;
            soundingTrack[key] = 0;
        }

        Contents& contents;
        Track* current = nullptr;
        std::size_t kept = 0;
        std::uint32_t trackStamp = 0;   // which track a sounding note belongs to, 0 for none
        std::array<std::uint32_t, 16 * 128> soundingTrack {};
        std::array<std::uint32_t, 16 * 128> soundingNote {};
    };

    // Reads one MTrk chunk's events. An event cut off by the chunk's end, or a data byte
    // with no status before it, ends the reading of the track.
    void readTrack (ByteReader chunk, Track& track, NotePairing& pairing)
    {
        pairing.startTrack (track);
        std::int64_t tick = 0;
        std::uint8_t runningStatus = 0;
        bool named = false;

        while (chunk.left() > 0)
        {
            std::uint32_t delta = 0;
            if (! chunk.readVariableLength (delta) || chunk.left() == 0)
                return;
            tick += delta;

            auto status = chunk.bytes[chunk.position];
            // A byte below 0x80 is already the first data byte of a running-status event, so
            // position stays on it.
            if (status >= 0x80)
                ++chunk.position;
            else if (runningStatus != 0)
                status = runningStatus;
            else
                return;

            if (status == 0xff)
            {
                std::uint32_t length = 0;
                if (chunk.left() < 1)
                    return;
                const auto type = chunk.bytes[chunk.position++];
                if (! chunk.readVariableLength (length) || chunk.left() < length)
                    return;

                const auto* text = chunk.bytes + chunk.position;
                chunk.position += length;

                if (type == endOfTrackType)
                    return;
                // Only the first name counts, even an empty one, and it is not charged to
                // mostKeptEvents.
                if (type == trackNameType && ! named)
                {
                    track.name.assign (reinterpret_cast<const char*> (text), length);
                    named = true;
                }
                else if (type == textType)
                {
                    pairing.text (tick, track.texts, text, length);
                }
                else if (type == markerType)
                {
                    pairing.text (tick, track.markers, text, length);
                }
                continue;
            }

            if (status == 0xf0 || status == 0xf7)
            {
                std::uint32_t length = 0;
                if (! chunk.readVariableLength (length) || ! chunk.skip (length))
                    return;
                continue;
            }

            const auto dataBytes = dataBytesAfter (status);
            if (chunk.left() < (std::size_t) dataBytes)
                return;
            const auto* data = chunk.bytes + chunk.position;
            chunk.position += (std::size_t) dataBytes;

            if (status >= 0xf0)
                continue;   // system messages do not belong in a file, nor change the running status
            // Only channel messages get here, so a meta or sysex event between two notes leaves
            // the running status as it was.
            runningStatus = status;

            const auto kind = status & 0xf0;
            if ((kind != 0x80 && kind != 0x90) || data[0] >= 0x80)
                continue;   // not a note, or a note number above 127: a damaged event

            const auto channel = status & 0x0f;
            // A note-on with velocity 0 is a note-off by the MIDI standard.
            if (kind == 0x90 && data[1] != 0)
                pairing.noteOn (tick, channel, data[0], data[1]);
            else
                pairing.noteOff (tick, channel, data[0]);
        }
    }

    // Finds the header chunk, also inside a RIFF (RMID) wrapper.
    bool findHeader (ByteReader& reader)
    {
        std::uint32_t id = 0;
        if (! reader.read32 (id))
            return false;
        if (id == chunkId ("MThd"))
            return true;
        if (id != chunkId ("RIFF"))
            return false;

        // In an RMID file the words after "RIFF" are a size, "RMID", "data", a size and then
        // "MThd", the fifth of the eight tried.
        for (int i = 0; i < 8; ++i)
        {
            if (! reader.read32 (id))
                return false;
            if (id == chunkId ("MThd"))
                return true;
        }
        return false;
    }

    Contents withProblem (Problem problem)
    {
        Contents contents;
        contents.problem = problem;
        return contents;
    }
}

namespace midiFileReader
{
    Contents read (const void* data, std::size_t size)
    {
        // A null pointer reads as empty data, which findHeader refuses.
        ByteReader reader { static_cast<const std::uint8_t*> (data), 0, data != nullptr ? size : 0 };

        std::uint32_t headerLength = 0, format = 0, trackCount = 0, division = 0;
        if (! findHeader (reader) || ! reader.read32 (headerLength) || headerLength < 6 || headerLength > reader.left())
            return withProblem (Problem::damaged);

        const auto afterHeader = reader.position + headerLength;
        // These three reads cannot fail, as the header was just checked to have at least six
        // bytes. Whatever a longer header adds is skipped.
        reader.read16 (format);
        reader.read16 (trackCount);
        reader.read16 (division);
        reader.position = afterHeader;

        if (format > 2 || (format == 0 && trackCount != 1) || division == 0)
            return withProblem (Problem::damaged);
        if (format == 2)
            return withProblem (Problem::unsupportedFormat);
        // The top bit marks SMPTE timing, where ticks divide a frame of time and not a quarter
        // note.
        if ((division & 0x8000) != 0)
            return withProblem (Problem::smpteTiming);

        Contents contents;
        contents.format = (int) format;
        contents.ticksPerQuarterNote = (int) division;
        NotePairing pairing (contents);

        // Every chunk first, so that a file cut short is refused before its notes are read.
        std::vector<ByteReader> trackChunks;
        for (std::uint32_t i = 0; i < trackCount; ++i)
        {
            std::uint32_t id = 0, length = 0;
            if (! reader.read32 (id) || ! reader.read32 (length) || length > reader.left())
                return withProblem (Problem::damaged);

            if (id == chunkId ("MTrk"))
                trackChunks.push_back ({ reader.bytes, reader.position, reader.position + length });
            reader.position += length;
        }

        if (reader.left() != 0)
            return withProblem (Problem::damaged);

        // Sized once up front, so the Track pointer held by pairing stays valid while the tracks
        // are read.
        contents.tracks.resize (trackChunks.size());
        for (std::size_t i = 0; i < trackChunks.size(); ++i)
            readTrack (trackChunks[i], contents.tracks[i], pairing);

        return contents;
    }
}

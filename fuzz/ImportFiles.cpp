/*
 * Turns the fuzzer's bytes into the contents of one MIDI file, well formed or broken. make picks a
 * source: the current idea as the exporter writes it, a reshaped copy written the same way, a file
 * assembled event by event, or plain bytes; one draw in three then sends the result through
 * damage. The helpers share one CommandReader, so the order of their reads decides what a given
 * input produces. Once the bytes run out, a ranged draw gives the low end of its range, which
 * keeps the loops finite.
 */
#include "ImportFiles.h"

#include "export/MidiFileBuilder.h"
#include "model/Parts.h"

#include <cstring>

namespace importFiles
{
    namespace
    {
        // Indexed by draws of 0 to 6 in exported and assembled; when the number of entries
        // changes, those ranges must change with it.
        const char* const trackNames[] = { "Chords", "Melody", "Bass", "Arp", "chords", "Lead", "" };

        // Copies the bytes out, so the result outlives the stream.
        std::vector<std::uint8_t> bytesOf (const juce::MemoryOutputStream& stream)
        {
            const auto* data = static_cast<const std::uint8_t*> (stream.getData());
            return { data, data + stream.getDataSize() };
        }

        // Changes the notes of a list: a share of them moved, stretched, re-pitched or
        // repeated, so the file differs from what the generator makes. Times stay where
        // the file's ticks (120 a step) fit the writer's 32-bit arithmetic.
        void reshapeNotes (CommandReader& in, std::vector<NoteEvent>& notes)
        {
            for (int i = in.intIn (0, 4); i > 0; --i)
            {
                // The list must hold a note before one can be picked below, where the highest
                // index is its size less one.
                if (notes.empty() || in.intIn (0, 5) == 0)
                {
                    // Braces evaluate left to right, so the four values are read from the input in
                    // a fixed order.
                    notes.push_back ({ in.intIn (0, 127), in.intIn (0, 40 * 16), in.intIn (0, 64), in.intIn (-2, 130) });
                    continue;
                }

                auto& note = notes[(size_t) in.intIn (0, (int) notes.size() - 1)];
                switch (in.intIn (0, 5))
                {
                    case 0:  note.start = in.intIn (0, 40 * 16); break;          // also past 32 bars
                    // The longest, 65536 steps of 120 ticks, is 7,864,320 ticks; even from step
                    // 640 (tick 76,800) the end stays far below 2^31.
                    case 1:  note.length = in.flag() ? in.intIn (1, 1 << 16) : in.intIn (0, 64); break;
                    case 2:  note.pitch = in.intIn (-3, 130); break;
                    case 3:  note.velocity = in.intIn (-3, 130); break;
                    case 4:  // the same note many times at one step: a dense stack
                    {
                        // A copy, not the reference: push_back may reallocate the list and leave
                        // note dangling.
                        const auto copy = note;
                        for (int k = in.intIn (1, 64); k > 0; --k)
                            notes.push_back (copy);
                        break;
                    }
                    // Draws an index of its own, so the note erased need not be the one picked
                    // above.
                    default: notes.erase (notes.begin() + in.intIn (0, (int) notes.size() - 1)); break;
                }
            }
        }

        // A copy of the idea with another length, other chords and reshaped notes.
        MusicalState reshaped (CommandReader& in, MusicalState state)
        {
            // state is a copy, so the caller's idea stays as it was. The length may exceed
            // mostBars by one or two.
            if (in.flag())
                state.bars = in.intIn (MusicalState::fewestBars, MusicalState::mostBars + 2);

            if (in.flag())
            {
                // Chords laid anew over some length: any lengths, dense or empty voicings.
                state.chords.clear();
                int start = 0;
                const int span = in.intIn (1, 40) * MusicalState::stepsPerBar;
                // Each chord starts where the one before it ends and lasts at least one step, so
                // start advances every round. The last chord may reach past span.
                while (start < span && state.chords.size() < 64)
                {
                    ChordEvent chord;
                    chord.start = start;
                    chord.length = in.flag() ? in.intIn (1, 64) : in.intIn (1, 4096);
                    chord.root = in.intIn (24, 108);
                    // One draw in four allows 0 to 128 voices, the others 1 to 6. At 128 the
                    // highest v, used as a pitch below, is 127.
                    const int voices = in.intIn (0, 3) == 0 ? in.intIn (0, 128) : in.intIn (1, 6);
                    for (int v = 0; v < voices; ++v)
                        chord.pitches.push_back (in.flag() ? v : in.intIn (0, 127));
                    state.chords.push_back (std::move (chord));
                    // Read from the stored chord, since chord itself has been moved from.
                    start += state.chords.back().length;
                    // With no bytes left, further chords would be one step long and without
                    // voices, and would fill the list towards 64.
                    if (! in.hasMore())
                        break;
                }
            }

            reshapeNotes (in, state.melody);
            reshapeNotes (in, state.bass);
            reshapeNotes (in, state.arp);
            if (in.flag())
                state.swing = in.intIn (0, 75);
            return state;
        }

        std::vector<std::uint8_t> exported (CommandReader& in, const MusicalState& state)
        {
            juce::MemoryOutputStream stream;

            if (in.intIn (0, 3) == 0)
                writeCombinedMidiFile (state, stream);
            else
                writeMidiFile (state, trackNames[in.intIn (0, 6)], stream);

            return bytesOf (stream);
        }

        // A file put together event by event, in any of the ways a sequencer could write it.
        std::vector<std::uint8_t> assembled (CommandReader& in)
        {
            juce::MidiFile file;
            // From one tick a quarter note, where a sixteenth has no tick of its own, to 32767,
            // the most the header's 15 bits hold.
            const int tickRates[] = { 480, 96, 1, 24, 960, 32767 };
            const int ticksPerQuarterNote = tickRates[in.intIn (0, 5)];
            file.setTicksPerQuarterNote (ticksPerQuarterNote);

            for (int t = in.intIn (1, 3); t > 0; --t)
            {
                juce::MidiMessageSequence track;
                // Meta event type 3 is the track name.
                if (in.flag())
                    track.addEvent (juce::MidiMessage::textMetaEvent (3, trackNames[in.intIn (0, 6)]), 0.0);
                // Microseconds per quarter note: 500000 is 120 beats a minute, the upper end 30.
                if (in.flag())
                    track.addEvent (juce::MidiMessage::tempoMetaEvent (in.intIn (1, 2000000)), 0.0);

                double tick = 0.0;
                for (int e = in.intIn (0, 48); e > 0 && in.hasMore(); --e)
                {
                    const int channel = in.intIn (1, 16);
                    // Times up to 2^22 ticks a step, so that 48 of them fit the writer's int.
                    const auto lengthInTicks = (double) (in.flag() ? in.intIn (0, 4 * ticksPerQuarterNote)
                                                                   : in.intIn (0, 1 << 22));

                    switch (in.intIn (0, 4))
                    {
                        case 0:   // a dense chord: many pitches at one tick
                        {
                            const int lowest = in.intIn (0, 127);
                            for (int p = in.intIn (1, 128); p > 0; --p)
                            {
                                // Wraps at 128, so the pitches stay valid and distinct: ten notes
                                // from lowest 120 give 2, 1, 0, then 127 down to 121.
                                const int pitch = (lowest + p) & 127;
                                track.addEvent (juce::MidiMessage::noteOn (channel, pitch, (juce::uint8) in.intIn (1, 127)), tick);
                                // With a length of 0 both events share a tick; the note-off is
                                // added second and so stays behind its note-on.
                                track.addEvent (juce::MidiMessage::noteOff (channel, pitch), tick + lengthInTicks);
                            }
                            break;
                        }
                        case 1:   // a note-on never ended
                            track.addEvent (juce::MidiMessage::noteOn (channel, in.intIn (0, 127), (juce::uint8) in.intIn (1, 127)), tick);
                            break;
                        case 2:   // a note-off of nothing
                            // By chance it can still end a note left open earlier on the same
                            // channel and pitch.
                            track.addEvent (juce::MidiMessage::noteOff (channel, in.intIn (0, 127)), tick);
                            break;
                        default:
                        {
                            const int pitch = in.intIn (0, 127);
                            track.addEvent (juce::MidiMessage::noteOn (channel, pitch, (juce::uint8) in.intIn (1, 127)), tick);
                            track.addEvent (juce::MidiMessage::noteOff (channel, pitch), tick + lengthInTicks);
                            break;
                        }
                    }

                    // An advance of 0 stacks the next event on this tick. The last note-off falls
                    // at 48 * 4,194,304 = 201,326,592 at the latest.
                    tick += in.flag() ? (double) in.intIn (0, 4 * ticksPerQuarterNote) : (double) in.intIn (0, 1 << 22);
                }

                // Pairs note-ons with note-offs. Where a pitch starts again on its channel before
                // it has ended, JUCE inserts a note-off at the second start.
                track.updateMatchedPairs();
                file.addTrack (track);
            }

            juce::MemoryOutputStream stream;
            // Type 0 is defined for a single track, yet up to three may be written under it.
            file.writeTo (stream, in.flag() ? 1 : 0);
            return bytesOf (stream);
        }

        // Writes a big-endian 32-bit value, as the chunk lengths of a MIDI file are stored.
        void putLength (std::vector<std::uint8_t>& bytes, size_t at, std::uint32_t value)
        {
            // The highest byte goes first: 0x00400001 is stored as 00 40 00 01. Positions past the
            // end are skipped, so the file never grows here.
            for (int i = 0; i < 4 && at + (size_t) i < bytes.size(); ++i)
                bytes[at + (size_t) i] = (std::uint8_t) (value >> (24 - 8 * i));
        }

        void damage (CommandReader& in, std::vector<std::uint8_t>& bytes)
        {
            // Cutting short can leave nothing, and other cases need a byte to index, so emptiness
            // is tested before each round.
            for (int i = in.intIn (1, 4); i > 0 && ! bytes.empty(); --i)
            {
                switch (in.intIn (0, 4))
                {
                    case 0:
                        // The mask is never 0, so the byte is sure to change.
                        bytes[(size_t) in.intIn (0, (int) bytes.size() - 1)] ^= (std::uint8_t) in.intIn (1, 255);
                        break;
                    case 1:
                        bytes.resize ((size_t) in.intIn (0, (int) bytes.size()));
                        break;
                    case 2:
                    {
                        // A chunk length (the header's, or a track's) made huge or wrong.
                        const std::uint32_t lengths[] = { 0xffffffffu, 0x7fffffffu, 0x00400001u, 0u, 5u };
                        // Offset 4 is the header's length, after its four-letter tag; it stays the
                        // target when no track is found.
                        size_t at = 4;
                        // The bound k + 8 leaves room for a tag and its length. After the usual
                        // six-byte header the first track is found at 14, and at becomes 18.
                        if (in.flag())
                            for (size_t k = 8; k + 8 <= bytes.size(); ++k)
                                if (std::memcmp (&bytes[k], "MTrk", 4) == 0)
                                {
                                    at = k + 4;
                                    break;
                                }
                        putLength (bytes, at, lengths[in.intIn (0, 4)]);
                        break;
                    }
                    case 3:
                    {
                        // The header's track count or tick rate changed.
                        const size_t at = in.flag() ? 10 : 12;
                        // Offsets 10 and 11 hold the track count, 12 and 13 the tick rate; a file
                        // cut shorter is left alone.
                        if (bytes.size() >= at + 2)
                        {
                            bytes[at] = (std::uint8_t) in.anyInt<std::uint8_t>();
                            bytes[at + 1] = (std::uint8_t) in.anyInt<std::uint8_t>();
                        }
                        break;
                    }
                    default:
                    {
                        // A stretch repeated, as a broken copy would leave it.
                        const auto from = (size_t) in.intIn (0, (int) bytes.size() - 1);
                        const auto count = (size_t) in.intIn (1, (int) juce::jmin<size_t> (bytes.size() - from, 4096));
                        // Copied out first, because insert may not take a range from the vector it
                        // changes. A B C D with from 1 and count 2 becomes A B C B C D.
                        const std::vector<std::uint8_t> stretch (bytes.begin() + (std::ptrdiff_t) from,
                                                                 bytes.begin() + (std::ptrdiff_t) (from + count));
                        bytes.insert (bytes.begin() + (std::ptrdiff_t) from, stretch.begin(), stretch.end());
                        break;
                    }
                }
            }
        }
    }

    std::vector<std::uint8_t> make (CommandReader& in, const MusicalState& current)
    {
        std::vector<std::uint8_t> bytes;

        switch (in.intIn (0, 4))
        {
            case 0:
            case 1:  bytes = exported (in, current); break;
            // The argument is evaluated first, so reshaped finishes its reads before exported
            // begins.
            case 2:  bytes = exported (in, reshaped (in, current)); break;
            case 3:  bytes = assembled (in); break;
            default: bytes = in.blob (4096); break;
        }

        // An exhausted input draws 0 here too, and then has the lowest bit of its first byte
        // flipped.
        if (in.intIn (0, 2) == 0)
            damage (in, bytes);

        return bytes;
    }
}

/*
 * Drives a chord player with timed key and pedal events, cut into audio blocks, and checks the
 * MIDI it sends. Each test queues input at absolute sample times, then runs the clock forward;
 * every block's input goes through the player and the router into a MIDI buffer, whose notes are
 * logged with their absolute sample. The clock, the player's held notes and the log carry over
 * from one run to the next within a test, so later input must lie at or after the sample already
 * reached.
 */
#include "preview/KeyChordPlayer.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    // A map of two chords on 48 and 50 that share G (67), a bass and a melody key as themselves.
    KeyChordMap twoChords (std::int32_t strumTicks = 0, StrumDirection direction = StrumDirection::Up)
    {
        KeyChordMap map;
        map.strumTicks = strumTicks;
        map.strumDirection = direction;

        // The index counts semitones up from key 48: entry 0 answers key 48 and entry 2 key 50.
        // Entry 1 is left without a voicing, which is what makes key 49 a chord key with no chord.
        auto& c = map.chords[0];
        c.voicings[0] = { { 60, 64, 67 }, 3 };
        c.voicingCount = 1;
        auto& g = map.chords[2];
        g.voicings[0] = { { 62, 67, 71 }, 3 };
        g.voicingCount = 1;
        return map;
    }

    // One logged note-on or note-off. Comparing whole lists of these also checks the order of
    // events that share a sample; velocity is not logged, so no test here notices a change in it.
    struct Sent
    {
        std::int64_t sample;
        int channel, pitch;
        bool on;
        bool operator== (const Sent& o) const { return sample == o.sample && channel == o.channel && pitch == o.pitch && on == o.on; }
    };

    // Plays timed input through the player block by block, and records the MIDI it sends.
    struct Performance
    {
        KeyChordPlayer player;
        PreviewNoteRouter router;
        KeyChordMap map = twoChords();
        double samplesPerStep = 1000.0;
        std::int64_t now = 0;
        std::vector<Sent> sent;
        // Events at the same sample keep the order they were added in, so a test decides which of
        // two simultaneous keys comes first.
        std::multimap<std::int64_t, juce::MidiMessage> input;

        void at (std::int64_t sample, const juce::MidiMessage& message) { input.emplace (sample, message); }

        // Advances by a length, not to a time: after 30 samples, a call with 20 ends at 50. Input
        // queued before the current sample is never delivered.
        void play (std::int64_t samples, int blockSize)
        {
            const float volumes[numParts] { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
            for (const auto end = now + samples; now < end;)
            {
                // The last block is cut short to stop exactly at the end: 30 samples in blocks of
                // 7 run as 7, 7, 7, 7 and 2.
                const auto block = (int) std::min<std::int64_t> (blockSize, end - now);
                juce::MidiBuffer in, out;
                for (auto it = input.lower_bound (now); it != input.end() && it->first < now + block; ++it)
                    in.addEvent (it->second, (int) (it->first - now));

                // The output buffer lives for one block only, so the router is pointed at the new
                // one before the player runs.
                router.routeToMidi (out, volumes);
                player.process (in, block, samplesPerStep, map, router);
                for (const auto metadata : out)
                {
                    const auto m = metadata.getMessage();
                    if (m.isNoteOnOrOff())
                        sent.push_back ({ now + metadata.samplePosition, m.getChannel(), m.getNoteNumber(), m.isNoteOn() });
                }
                now += block;
            }
        }

        // Note-ons minus note-offs for each channel and pitch, over the log since it was last
        // cleared. A pitch is listed once per channel however many note-ons are open, by channel
        // and then ascending.
        std::vector<int> sounding() const
        {
            std::map<std::pair<int, int>, int> count;
            for (const auto& s : sent)
                count[{ s.channel, s.pitch }] += s.on ? 1 : -1;
            std::vector<int> pitches;
            for (const auto& [key, n] : count)
                if (n > 0)
                    pitches.push_back (key.second);
            return pitches;
        }
    };

    juce::MidiMessage on (int note, int velocity = 100) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
    juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }
    juce::MidiMessage pedal (bool down) { return juce::MidiMessage::controllerEvent (1, 64, down ? 127 : 0); }
}

TEST (KeyChordPlayer, TheFirstNoteStartsOnTheKeysSampleAndAStrumFollowsAtItsSpacingAtEveryBlockSize)
{
    // The small sizes put the three notes in separate blocks, so the strum has to carry over.
    // Blocks of 2048 hold the first two, at 1234 and 1734, and leave the third, at 2234, to the
    // next block.
    for (const int blockSize : { 1, 2, 3, 16, 64, 100, 511, 512, 1024, 2048 })
        for (const auto direction : { StrumDirection::Up, StrumDirection::Down })
        {
            Performance performance;
            performance.map = twoChords (120, direction);   // a sixteenth: 1000 samples from first to last
            performance.at (1234, on (48));
            performance.play (4000, blockSize);

            const std::vector<int> order = direction == StrumDirection::Up ? std::vector<int> { 60, 64, 67 } : std::vector<int> { 67, 64, 60 };
            const std::vector<Sent> expected { { 1234, 1, order[0], true }, { 1734, 1, order[1], true }, { 2234, 1, order[2], true } };
            EXPECT_EQ (performance.sent, expected) << "blocks of " << blockSize;
        }
}

TEST (KeyChordPlayer, AlternatingStrumsTurnAboutChordByChordStartingUp)
{
    Performance performance;
    // 60 ticks are 500 samples here, so the first strum is over well before the key is let go at
    // 2000.
    performance.map = twoChords (60, StrumDirection::Alternating);
    performance.at (0, on (48));
    performance.at (2000, off (48));
    performance.at (3000, on (48));
    performance.play (5000, 256);

    std::vector<int> firstChord, secondChord;
    for (const auto& s : performance.sent)
        if (s.on)
            (s.sample < 3000 ? firstChord : secondChord).push_back (s.pitch);
    EXPECT_EQ (firstChord, (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (secondChord, (std::vector<int> { 67, 64, 60 }));
}

TEST (KeyChordPlayer, EachKeyEndsTheNotesItStartedAndASharedPitchEndsWithItsLastOwner)
{
    Performance performance;
    performance.at (0, on (48));    // C E G
    performance.at (10, on (50));   // D G B: G is shared
    // Key 48 lets go of 60, 64 and 67, but 67 must go on because key 50 still holds it.
    performance.at (20, off (48));
    performance.play (30, 7);
    EXPECT_EQ (performance.sounding(), (std::vector<int> { 62, 67, 71 }));

    // The map changes while 50 is held: its note-off still ends what it started.
    performance.map.chords[2].voicings[0] = { { 50, 53, 57 }, 3 };
    performance.at (40, off (50));
    performance.play (20, 7);
    EXPECT_TRUE (performance.sounding().empty());

    // G sounded once: one note-on, one note-off.
    int gOn = 0;
    for (const auto& s : performance.sent)
        gOn += s.pitch == 67 && s.on ? 1 : 0;
    EXPECT_EQ (gOn, 1);
}

TEST (KeyChordPlayer, ThePedalHoldsEveryChordUntilItLiftsAndAKeyPressedAgainStartsAnew)
{
    Performance performance;
    performance.at (0, pedal (true));
    performance.at (5, on (48));
    performance.at (10, off (48));
    performance.at (15, on (50));
    performance.at (20, off (50));
    performance.play (30, 4);
    EXPECT_EQ (performance.sounding(), (std::vector<int> { 60, 62, 64, 67, 71 }));

    performance.at (40, pedal (false));
    performance.play (20, 4);
    EXPECT_TRUE (performance.sounding().empty());

    // Again on a held key: its chord ends and starts on the same sample.
    performance.sent.clear();
    // The clock stands at 50 by now, so these times still lie ahead. Key 48 gets no note-off
    // between its two note-ons: the second one alone must end the first chord, with the note-offs
    // ahead of the new note-ons.
    performance.at (100, on (48));
    performance.at (110, on (48));
    performance.play (100, 64);
    const std::vector<Sent> restart { { 100, 1, 60, true }, { 100, 1, 64, true }, { 100, 1, 67, true },
                                      { 110, 1, 60, false }, { 110, 1, 64, false }, { 110, 1, 67, false },
                                      { 110, 1, 60, true }, { 110, 1, 64, true }, { 110, 1, 67, true } };
    EXPECT_EQ (performance.sent, restart);
}

TEST (KeyChordPlayer, BassAndMelodyKeysPlayThemselvesOnTheirPartsChannels)
{
    Performance performance;
    performance.at (0, on (36));
    performance.at (0, on (84));
    performance.at (50, off (36));
    performance.at (60, off (84));
    performance.at (70, on (49));   // a chord key without a chord plays nothing
    performance.play (100, 32);

    const std::vector<Sent> expected { { 0, partInfo (Part::Bass).midiChannel, 36, true }, { 0, partInfo (Part::Melody).midiChannel, 84, true },
                                       { 50, partInfo (Part::Bass).midiChannel, 36, false }, { 60, partInfo (Part::Melody).midiChannel, 84, false } };
    EXPECT_EQ (performance.sent, expected);
}

TEST (KeyChordPlayer, SmoothPlaysThePlacementThatMovesLeastFromTheChordBefore)
{
    Performance performance;
    performance.map.voicing = ChordVoicing::Smooth;
    auto& g = performance.map.chords[2];
    // Against 60, 64, 67, note by note, the three placements move 14 + 15 + 16 = 45, 1 + 2 + 0 = 3
    // and 2 + 3 + 4 = 9 semitones. The nearest is in the middle of the list, so taking the first
    // or the last would fail. Key 48 is already up when key 50 comes, so the chord before has to
    // be remembered past its release.
    g.voicings[0] = { { 74, 79, 83 }, 3 };
    g.voicings[1] = { { 59, 62, 67 }, 3 };
    g.voicings[2] = { { 62, 67, 71 }, 3 };
    g.voicingCount = 3;

    performance.at (0, on (48));
    performance.at (10, off (48));
    performance.at (20, on (50));
    performance.play (40, 8);
    EXPECT_EQ (performance.sounding(), (std::vector<int> { 59, 62, 67 }));
}

TEST (KeyChordPlayer, ReleasingAllEndsEveryNoteAndTheKeysLetGoLaterSendNothing)
{
    Performance performance;
    performance.map = twoChords (120);
    performance.at (0, on (48));
    performance.at (0, on (40));
    performance.play (600, 128);   // mid-strum: two of the chord's notes sound

    const float volumes[numParts] { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    juce::MidiBuffer out;
    // The buffer of the last block is gone, so the router needs a new one to take the note-offs.
    // They land here and not in the log: 60 and 64 of the chord, started at 0 and 500, and the
    // bass note 40.
    performance.router.routeToMidi (out, volumes);
    performance.player.releaseAll (0, performance.router);
    EXPECT_EQ (out.getNumEvents(), 3);
    EXPECT_FALSE (performance.player.ownsNotes());

    const auto sentBefore = performance.sent.size();
    performance.at (700, off (48));
    performance.at (700, off (40));
    // Runs on to 2600, past sample 1000 where the strum's third note was due, so a note still
    // pending would show up in the log.
    performance.play (2000, 128);
    EXPECT_EQ (performance.sent.size(), sentBefore) << "no strummed note after the end, no note-off without its note-on";
}

// KEYS in the preview: the keyboard's notes played as the key map says, through the parts'
// sounds or into the MIDI output, alongside a playing preview or alone, and ended by
// whatever breaks the music off.

#include "AudioThreadAudit.h"
#include "PreviewTestSupport.h"
#include "generation/KeyChordMapBuilder.h"
#include "preview/MidiOutputBuffers.h"

#include <gtest/gtest.h>

#include <map>

using namespace previewtest;

namespace
{
    // One note message from the MIDI output, its sample counted from the start of the rig's run
    // rather than from its block. Equality covers all four fields, so a right pitch at the wrong
    // time or on the wrong channel still fails a comparison.
    struct Sent
    {
        std::int64_t sample;
        bool on;
        int channel, pitch;
        bool operator== (const Sent& o) const { return sample == o.sample && on == o.on && channel == o.channel && pitch == o.pitch; }
    };

    // Keys whose chords (84 88 91 on the first white key, 86 89 93 on the second) the music
    // of denseState never plays.
    MusicalState keysIdea()
    {
        auto state = emptyState (2);
        state.chords = { chord ({ 84, 88, 91 }, 0, 16), chord ({ 86, 89, 93 }, 16, 16) };
        return state;
    }

    // A preview with KEYS on and MIDI OUT, fed a scripted keyboard block by block; the music
    // it may play is denseState's.
    struct KeysRig
    {
        PreviewPlayer player;
        MusicalState state = denseState();
        KeyChordMap map = keyChordMapFor (keysIdea(), KeyMapKind::Idea);
        // Keyed by absolute sample. A multimap lets several keys go down on one sample, and equal
        // samples keep their insertion order.
        std::multimap<std::int64_t, juce::MidiMessage> keyboard;
        std::vector<Sent> sent;
        // The first sample of the next block to be played. It carries over between calls of play,
        // so tests can schedule a key relative to it.
        std::int64_t now = 0;

        KeysRig()
        {
            player.prepare (rate);
            player.setMidiOut (true);
            player.setKeyMap (map);
            player.setKeysEnabled (true);
        }

        // Cuts the run into blocks and hands each the scripted events that fall in it, at offsets
        // from its start. With blocks of 256, a key at 3001 lands in the block starting at 2816,
        // at offset 185.
        void play (std::int64_t samples, int blockSize)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            for (const auto end = now + samples; now < end;)
            {
                // The last block is shortened to end exactly on the requested sample: 6000 samples
                // in blocks of 256 end with one of 112.
                const auto block = (int) std::min<std::int64_t> (blockSize, end - now);
                buffer.setSize (2, block, false, false, true);
                juce::MidiBuffer in, out;
                // The range is half open, so an event on a block boundary goes to the later block
                // alone and is never played twice.
                for (auto it = keyboard.lower_bound (now); it != keyboard.end() && it->first < now + block; ++it)
                    in.addEvent (it->second, (int) (it->first - now));

                player.process (buffer, {}, &out, &in);
                // Must come before now advances, since record adds each event's offset to the
                // start of its block.
                record (out);
                now += block;
            }
        }

        // Keeps only note-ons and note-offs. An All Notes Off message is not logged, so the counts
        // below fall only when each note gets its own note-off.
        void record (const juce::MidiBuffer& out)
        {
            for (const auto metadata : out)
            {
                const auto m = metadata.getMessage();
                if (m.isNoteOnOrOff())
                    sent.push_back ({ now + metadata.samplePosition, m.isNoteOn(), m.getChannel(), m.getNoteNumber() });
            }
        }

        // Balances note-ons against note-offs per channel and pitch. Negative balances count as
        // zero, so a surplus note-off on one pitch cannot hide a note left hanging on another.
        int soundingCount() const
        {
            std::map<std::pair<int, int>, int> count;
            for (const auto& s : sent)
                count[{ s.channel, s.pitch }] += s.on ? 1 : -1;
            int sounding = 0;
            for (const auto& [key, n] : count)
                sounding += n > 0 ? n : 0;
            return sounding;
        }
    };

    juce::MidiMessage on (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100); }
    juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }
}

TEST (PreviewKeys, AChordsFirstNoteLeavesOnItsKeysSampleAtEveryBlockSize)
{
    for (const int blockSize : { 1, 7, 64, 256, 512, 1000, 2048 })
    {
        KeysRig rig;
        rig.keyboard.emplace (3001, on (48));
        rig.play (6000, blockSize);

        const auto& chord = rig.map.chordFor (48).voicings[0];
        // Checked before the indexing below. The key is never released during the run, so the log
        // should hold the chord's note-ons and nothing else.
        ASSERT_EQ ((int) rig.sent.size(), chord.count) << blockSize;
        for (int i = 0; i < chord.count; ++i)
            EXPECT_EQ (rig.sent[(std::size_t) i], (Sent { 3001, true, 1, chord.pitches[(std::size_t) i] })) << "blocks of " << blockSize;
    }
}

TEST (PreviewKeys, PlayAndTheKeysSoundTogetherAndAStopKeysOffOrNewMaterialEndWhatTheKeysStarted)
{
    // Each breakOff runs while the three keys are still held. Those that need a playing preview
    // start it and play one block first, so that the music and the keys overlap.
    struct Case { const char* what; std::function<void (KeysRig&)> breakOff; };
    const std::vector<Case> cases {
        { "KEYS off",     [] (KeysRig& rig) { rig.player.setKeysEnabled (false); } },
        { "a stop",       [] (KeysRig& rig) { rig.player.startPlayback (TrackKind::All, rig.state); rig.play (512, 512); rig.player.stopPlayback(); } },
        { "new material", [] (KeysRig& rig) { rig.player.startPlayback (TrackKind::All, rig.state); rig.play (512, 512);
                                              rig.player.rebuildSchedule (TrackKind::All, 0, rig.state); } },
        { "MIDI OUT off", [] (KeysRig& rig) { rig.player.setMidiOut (false); rig.play (512, 512);
                                                rig.player.setTrackSound (Part::Chords, 3); } },
    };

    for (const auto& c : cases)
    {
        KeysRig rig;
        rig.keyboard.emplace (100, on (48));
        rig.keyboard.emplace (100, on (30));
        rig.keyboard.emplace (100, on (100));
        rig.play (1024, 256);

        // What the keys play: pitches the music never does.
        const auto keysPlay = [] (const Sent& s) { return s.pitch == 30 || s.pitch == 100 || s.pitch >= 84; };
        // Reads the rig's log afresh at each call and skips the music's own pitches, so a preview
        // that is still playing does not disturb the count.
        const auto keysSounding = [&rig, &keysPlay]
        {
            int sounding = 0;
            for (const auto& s : rig.sent)
                sounding += keysPlay (s) ? (s.on ? 1 : -1) : 0;
            return sounding;
        };
        // Three notes from the chord on key 48, plus one each for 30 and 100.
        EXPECT_EQ (keysSounding(), 5) << c.what;

        c.breakOff (rig);
        rig.play (2048, 256);
        // Turned back on for the case that switched it off. Otherwise the silence checked below
        // would prove nothing, as a stray note-off could not reach the output.
        rig.player.setMidiOut (true);
        rig.play (512, 256);
        EXPECT_EQ (keysSounding(), 0) << c.what;

        // The keys let go afterwards send nothing: no note-off without its note-on.
        const auto sentBefore = std::count_if (rig.sent.begin(), rig.sent.end(), keysPlay);
        for (const int key : { 48, 30, 100 })
            rig.keyboard.emplace (rig.now + 10, off (key));
        rig.play (512, 256);
        EXPECT_EQ (std::count_if (rig.sent.begin(), rig.sent.end(), keysPlay), sentBefore) << c.what;
    }
}

TEST (PreviewKeys, ABypassEndsTheKeysNotesAndTheKeysPlayNothingWhileOff)
{
    KeysRig rig;
    rig.keyboard.emplace (0, on (50));
    rig.play (512, 512);
    EXPECT_GT (rig.soundingCount(), 0);

    EXPECT_TRUE (rig.player.getHeldKeys()[50]);

    juce::MidiBuffer out;
    rig.player.processBypassed (&out);
    // The bypassed call does not advance now, so these events are stamped with the start of the
    // next block. Only the balance of notes matters here.
    rig.record (out);
    EXPECT_EQ (rig.soundingCount(), 0);
    EXPECT_FALSE (rig.player.getHeldKeys().any()) << "the keyboard strip shows no key held while bypassed";

    rig.player.setKeysEnabled (false);
    rig.keyboard.emplace (rig.now + 5, on (52));
    rig.play (1024, 512);
    EXPECT_EQ (rig.soundingCount(), 0);
    EXPECT_FALSE (rig.player.getHeldKeys().any());
}

// Keys held with a strum while PLAY ALL plays, into the synthesisers and the MIDI output:
// the audio thread's blocks allocate nothing and take no lock but the synthesisers' own.
TEST (PreviewKeys, NeitherAllocatesNorTakesForeignLocks)
{
    if (! audioThreadAudit::isAvailable())
        GTEST_SKIP() << "a sanitizer owns the allocator; the audit runs in the normal build.";

    PreviewPlayer player;
    player.prepare (rate);
    auto state = denseState();
    state.feel.strum = 100;
    state.voicing = ChordVoicing::Smooth;
    player.setKeyMap (keyChordMapFor (state, KeyMapKind::Idea));
    player.setKeysEnabled (true);
    player.startPlayback (TrackKind::All, state);

    juce::AudioBuffer<float> buffer (2, 256);
    MidiOutputBuffers output;
    juce::MidiBuffer hostMidi, keyboard;
    // Room is reserved before the audit begins, because a MidiBuffer that had to grow inside it
    // would be counted as an allocation. Clearing keeps the reserved storage.
    hostMidi.ensureSize (8192);
    keyboard.ensureSize (8192);
    long allocations = 0, foreign = 0;

    for (const bool midiOut : { false, true })
    {
        player.setMidiOut (midiOut);
        // Begins after setMidiOut, so that only the work of the blocks is measured, once for each
        // kind of output.
        audioThreadAudit::begin();
        for (int block = 0; block < 400; ++block)
        {
            keyboard.clear();
            // Ten key events per block, 20 samples apart. Block 0 presses 36, 41, 46, 51, 56, 61,
            // 76 and 81 and releases 42 and 43, which are not held, so presses pile up and
            // releases without a press occur too.
            for (int k = 0; k < 10; ++k)
                keyboard.addEvent ((block + k) % 8 < 6 ? on (36 + ((block * 7 + k * 5) % 60)) : off (36 + ((block * 3 + k) % 60)), k * 20);
            // Controller 64 is the sustain pedal: down at block 25, up at 75, down again at 125,
            // and so on, so keys are also released while it is held.
            if (block % 50 == 25)
                keyboard.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 100 == 25 ? 127 : 0), 0);

            hostMidi.clear();
            auto& midi = output.begin (hostMidi);
            player.process (buffer, {}, player.needsMidiOutput() ? &midi : nullptr, &keyboard);
            output.finish (hostMidi);
        }
        const auto audit = audioThreadAudit::end();
        // Frees count as well, since returning memory on the audio thread is as unwelcome as
        // asking for it.
        allocations += audit.allocations + audit.frees;
        foreign += foreignLocks (player, audit);
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (foreign, 0);
}

// The preview with host sync (the host's tempo and transport) and MIDI out (the
// notes to the plug-in's MIDI output), driven block by block by a scripted host.

#include "PreviewTestSupport.h"

#include "model/DrumMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>

using namespace previewtest;

namespace
{
    constexpr int block = 512;

    struct SentEvent
    {
        std::int64_t sample;   // from the start of the song's playback
        int channel;
        int pitch;
        int velocity;          // note-ons; 0 for note-offs
        enum Kind { on, off, allNotesOff } kind;

        bool operator< (const SentEvent& o) const
        {
            return std::tie (sample, channel, pitch, kind, velocity) < std::tie (o.sample, o.channel, o.pitch, o.kind, o.velocity);
        }
        bool operator== (const SentEvent& o) const { return ! (*this < o) && ! (o < *this); }
    };

    std::ostream& operator<< (std::ostream& os, const SentEvent& e)
    {
        const char* kinds[] = { "on", "off", "all notes off" };
        return os << "{" << e.sample << ", ch " << e.channel << ", " << e.pitch << ", v " << e.velocity << ", " << kinds[e.kind] << "}";
    }

    // A host: its transport moves by each block at its tempo; the script can relocate
    // it, change the tempo, start and stop it. The preview's MIDI output is collected
    // with the host's sample clock.
    struct ScriptedHost
    {
        PreviewPlayer& player;
        double tempo = 174.0;
        double ppq = 0.0;
        bool playing = false;
        bool reportsTransport = true;
        std::int64_t clock = 0;
        std::vector<SentEvent> sent;
        juce::AudioBuffer<float> audio { 2, block };
        juce::MidiBuffer midi;
        float loudest = 0.0f;

        explicit ScriptedHost (PreviewPlayer& p) : player (p) { midi.ensureSize (64 * 1024); }

        void play (int blocks)
        {
            for (int i = 0; i < blocks; ++i)
            {
                HostTransport transport;
                if (reportsTransport)
                    transport = { tempo, ppq, playing };

                midi.clear();
                player.process (audio, transport, &midi);

                for (const auto metadata : midi)
                {
                    const auto m = metadata.getMessage();
                    const auto at = clock + metadata.samplePosition;
                    if (m.isNoteOn())
                        sent.push_back ({ at, m.getChannel(), m.getNoteNumber(), m.getVelocity(), SentEvent::on });
                    else if (m.isNoteOff())
                        sent.push_back ({ at, m.getChannel(), m.getNoteNumber(), 0, SentEvent::off });
                    else if (m.isAllNotesOff())
                        sent.push_back ({ at, m.getChannel(), 0, 0, SentEvent::allNotesOff });
                }

                loudest = std::max (loudest, audio.getMagnitude (0, block));
                clock += block;
                if (playing)
                    ppq += block * tempo / (60.0 * rate);
            }
        }

        std::vector<SentEvent> noteOns() const
        {
            std::vector<SentEvent> result;
            for (const auto& e : sent)
                if (e.kind == SentEvent::on)
                    result.push_back (e);
            return result;
        }
    };

    // A state with notes on every part, on and off the beat, with swing. The drums play
    // the bass's pitches 36 and 38 too (kick and snare), on their own channel.
    MusicalState syncState (int swing = 0)
    {
        auto state = emptyState (2);
        state.chords = { chord ({ 48, 52, 55 }, 0, 16), chord ({ 50, 53, 57 }, 16, 16) };
        state.melody = { note (72, 0, 3, 100), note (74, 3, 5, 90), note (76, 9, 2, 80), note (79, 21, 11, 70) };
        state.bass = { note (36, 0, 8, 110), note (38, 8, 8, 110), note (41, 16, 16, 105) };
        for (int step = 0; step < 32; step += 2)
            state.arp.push_back (note (60 + step % 12, step, 1, 88));
        for (int step = 0; step < 32; step += 4)
            state.drums.push_back (note (step % 8 == 0 ? drumMap::kick : drumMap::snare, step, 1, 112));
        for (int step = 2; step < 32; step += 4)
            state.drums.push_back (note (drumMap::closedHat, step, 1, 84));
        state.drums.push_back (note (drumMap::openHat, 15, 2, 96));   // off the beat: swung
        std::sort (state.drums.begin(), state.drums.end(), [] (auto& a, auto& b) { return a.start < b.start; });
        state.swing = swing;
        return state;
    }

    // The channels of the All Notes Off sent, in order.
    std::vector<int> allNotesOffChannels (const std::vector<SentEvent>& events)
    {
        std::vector<int> channels;
        for (const auto& e : events)
            if (e.kind == SentEvent::allNotesOff)
                channels.push_back (e.channel);
        return channels;
    }

    const std::vector<int> everyPartsChannel { 1, 2, 3, 4, drumMap::channel };

    // A note-on the host must receive, at its exact time in samples.
    struct ExpectedNoteOn
    {
        double sample;
        int channel, pitch, velocity;
    };

    // The note-ons a host playing from `startPpq` at `tempo` must receive, counted from
    // there: each event of the idea repeated through the song at its exact time.
    std::vector<ExpectedNoteOn> expectedNoteOns (const MusicalState& state, double tempo, double startPpq, std::int64_t before,
                                                 std::int64_t offset = 0)
    {
        std::vector<ScheduledNote> events;
        buildSchedule (state, TrackKind::All, 1.0, events);
        const double length = state.bars * 16.0;
        const double sps = PreviewTiming::samplesPerStep (rate, tempo);

        std::vector<ExpectedNoteOn> result;
        for (int pass = -4; pass < 64; ++pass)
            for (const auto& e : events)
            {
                const double songStep = pass * length + e.exactStep();
                const double sample = (songStep - startPpq * 4.0) * sps;
                if (e.isNoteOn && sample >= 0.0 && sample < (double) before - 0.5)
                    result.push_back ({ sample + (double) offset, partTable[(size_t) partIndex (e.part)].midiChannel, e.pitch, e.velocity });
            }

        return result;
    }

    // Each note-on lands on the sample nearest its exact time (either, where the
    // time falls exactly between two).
    void expectOnTime (std::vector<SentEvent> actual, std::vector<ExpectedNoteOn> expected)
    {
        std::sort (actual.begin(), actual.end(), [] (auto& a, auto& b) { return std::tie (a.channel, a.pitch, a.sample) < std::tie (b.channel, b.pitch, b.sample); });
        std::sort (expected.begin(), expected.end(), [] (auto& a, auto& b) { return std::tie (a.channel, a.pitch, a.sample) < std::tie (b.channel, b.pitch, b.sample); });
        ASSERT_EQ (actual.size(), expected.size());

        for (size_t i = 0; i < actual.size(); ++i)
        {
            const auto& a = actual[i];
            const auto& e = expected[i];
            EXPECT_TRUE (a.channel == e.channel && a.pitch == e.pitch && a.velocity == e.velocity
                         && std::abs ((double) a.sample - e.sample) <= 0.5 + 1e-6)
                << a << " where " << e.sample << ", ch " << e.channel << ", " << e.pitch << " was due";
        }
    }

    std::vector<SentEvent> sorted (std::vector<SentEvent> events)
    {
        std::sort (events.begin(), events.end());
        return events;
    }

    std::vector<SentEvent> between (const std::vector<SentEvent>& events, std::int64_t from, std::int64_t to)
    {
        std::vector<SentEvent> result;
        for (const auto& e : events)
            if (e.sample >= from && e.sample < to)
                result.push_back (e);
        return result;
    }

    // Every note-off ends a note that sounds, and at the end nothing sounds.
    void expectBalanced (const std::vector<SentEvent>& sent)
    {
        std::map<std::pair<int, int>, int> sounding;
        for (const auto& e : sent)
        {
            if (e.kind == SentEvent::on)
                ++sounding[{ e.channel, e.pitch }];
            else if (e.kind == SentEvent::off)
            {
                auto& count = sounding[std::make_pair (e.channel, e.pitch)];
                ASSERT_GT (count, 0) << "note-off without a note-on: " << e;
                --count;
            }
        }

        for (const auto& [key, count] : sounding)
            EXPECT_EQ (count, 0) << "channel " << key.first << " pitch " << key.second << " never ended";
    }

    struct SyncFixture
    {
        PreviewPlayer player;
        ScriptedHost host { player };

        explicit SyncFixture (const MusicalState& state)
        {
            player.prepare (rate);
            player.setMidiOut (true);
            player.setHostSync (true, state);
        }
    };
}

// Locked to the host: at 174, 124 and 80 quarter notes per minute, starting on a bar
// line or in the middle of the song, every note-on lands on the sample the host's
// position gives it, repeating through the song; swing delays off-beats alike.
TEST (PreviewHostSync, NotesLandWhereTheHostsPositionPutsThemAtAnyTempo)
{
    struct Case { double tempo; double startPpq; int swing; };
    for (const auto c : { Case { 174.0, 0.0, 0 }, Case { 124.0, 0.0, 0 }, Case { 80.0, 0.0, 30 },
                          Case { 124.0, 29.75, 0 }, Case { 80.0, -2.0, 0 } })
    {
        SCOPED_TRACE (testing::Message() << "tempo " << c.tempo << ", from " << c.startPpq);
        const auto state = syncState (c.swing);
        SyncFixture f (state);
        f.host.tempo = c.tempo;
        f.host.ppq = c.startPpq;
        f.host.playing = true;
        f.host.play (900);   // three passes and more at 174

        expectOnTime (f.host.noteOns(), expectedNoteOns (state, c.tempo, c.startPpq, f.host.clock - block));
        EXPECT_EQ (f.host.loudest, 0.0f);   // the built-in sound is silent with MIDI out
    }
}

// The host's bar line that starts the idea: the transport started half a bar into a
// two-bar idea, the idea's first chord comes on bar 3 (quarter note 8) exactly.
TEST (PreviewHostSync, TheIdeasFirstStepLandsOnTheHostsBarLine)
{
    const auto state = syncState();
    SyncFixture f (state);
    f.host.tempo = 124.0;
    f.host.ppq = 2.0;
    f.host.playing = true;
    f.host.play (300);

    const auto barLine = (std::int64_t) std::llround (6.0 * 60.0 * rate / 124.0);
    const auto ons = f.host.noteOns();
    auto firstChord = std::find_if (ons.begin(), ons.end(), [] (const SentEvent& e) { return e.channel == 1 && e.pitch == 48; });
    ASSERT_NE (firstChord, ons.end());
    EXPECT_EQ (firstChord->sample, barLine);
}

// A tempo change in the middle of a bar: what comes after it is timed from the host's
// position at the change at the new tempo.
TEST (PreviewHostSync, ATempoChangeMidBarTimesTheRestAtTheNewTempo)
{
    const auto state = syncState();
    SyncFixture f (state);
    f.host.tempo = 174.0;
    f.host.playing = true;
    f.host.play (20);   // about 2.7 steps past the bar's first beat... well inside bar 1

    const auto changeSample = f.host.clock;
    const auto changePpq = f.host.ppq;
    f.host.tempo = 96.0;
    f.host.play (600);

    expectOnTime (between (f.host.noteOns(), changeSample, f.host.clock - block),
                  expectedNoteOns (state, 96.0, changePpq, f.host.clock - block - changeSample, changeSample));
    expectOnTime (between (f.host.noteOns(), 0, changeSample), expectedNoteOns (state, 174.0, 0.0, changeSample));
}

// A loop of the host (bars 1 to 1.5 of the song, shorter than the idea) and a
// relocation: each continues at the matching step, releasing what sounded.
TEST (PreviewHostSync, AJumpContinuesAtTheMatchingStepAndReleasesWhatSounded)
{
    const auto state = syncState();
    SyncFixture f (state);
    f.host.playing = true;
    f.host.ppq = 0.0;
    f.host.play (40);

    const auto jumpSample = f.host.clock;
    const auto sentBefore = f.host.sent.size();
    f.host.ppq = 4.5;   // bar 2, second eighth: a chord, the bass and a melody note are running
    f.host.play (100);

    // At the jump the chord, the bass note and the melody note that sounded end
    // before the notes of step 18 start.
    std::vector<SentEvent> atJump;
    for (size_t i = sentBefore; i < f.host.sent.size() && f.host.sent[i].sample == jumpSample; ++i)
        atJump.push_back (f.host.sent[i]);
    const auto firstOn = std::find_if (atJump.begin(), atJump.end(), [] (const SentEvent& e) { return e.kind == SentEvent::on; });
    EXPECT_EQ (firstOn - atJump.begin(), 5);
    EXPECT_TRUE (std::all_of (firstOn, atJump.end(), [] (const SentEvent& e) { return e.kind == SentEvent::on; }));

    expectOnTime (between (f.host.noteOns(), jumpSample, f.host.clock - block),
                  expectedNoteOns (state, 174.0, 4.5, f.host.clock - block - jumpSample, jumpSample));

    f.host.playing = false;
    f.host.play (2);
    expectBalanced (f.host.sent);
}

// The transport starts and stops the preview; a stop ends every note and sends All
// Notes Off on the five parts' channels; the PLAY buttons work while it is stopped, at the
// host's last tempo.
TEST (PreviewHostSync, TheTransportStartsAndStopsThePreview)
{
    const auto state = syncState();
    SyncFixture f (state);
    f.host.tempo = 100.0;
    f.host.play (4);
    EXPECT_FALSE (f.player.isPlaying());
    EXPECT_TRUE (f.host.sent.empty());

    f.host.playing = true;
    f.host.play (30);
    EXPECT_TRUE (f.player.isPlaying());
    EXPECT_EQ (f.player.getPlayTrack(), TrackKind::All);
    EXPECT_NEAR (f.player.getPlayStep(), f.host.ppq * 4.0, 0.01);

    f.host.playing = false;
    const auto stopSample = f.host.clock;
    f.host.play (2);
    EXPECT_FALSE (f.player.isPlaying());
    EXPECT_EQ (f.player.getPlayStep(), -1.0f);
    EXPECT_EQ (allNotesOffChannels (between (f.host.sent, stopSample, f.host.clock)), everyPartsChannel);
    expectBalanced (f.host.sent);

    // PLAY while the transport is stopped: from step 0 at the host's last tempo.
    f.host.sent.clear();
    f.host.tempo = 300.0;           // the host stopped: its tempo still counts
    f.player.startPlayback (TrackKind::Bass, state);
    const auto startSample = f.host.clock;
    f.host.play (60);
    const auto ons = f.host.noteOns();
    ASSERT_GE (ons.size(), 2u);
    EXPECT_EQ (ons[0].sample, startSample);
    EXPECT_EQ (ons[1].sample - startSample, std::llround (8 * PreviewTiming::samplesPerStep (rate, 300.0)));
    EXPECT_EQ (ons[1].channel, 3);
}

// With host sync off the host's tempo and transport are ignored: 174, from the PLAY buttons only.
TEST (PreviewHostSync, WithoutHostSyncTheHostIsIgnored)
{
    const auto state = syncState();
    PreviewPlayer player;
    player.prepare (rate);
    player.setMidiOut (true);
    ScriptedHost host (player);
    host.tempo = 90.0;
    host.playing = true;
    host.play (10);
    EXPECT_FALSE (player.isPlaying());

    player.startPlayback (TrackKind::All, state);
    const auto start = host.clock;
    host.play (300);
    // One pass (looping is off), then silence.
    expectOnTime (host.noteOns(), expectedNoteOns (state, 174.0, 0.0, sampleAt (32), start));
    expectBalanced (host.sent);
}

// MIDI out from the PLAY buttons: the events are the schedule's, on the parts'
// channels, velocities after the parts' volumes, at their sample offsets; nothing is
// sent while MIDI out is off.
TEST (PreviewMidiOut, TheEventStreamIsTheSchedule)
{
    const auto state = syncState (20);
    PreviewPlayer player;
    player.prepare (rate);
    player.setTrackVolume (Part::Melody, 0.5f);
    ScriptedHost host (player);

    player.startPlayback (TrackKind::All, state);
    host.play (40);
    EXPECT_TRUE (host.sent.empty());
    EXPECT_GT (host.loudest, 0.0f);
    player.stopPlayback();
    host.play (1);
    EXPECT_TRUE (host.sent.empty());

    player.setMidiOut (true);
    player.startPlayback (TrackKind::All, state);
    const auto start = host.clock;
    host.loudest = 0.0f;
    host.play (300);

    std::vector<ScheduledNote> events;
    buildSchedule (state, TrackKind::All, samplesPerStep, events);
    std::vector<SentEvent> expected;
    for (const auto& e : events)
    {
        const int channel = partTable[(size_t) partIndex (e.part)].midiChannel;
        const int velocity = e.isNoteOn ? PreviewNoteRouter::scaledVelocity (e.velocity, e.part == Part::Melody ? 0.5f : 1.0f) : 0;
        expected.push_back ({ start + e.sampleTime, channel, e.pitch, velocity, e.isNoteOn ? SentEvent::on : SentEvent::off });
    }
    std::vector<SentEvent> notes;
    for (const auto& e : host.sent)
        if (e.kind != SentEvent::allNotesOff)
            notes.push_back (e);

    EXPECT_EQ (sorted (notes), sorted (expected));
    EXPECT_EQ (host.loudest, 0.0f);
}

// Random sequences of what a producer and a host do: every note-on sent is balanced by
// a note-off, none comes without one, and nothing is sent while MIDI out is off; with and
// without a feel that moves notes early and late of where playback joins them.
TEST (PreviewMidiOut, EveryNoteOnIsBalancedOverRandomActions)
{
    for (std::uint32_t seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE (testing::Message() << "seed " << seed);
        std::mt19937 random (seed);
        auto state = syncState();
        if (seed % 4 < 2)
            state.feel = { 70, StrumDirection::Alternating, 100, 50, { true, true, true, true, true } };
        state.seed = seed;
        PreviewPlayer player;
        player.prepare (rate);
        player.setMidiOut (true);
        player.setLoopEnabled (seed % 2 == 0);
        ScriptedHost host (player);
        bool midiOut = true;
        std::int64_t midiOffSince = -1;
        const std::array<TrackKind, 6> kinds { TrackKind::All, TrackKind::Chords, TrackKind::Melody, TrackKind::Bass, TrackKind::Arp,
                                               TrackKind::Drums };

        for (int action = 0; action < 60; ++action)
        {
            switch (random() % 11)
            {
                case 0:  player.startPlayback (kinds[random() % kinds.size()], state); break;
                case 1:  player.stopPlayback(); break;
                case 2:  player.setHostSync (! player.isHostSync(), state); break;
                case 3:  host.playing = ! host.playing; break;
                case 4:  host.ppq = (double) (random() % 64) * 0.25; break;
                case 5:  state.melody.push_back (note (60 + (int) (random() % 24), (int) (random() % 30), 1 + (int) (random() % 8), 90));
                         player.rebuildSchedule (player.getPlayTrack(), (int) std::max (0.0f, player.getPlayStep()), state); break;
                case 6:  state.bars = state.bars == 2 ? 3 : 2;   // a change of length
                         player.setStateBars (state.bars); break;
                case 7:  midiOut = ! midiOut;
                         player.setMidiOut (midiOut);
                         midiOffSince = midiOut ? -1 : host.clock + block;   // the first block releases
                         break;
                case 8:  player.release(); break;
                case 9:  host.tempo = 60.0 + random() % 200; break;
                default: break;
            }

            host.play (1 + (int) (random() % 40));

            if (midiOffSince >= 0)
            {
                for (const auto& e : between (host.sent, midiOffSince, host.clock))
                    ASSERT_NE (e.kind, SentEvent::on) << "sent while MIDI out was off: " << e;
            }
        }

        player.setMidiOut (true);
        player.stopPlayback();
        host.play (2);
        expectBalanced (host.sent);
    }
}

// The host stops processing (releaseResources) in the middle of notes: the first block
// after it ends them, with All Notes Off, and the preview goes on where it was.
TEST (PreviewMidiOut, AReleaseOfTheHostEndsTheNotesSentAndThePreviewGoesOn)
{
    const auto state = syncState();
    PreviewPlayer player;
    player.prepare (rate);
    player.setMidiOut (true);
    player.setLoopEnabled (true);
    ScriptedHost host (player);
    player.startPlayback (TrackKind::All, state);
    host.play (20);

    player.release();
    const auto releasedAt = host.clock;
    host.play (1);

    std::vector<SentEvent> offs;
    for (const auto& e : between (host.sent, releasedAt, host.clock))
        if (e.kind == SentEvent::off)
            offs.push_back (e);
    EXPECT_EQ (offs.size(), 7u);   // the chord, the bass note, the melody note, the arpeggio's first and the hi-hat
    EXPECT_EQ (std::count_if (offs.begin(), offs.end(), [] (auto& e) { return e.channel == drumMap::channel && e.pitch == drumMap::closedHat; }), 1);
    EXPECT_EQ (allNotesOffChannels (between (host.sent, releasedAt, host.clock)), everyPartsChannel);
    EXPECT_TRUE (player.isPlaying());

    host.play (400);
    player.stopPlayback();
    host.play (1);
    expectBalanced (host.sent);
}

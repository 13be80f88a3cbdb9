// Every note the preview starts ends where the music breaks off: a change of a part's
// sound, new material, a stop, a bypassed block, a jump of the host, the end of a pass.
// The faults one by one, then random sequences of what a producer and a host do, checked
// against two invariants: no synthesiser voice and no note sent to the MIDI output lasts
// longer than the longest note of the material plus one block, and whatever breaks the
// music off ends every note that sounded before it by the end of the next block.

#include "PreviewTestSupport.h"

#include "model/DrumMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

using namespace previewtest;

namespace
{
    // A voice that only tells whether its key is down, since when, and which note start
    // that was (a serial number shared by all voices, so a retriggered pitch is a new note).
    class KeyVoice final : public juce::SynthesiserVoice
    {
    public:
        KeyVoice (const std::int64_t& clockToUse, std::uint64_t& serialsToUse) : clock (clockToUse), serials (serialsToUse) {}

        bool canPlaySound (juce::SynthesiserSound*) override { return true; }
        void startNote (int, float, juce::SynthesiserSound*, int) override
        {
            down = true;
            serial = ++serials;
            startedAt = clock;
        }
        void stopNote (float, bool) override
        {
            down = false;
            clearCurrentNote();
        }
        void pitchWheelMoved (int) override {}
        void controllerMoved (int, int) override {}
        void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
        using juce::SynthesiserVoice::renderNextBlock;

        bool down = false;
        std::uint64_t serial = 0;
        std::int64_t startedAt = 0;

    private:
        const std::int64_t& clock;
        std::uint64_t& serials;
    };

    // A note sent to the MIDI output and not yet ended.
    struct SentNote
    {
        int channel, pitch;
        std::int64_t startedAt;
        std::uint64_t serial;
    };

    // A player whose voices report their keys, played block by block like a host with a
    // transport, collecting the MIDI output. `clock` counts the samples played.
    struct NoteRig
    {
        PreviewPlayer player;
        HostTransport transport;   // no tempo: free-running at 174 until a test sets one
        std::int64_t clock = 0;
        std::uint64_t serials = 0;
        std::vector<SentNote> sounding;   // sent to the MIDI output, not yet ended
        std::vector<juce::MidiMessage> lastBlockMidi;
        juce::MidiBuffer midi;

        NoteRig()
        {
            player.prepare (rate);
            midi.ensureSize (64 * 1024);

            for (int sound = 0; sound < numPreviewSounds; ++sound)
            {
                auto& synth = player.getSynthesiser (sound);
                synth.clearVoices();
                for (int v = 0; v < PreviewPlayer::voicesPerSound; ++v)
                    synth.addVoice (new KeyVoice (clock, serials));
            }
        }

        template <typename Visit>
        void forEachDownVoice (Visit&& visit)
        {
            for (int sound = 0; sound < numPreviewSounds; ++sound)
            {
                auto& synth = player.getSynthesiser (sound);
                for (int v = 0; v < synth.getNumVoices(); ++v)
                    if (auto* voice = dynamic_cast<KeyVoice*> (synth.getVoice (v)); voice != nullptr && voice->down)
                        visit (sound, *voice);
            }
        }

        void play (int blocks, int blockSize = 512, bool bypassed = false)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);

            for (int i = 0; i < blocks; ++i)
            {
                midi.clear();
                if (bypassed)
                    player.processBypassed (&midi);
                else
                    player.process (buffer, transport, &midi);

                collect (midi);
                clock += blockSize;

                if (transport.isRunning() && transport.quarterNotesPerMinute)
                    *transport.ppqPosition += blockSize * *transport.quarterNotesPerMinute / (60.0 * rate);
            }
        }

        void collect (const juce::MidiBuffer& events)
        {
            lastBlockMidi.clear();
            for (const auto metadata : events)
            {
                const auto m = metadata.getMessage();
                lastBlockMidi.push_back (m);

                if (m.isNoteOn())
                    sounding.push_back ({ m.getChannel(), m.getNoteNumber(), clock, ++serials });
                else if (m.isNoteOff())
                {
                    const auto found = std::find_if (sounding.begin(), sounding.end(), [&] (const SentNote& n)
                                                     { return n.channel == m.getChannel() && n.pitch == m.getNoteNumber(); });
                    ASSERT_NE (found, sounding.end()) << "a note-off without its note-on: " << m.getDescription();
                    sounding.erase (found);
                }
                else if (m.isAllNotesOff())
                    sounding.erase (std::remove_if (sounding.begin(), sounding.end(), [&] (const SentNote& n)
                                                    { return n.channel == m.getChannel(); }),
                                    sounding.end());
            }
        }

        int noteOnsInLastBlock() const
        {
            return (int) std::count_if (lastBlockMidi.begin(), lastBlockMidi.end(), [] (auto& m) { return m.isNoteOn(); });
        }

        // What sounds now, voices and sent notes alike, by serial.
        std::set<std::uint64_t> soundingNow (int onlySound = -1)
        {
            std::set<std::uint64_t> result;
            forEachDownVoice ([&] (int sound, KeyVoice& voice)
            {
                if (onlySound < 0 || sound == onlySound)
                    result.insert (voice.serial);
            });
            if (onlySound < 0)
                for (const auto& n : sounding)
                    result.insert (n.serial);
            return result;
        }

        std::size_t downVoices (int onlySound = -1)
        {
            std::size_t count = 0;
            forEachDownVoice ([&] (int sound, KeyVoice&) { count += (onlySound < 0 || sound == onlySound) ? 1 : 0; });
            return count;
        }
    };

    MusicalState longChordState()
    {
        auto state = emptyState (2);
        state.chords = { chord ({ 60, 64, 67 }, 0, 16), chord ({ 62, 65, 69 }, 16, 16) };
        return state;
    }
}

// A part's sound changes while its chord sounds: the chord ends on the old sound at the
// next block, and the part's next chord plays and ends on the new one.
TEST (PreviewNoteEnding, ASoundChangeEndsThePartsNotesOnTheOldSound)
{
    NoteRig rig;
    rig.player.setTrackSound (Part::Chords, padSound);
    rig.player.startPlayback (TrackKind::Chords, longChordState());
    rig.play (10);
    ASSERT_EQ (rig.downVoices (padSound), 3u);

    rig.player.setTrackSound (Part::Chords, pianoSound);
    EXPECT_EQ (rig.downVoices (padSound), 3u);   // the audio thread carries it out
    rig.play (1);
    EXPECT_EQ (rig.downVoices(), 0u);

    rig.play (110);   // into the second chord, at step 16
    EXPECT_EQ (rig.downVoices (pianoSound), 3u);
    rig.play (120);   // past its end
    EXPECT_EQ (rig.downVoices(), 0u);
}

// New material while a chord sounds: the old chord ends at the change, in the built-in
// sound as on the MIDI output.
TEST (PreviewNoteEnding, NewMaterialEndsTheOldNotesAtTheChange)
{
    for (const bool midiOut : { false, true })
    {
        SCOPED_TRACE (midiOut ? "MIDI out" : "built-in sound");
        NoteRig rig;
        rig.player.setMidiOut (midiOut);
        rig.player.startPlayback (TrackKind::Chords, longChordState());
        rig.play (10);
        const auto before = rig.soundingNow();
        ASSERT_EQ (before.size(), 3u);

        auto replaced = longChordState();
        replaced.chords[0].pitches = { 57, 60, 64 };
        rig.player.rebuildSchedule (TrackKind::Chords, 1, replaced);
        rig.play (1);

        for (const auto serial : rig.soundingNow())
            EXPECT_EQ (before.count (serial), 0u) << "an old note still sounds";
    }
}

// At volume 0 a part starts nothing, into the synthesisers or the MIDI output; a note
// that already sounds still ends.
TEST (PreviewNoteEnding, APartAtVolumeZeroStartsNothingAndItsSoundingNotesStillEnd)
{
    for (const bool midiOut : { false, true })
    {
        SCOPED_TRACE (midiOut ? "MIDI out" : "built-in sound");
        NoteRig rig;
        rig.player.setMidiOut (midiOut);
        auto state = emptyState (2);
        state.bass = { note (40, 0, 8, 100), note (43, 8, 8, 100), note (45, 16, 8, 100) };
        rig.player.startPlayback (TrackKind::Bass, state);
        rig.play (4);
        ASSERT_EQ (rig.soundingNow().size(), 1u);

        rig.player.setTrackVolume (Part::Bass, 0.0f);
        rig.play (240);   // to the end of the pass

        EXPECT_TRUE (rig.soundingNow().empty());
        EXPECT_EQ (rig.serials, 1u) << "notes started at volume 0";
    }
}

// With LOOP on and large blocks, the next pass starts at the very sample where the pass
// ends, inside the block, not at the next block.
TEST (PreviewNoteEnding, ALoopRestartsAtItsExactSampleInsideTheBlock)
{
    constexpr int bigBlock = 2048;
    PreviewPlayer player;
    std::vector<LoggedNote> log;
    player.prepare (rate);
    recordInto (player, log);
    player.setLoopEnabled (true);

    auto state = emptyState (2);
    state.bass = { note (40, 0, 4, 100), note (43, 28, 4, 100) };
    player.startPlayback (TrackKind::Bass, state);
    playBlocks (player, 130, bigBlock);   // about two passes of 121,655 samples

    const std::int64_t end = sampleAt (32);
    ASSERT_NE (end % bigBlock, 0);
    const auto ons = onlyKind (log, LoggedNote::on);
    ASSERT_GE (ons.size(), 4u);
    EXPECT_EQ (ons[2].pitch, 40);
    EXPECT_EQ (ons[2].sample, end);
    EXPECT_EQ (ons[3].sample, end + sampleAt (28));

    const auto offs = onlyKind (log, LoggedNote::off);
    ASSERT_GE (offs.size(), 2u);
    EXPECT_EQ (offs[1].pitch, 43);
    EXPECT_EQ (offs[1].sample, end);   // before the next pass's first note-on

    // The position the player shows is the next pass's.
    EXPECT_NEAR (player.getPlayStep(), (double) (130 * bigBlock - 2 * end) / samplesPerStep, 1e-3);
}

// The host bypasses the plug-in while notes sound: they end at once (on the MIDI output
// with the note-offs and All Notes Off of a stop), nothing starts while bypassed, and
// the preview goes on when the bypass ends.
TEST (PreviewNoteEnding, ABypassEndsWhatSoundsAndStartsNothing)
{
    for (const bool midiOut : { false, true })
    {
        SCOPED_TRACE (midiOut ? "MIDI out" : "built-in sound");
        NoteRig rig;
        rig.player.setMidiOut (midiOut);
        rig.player.setLoopEnabled (true);
        rig.player.startPlayback (TrackKind::Chords, longChordState());
        rig.play (10);
        ASSERT_EQ (rig.soundingNow().size(), 3u);

        rig.play (1, 512, true);
        EXPECT_TRUE (rig.soundingNow().empty());
        if (midiOut)
        {
            std::vector<int> channels;
            for (const auto& m : rig.lastBlockMidi)
                if (m.isAllNotesOff())
                    channels.push_back (m.getChannel());
            EXPECT_EQ (channels, (std::vector<int> { 1, 2, 3, 4, drumMap::channel }));
        }

        const auto serialsBefore = rig.serials;
        rig.play (400, 512, true);   // past the second chord's start
        EXPECT_EQ (rig.serials, serialsBefore);
        EXPECT_TRUE (rig.lastBlockMidi.empty()) << "sent something in the middle of a bypass";
        EXPECT_TRUE (rig.player.isPlaying());

        rig.play (300);
        EXPECT_GT (rig.serials, serialsBefore);
    }
}

// Random sequences of what a producer and a host do around a playing preview. After
// every block: no voice and no sent note has sounded longer than the longest note of
// the material plus a block; after every action that breaks the music off, what
// sounded before it has ended by the end of the next block; a part at volume 0 and a
// bypassed block start nothing.
TEST (PreviewNoteEnding, NothingHangsOverRandomSessions)
{
    constexpr int longestNoteSteps = 8;
    constexpr double slowestTempo = 60.0;
    const auto longestNoteSamples = (std::int64_t) std::ceil ((longestNoteSteps + 1) * PreviewTiming::samplesPerStep (rate, slowestTempo));
    const int blockSizes[] = { 64, 512, 1024, 2048 };

    for (std::uint32_t seed = 1; seed <= 60; ++seed)
    {
        SCOPED_TRACE (testing::Message() << "seed " << seed);
        std::mt19937 random (seed);
        const auto pick = [&random] (int n) { return (int) (random() % (std::uint32_t) n); };

        // Material whose notes last at most longestNoteSteps.
        const auto randomState = [&]
        {
            auto state = emptyState (2 + pick (2));
            for (int start = 0; start < state.totalSteps();)
            {
                const int length = std::min (4 + pick (5), state.totalSteps() - start);
                state.chords.push_back (chord ({ 48 + pick (12), 60 + pick (5), 67 + pick (5) }, start, length));
                start += length;
            }
            for (int n = 0; n < 24; ++n)
            {
                state.melody.push_back (note (72 + pick (12), pick (state.totalSteps()), 1 + pick (longestNoteSteps), 90));
                state.arp.push_back (note (60 + pick (12), pick (state.totalSteps()), 1 + pick (4), 80));
            }
            for (int start = 0; start < state.totalSteps(); start += 4)
                state.bass.push_back (note (36 + pick (12), start, 1 + pick (4), 110));
            for (int start = 0; start < state.totalSteps(); start += 1 + pick (2))
                state.drums.push_back (note (drumMap::instruments[(size_t) pick (drumMap::numInstruments)].pitch, start, 1 + pick (2), 100));
            std::sort (state.melody.begin(), state.melody.end(), [] (auto& a, auto& b) { return a.start < b.start; });
            std::sort (state.arp.begin(), state.arp.end(), [] (auto& a, auto& b) { return a.start < b.start; });
            return state;
        };

        NoteRig rig;
        auto state = randomState();
        std::array<int, numParts> sounds {};
        std::array<float, numParts> volumes {};
        for (const auto part : allParts)
        {
            sounds[(size_t) partIndex (part)] = PreviewPlayer::initialSoundOf (part);
            volumes[(size_t) partIndex (part)] = 1.0f;
        }
        double hostTempo = 120.0, hostPpq = 0.0;
        bool hostPlaying = false, midiOut = false;
        const std::array<TrackKind, 6> kinds { TrackKind::All, TrackKind::Chords, TrackKind::Melody, TrackKind::Bass, TrackKind::Arp,
                                               TrackKind::Drums };
        rig.player.setLoopEnabled (seed % 3 != 0);

        for (int action = 0; action < 80; ++action)
        {
            std::set<std::uint64_t> mustEnd;   // what the action must end by the end of the next block
            bool bypass = false;
            const bool locked = rig.player.isHostSync() && hostPlaying;

            switch (pick (15))
            {
                case 0:  mustEnd = rig.soundingNow(); rig.player.startPlayback (kinds[(size_t) pick ((int) kinds.size())], state); break;
                case 1:  mustEnd = rig.soundingNow(); rig.player.stopPlayback(); break;
                case 2:  mustEnd = rig.soundingNow(); state = randomState();
                         rig.player.rebuildSchedule (rig.player.getPlayTrack(), (int) std::max (0.0f, rig.player.getPlayStep()), state); break;
                case 3:
                {
                    // A new sound no other part uses, so that the old sound's voices are the part's.
                    const auto part = (size_t) pick (numParts);
                    int sound = pick (numPreviewSounds);
                    while (std::find (sounds.begin(), sounds.end(), sound) != sounds.end())
                        sound = (sound + 1) % numPreviewSounds;
                    mustEnd = rig.soundingNow (sounds[part]);
                    sounds[part] = sound;
                    rig.player.setTrackSound (allParts[part], sound);
                    break;
                }
                case 4:
                {
                    const auto part = (size_t) pick (numParts);
                    volumes[part] = std::array<float, 3> { 0.0f, 0.4f, 1.0f }[(size_t) pick (3)];
                    rig.player.setTrackVolume (allParts[part], volumes[part]);
                    break;
                }
                case 5:  rig.player.setLoopEnabled (! rig.player.isLoopEnabled()); break;
                case 6:  if (hostPlaying) mustEnd = rig.soundingNow();   // the preview starts or stops following
                         rig.player.setHostSync (! rig.player.isHostSync(), state); break;
                case 7:  if (rig.player.isHostSync()) mustEnd = rig.soundingNow();   // the transport starts or stops
                         hostPlaying = ! hostPlaying; break;
                case 8:
                {
                    const double to = pick (256) * 0.25;
                    if (locked && std::abs (to - hostPpq) > 2.0 * HostTransport::jumpToleranceInQuarterNotes)
                        mustEnd = rig.soundingNow();
                    hostPpq = to;
                    break;
                }
                case 9:  if (locked) mustEnd = rig.soundingNow();   // a new length moves the idea's bar lines
                         state.bars = state.bars == 2 ? 3 : 2;
                         rig.player.setStateBars (state.bars); break;
                case 10: hostTempo = slowestTempo + pick (200); break;
                case 11: mustEnd = rig.soundingNow(); midiOut = ! midiOut; rig.player.setMidiOut (midiOut); break;
                case 12: mustEnd = rig.soundingNow(); bypass = true; break;
                case 13: rig.player.release(); break;
                default: break;
            }

            rig.transport = rig.player.isHostSync() ? HostTransport { hostTempo, hostPpq, hostPlaying } : HostTransport {};
            const int blockSize = blockSizes[pick (4)];
            const int blocks = bypass ? 1 + pick (4) : 1 + pick (40);

            for (int b = 0; b < blocks; ++b)
            {
                rig.play (1, blockSize, bypass);
                if (rig.transport.isRunning())
                    hostPpq = *rig.transport.ppqPosition;

                if (b == 0)
                {
                    for (const auto serial : rig.soundingNow())
                        ASSERT_EQ (mustEnd.count (serial), 0u) << "a note sounds on after action " << action;
                }

                if (bypass)
                {
                    ASSERT_EQ (rig.noteOnsInLastBlock(), 0) << "a note started while bypassed";
                }

                rig.forEachDownVoice ([&] (int sound, KeyVoice& voice)
                {
                    ASSERT_LE (rig.clock - voice.startedAt, longestNoteSamples + blockSize) << "a voice of sound " << sound << " hangs";
                    for (size_t part = 0; part < (size_t) numParts; ++part)
                    {
                        if (sounds[part] == sound && volumes[part] == 0.0f)
                        {
                            ASSERT_LT (voice.startedAt, rig.clock - blockSize) << "a part at volume 0 started a note";
                        }
                    }
                });
                for (const auto& n : rig.sounding)
                {
                    ASSERT_LE (rig.clock - n.startedAt, longestNoteSamples + blockSize) << "a sent note hangs on channel " << n.channel;
                    const auto part = std::find_if (partTable.begin(), partTable.end(), [&n] (auto& p) { return p.midiChannel == n.channel; });
                    ASSERT_NE (part, partTable.end()) << "a note sent on channel " << n.channel;
                    ASSERT_FALSE (volumes[(size_t) partIndex (part->part)] == 0.0f && n.startedAt == rig.clock - blockSize)
                        << "a part at volume 0 sent a note";
                }
            }
        }

        rig.player.stopPlayback();
        rig.play (1);
        EXPECT_TRUE (rig.soundingNow().empty());
    }
}

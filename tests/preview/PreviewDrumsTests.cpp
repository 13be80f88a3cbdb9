// The drums in the preview: heard through the drum kit (the drums' own sound) in PLAY ALL
// and PLAY DRUMS, any part on any sound, the drums on channel 10 with MIDI out, and a
// change of the drums' sound while they play.

#include "PreviewTestSupport.h"

#include "model/DrumMap.h"
#include "preview/DrumKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace previewtest;

namespace
{
    constexpr int block = 512;

    // Two bars: a chord throughout, and a beat of kick, snare and closed hats, with an open
    // hat over the first two steps, which the closed hat on step 2 cuts.
    MusicalState chordAndBeat()
    {
        auto state = emptyState (2);
        state.chords = { chord ({ 60, 64, 67 }, 0, 32) };
        state.drums = { note (drumMap::openHat, 0, 2, 100), note (drumMap::kick, 0, 1, 120) };
        for (int step = 2; step < 32; step += 2)
        {
            const auto pitch = step % 4 == 2 ? drumMap::closedHat : step % 8 == 0 ? drumMap::kick : drumMap::snare;
            state.drums.push_back (note (pitch, step, 1, step % 4 == 2 ? 80 : 110));
        }
        return state;
    }

    struct VoiceCount
    {
        int active = 0;    // sounding, a ring-out included
        int keysDown = 0;  // started and not yet ended by a note-off
    };

    VoiceCount voicesOf (juce::Synthesiser& synth)
    {
        VoiceCount count;
        for (int i = 0; i < synth.getNumVoices(); ++i)
        {
            count.active += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
            count.keysDown += synth.getVoice (i)->isKeyDown() ? 1 : 0;
        }
        return count;
    }

    VoiceCount voicesOfEverySound (PreviewPlayer& player)
    {
        VoiceCount total;
        for (int sound = 0; sound < numPreviewSounds; ++sound)
        {
            const auto count = voicesOf (player.getSynthesiser (sound));
            total.active += count.active;
            total.keysDown += count.keysDown;
        }
        return total;
    }

    // The instruments the drum kit's voices sound.
    std::multiset<int> kitInstruments (PreviewPlayer& player)
    {
        std::multiset<int> instruments;
        auto& kit = player.getSynthesiser (drumKitSound);
        for (int i = 0; i < kit.getNumVoices(); ++i)
            if (auto* voice = dynamic_cast<DrumKitVoice*> (kit.getVoice (i)); voice != nullptr && voice->isVoiceActive())
                instruments.insert (drumMap::instruments[(size_t) voice->getInstrument()].pitch);
        return instruments;
    }

    float play (PreviewPlayer& player, int blocks, juce::MidiBuffer* midi = nullptr)
    {
        juce::AudioBuffer<float> buffer (2, block);
        float loudest = 0.0f;
        for (int i = 0; i < blocks; ++i)
        {
            player.process (buffer, {}, midi);
            loudest = std::max (loudest, buffer.getMagnitude (0, block));
        }
        return loudest;
    }
}

// PLAY ALL and PLAY DRUMS: the drums sound on the drum kit, its voices the drum map's
// instruments (the chord on the piano only in PLAY ALL); a stop ends every voice at once.
TEST (PreviewDrums, TheDrumsSoundThroughTheKitInPlayAllAndPlayDrumsAndAStopEndsThem)
{
    for (const auto kind : { TrackKind::All, TrackKind::Drums })
    {
        SCOPED_TRACE (kind == TrackKind::All ? "PLAY ALL" : "PLAY DRUMS");
        PreviewPlayer player;
        player.prepare (rate);
        ASSERT_EQ (player.getTrackSound (Part::Drums), drumKitSound);

        player.startPlayback (kind, chordAndBeat());
        EXPECT_GT (play (player, 2), 0.01f);
        EXPECT_EQ (kitInstruments (player), (std::multiset<int> { drumMap::kick, drumMap::openHat }));
        EXPECT_EQ (voicesOf (player.getSynthesiser (pianoSound)).active, kind == TrackKind::All ? 3 : 0);

        play (player, 17);   // half a step past the closed hat on step 2
        EXPECT_EQ (kitInstruments (player).count (drumMap::closedHat), 1u);
        EXPECT_EQ (kitInstruments (player).count (drumMap::openHat), 0u) << "the closed hat cuts the open one";

        player.stopPlayback();
        EXPECT_EQ (play (player, 1), 0.0f);
        EXPECT_EQ (voicesOfEverySound (player).active, 0);
    }
}

// Any part may choose any sound: a melody on the drum kit sounds only its notes on the drum
// map; the drums on the piano play their instruments' pitches as notes. Drawing a drum note
// auditions it through the kit.
TEST (PreviewDrums, AnyPartMayChooseAnySound)
{
    PreviewPlayer player;
    player.prepare (rate);
    auto state = emptyState (2);
    state.melody = { note (drumMap::snare, 0, 4, 100), note (60, 0, 4, 100), note (drumMap::ride, 0, 4, 100) };
    state.drums = { note (drumMap::kick, 0, 4, 100), note (drumMap::crash, 0, 4, 100) };

    player.setTrackSound (Part::Melody, drumKitSound);
    player.setTrackSound (Part::Drums, pianoSound);
    player.startPlayback (TrackKind::All, state);
    play (player, 1);

    EXPECT_EQ (kitInstruments (player), (std::multiset<int> { drumMap::snare, drumMap::ride }));
    std::multiset<int> pianoNotes;
    auto& piano = player.getSynthesiser (pianoSound);
    for (int i = 0; i < piano.getNumVoices(); ++i)
        if (piano.getVoice (i)->isVoiceActive())
            pianoNotes.insert (piano.getVoice (i)->getCurrentlyPlayingNote());
    EXPECT_EQ (pianoNotes, (std::multiset<int> { drumMap::kick, drumMap::crash }));

    player.stopPlayback();
    player.setTrackSound (Part::Drums, drumKitSound);
    play (player, 1);
    player.audition (Part::Drums, drumMap::clap, 100);
    play (player, 1);
    EXPECT_EQ (kitInstruments (player), (std::multiset<int> { drumMap::clap }));
}

// With MIDI out the drums leave on channel 10, the schedule's events exactly; a stop in the
// middle of a hit and a bypassed block each end what sounds there with its note-off and All
// Notes Off on channel 10, and every note-on sent has its note-off.
TEST (PreviewDrums, MidiOutSendsTheDrumsOnChannel10AndAStopOrABypassEndsThem)
{
    for (const bool bypass : { false, true })
    {
        SCOPED_TRACE (bypass ? "bypass" : "stop");
        PreviewPlayer player;
        player.prepare (rate);
        player.setMidiOut (true);
        juce::MidiBuffer midi;
        midi.ensureSize (16 * 1024);

        std::map<int, int> sounding;   // by pitch, on channel 10
        std::vector<juce::MidiMessage> sent;
        const auto collect = [&]
        {
            for (const auto metadata : midi)
            {
                const auto m = metadata.getMessage();
                sent.push_back (m);
                if (m.isNoteOn())
                    ++sounding[m.getNoteNumber()];
                else if (m.isNoteOff())
                {
                    ASSERT_GT (sounding[m.getNoteNumber()]--, 0) << "a note-off without its note-on";
                }
            }
            midi.clear();
        };

        const auto state = chordAndBeat();
        player.startPlayback (TrackKind::Drums, state);
        for (int i = 0; i < 8; ++i)   // past the kick's one step, inside the open hat's two
        {
            EXPECT_EQ (play (player, 1, &midi), 0.0f);
            collect();
        }

        std::vector<ScheduledNote> schedule;
        buildSchedule (state, TrackKind::Drums, samplesPerStep, schedule);
        ASSERT_GE (sent.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (sent[i].getChannel(), drumMap::channel);
            EXPECT_EQ (sent[i].getNoteNumber(), schedule[i].pitch);
            EXPECT_EQ (sent[i].isNoteOn(), schedule[i].isNoteOn);
        }
        EXPECT_EQ (sounding[drumMap::openHat], 1);

        sent.clear();
        if (bypass)
            player.processBypassed (&midi);
        else
        {
            player.stopPlayback();
            play (player, 1, &midi);
        }
        collect();

        EXPECT_EQ (sounding[drumMap::openHat], 0);
        EXPECT_TRUE (std::any_of (sent.begin(), sent.end(), [] (auto& m) { return m.isAllNotesOff() && m.getChannel() == drumMap::channel; }));
        for (const auto& m : sent)
            EXPECT_FALSE (m.isNoteOn());
        for (const auto& [pitch, count] : sounding)
            EXPECT_EQ (count, 0) << "pitch " << pitch << " never ended";
    }
}

// The drums' sound changes while a hit rings: the kit's hits ring out as they would have
// (nothing is cut, so nothing clicks), a pitched sound's notes fade with their release, the
// next hits play on the new sound, and no key is left down.
TEST (PreviewDrums, ASoundChangeWhileTheDrumsPlayNeitherHangsANoteNorClicks)
{
    struct Case { int from, to; };
    for (const auto c : { Case { drumKitSound, pianoSound }, Case { pianoSound, drumKitSound }, Case { drumKitSound, padSound } })
    {
        SCOPED_TRACE (testing::Message() << "from sound " << c.from << " to " << c.to);
        const auto state = chordAndBeat();

        // The same preview twice, one with the change and one without.
        PreviewPlayer changed, unchanged;
        for (auto* player : { &changed, &unchanged })
        {
            player->prepare (rate);
            player->setTrackSound (Part::Drums, c.from);
            player->startPlayback (TrackKind::Drums, state);
        }

        juce::AudioBuffer<float> a (2, block), b (2, block);
        const auto playBoth = [&] { changed.process (a); unchanged.process (b); };
        for (int i = 0; i < 5; ++i)   // into the open hat, before step 2
            playBoth();

        changed.setTrackSound (Part::Drums, c.to);

        // Until the next hit (the closed hat on step 2) the two differ only by the fade of
        // the changed sound's notes: smoothly, from nothing.
        const auto nextHit = sampleAt (2);
        float lastDifference = 0.0f, largestJump = 0.0f;
        for (std::int64_t played = 5 * block; played + block <= nextHit; played += block)
        {
            playBoth();
            for (int i = 0; i < block; ++i)
            {
                const auto difference = a.getSample (0, i) - b.getSample (0, i);
                largestJump = std::max (largestJump, std::abs (difference - lastDifference));
                lastDifference = difference;
            }
        }
        EXPECT_LT (largestJump, 0.01f);
        if (c.from == drumKitSound)
        {
            EXPECT_EQ (largestJump, 0.0f) << "the kit's hits ring out untouched";
        }

        // The next hit sounds on the new sound only.
        for (int i = 0; i < 4; ++i)
            playBoth();
        EXPECT_GT (voicesOf (changed.getSynthesiser (c.to)).active, 0);
        EXPECT_EQ (voicesOf (changed.getSynthesiser (c.from)).keysDown, 0);

        // Every hit ends with its note-off: past the last one, no key is down anywhere.
        while (changed.isPlaying() && changed.getPlayStep() < 31.5f)
            changed.process (a);
        EXPECT_EQ (voicesOfEverySound (changed).keysDown, 0);
    }
}

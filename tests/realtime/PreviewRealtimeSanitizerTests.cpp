// The preview's audio-thread work, PreviewPlayer::process, run inside
// RealtimeSanitizer's real-time regions: any allocation, lock (but a
// synthesiser's own), sleep or blocking system call aborts the test binary.

#include "RealtimeChecks.h"
#include "PreviewTestSupport.h"
#include "generation/DrumGenerator.h"
#include "model/DrumMap.h"
#include "preview/DrumKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

using namespace previewtest;
using realtime::RealtimeRegion;

namespace
{
    static_assert (numPreviewSounds <= realtime::maxSynthesisers, "every synthesiser of the preview, the drum kit's too, is checked inside");

    // Checks run inside the player's synthesiser calls too, except for the lock.
    void checkInsideSynthesisers (PreviewPlayer& player)
    {
        juce::Synthesiser* synths[numPreviewSounds];
        for (int sound = 0; sound < numPreviewSounds; ++sound)
            synths[sound] = &player.getSynthesiser (sound);
        realtime::checkInsideSynthesiserCalls (synths, numPreviewSounds);
    }

    void stopCheckingInsideSynthesisers()
    {
        realtime::checkInsideSynthesiserCalls (nullptr, 0);
    }

    float peakOf (const juce::AudioBuffer<float>& buffer)
    {
        return buffer.getMagnitude (0, buffer.getNumSamples());
    }

    // Pitches 97..108: above everything the dense idea plays.
    constexpr int firstHeldPitch = 97;

    // The kit's instruments the dense idea does not strike on its first step (it strikes
    // the first, sixth and eighth of drumMap::instruments there).
    constexpr int instrumentsNotOnStepZero[] = { 1, 2, 3, 4, 6, 8, 9, 10, 11 };

    // Starts a held note on every voice of every pitched synthesiser (84 voices busy) and a
    // hit on each of the drum kit's 16 voices, none of them an instrument of the dense
    // idea's first step.
    void occupyAllVoices (PreviewPlayer& player)
    {
        for (int sound = 0; sound < numPitchedPreviewSounds; ++sound)
            for (int v = 0; v < PreviewPlayer::voicesPerSound; ++v)
                player.getSynthesiser (sound).noteOn (1, firstHeldPitch + v, 0.8f);

        auto& kit = player.getSynthesiser (drumKitSound);
        for (int v = 0; v < drumKitVoices; ++v)
        {
            const auto instrument = instrumentsNotOnStepZero[(size_t) v % std::size (instrumentsNotOnStepZero)];
            kit.noteOn (1, drumMap::instruments[(size_t) instrument].pitch, 0.8f);
        }
    }

    int activeVoices (juce::Synthesiser& synth)
    {
        int active = 0;
        for (int v = 0; v < synth.getNumVoices(); ++v)
            active += synth.getVoice (v)->isVoiceActive() ? 1 : 0;
        return active;
    }

    // Whether a voice of the kit plays the instrument of `pitch`.
    bool kitPlays (PreviewPlayer& player, int pitch)
    {
        auto& kit = player.getSynthesiser (drumKitSound);
        for (int v = 0; v < kit.getNumVoices(); ++v)
            if (auto* voice = dynamic_cast<DrumKitVoice*> (kit.getVoice (v)); voice != nullptr && voice->getInstrument() >= 0
                                                                              && drumMap::instruments[(size_t) voice->getInstrument()].pitch == pitch)
                return true;
        return false;
    }

    int voicesStillHolding (PreviewPlayer& player, int sound)
    {
        auto& synth = player.getSynthesiser (sound);
        int holding = 0;
        for (int v = 0; v < synth.getNumVoices(); ++v)
            holding += synth.getVoice (v)->getCurrentlyPlayingNote() >= firstHeldPitch ? 1 : 0;
        return holding;
    }

    // A plain juce::Synthesiser with the preview's voices and sound: its own voice
    // stealing frees and reallocates its list of candidates on every stolen note.
    juce::Synthesiser& frameworkSynthesiser()
    {
        static juce::Synthesiser synth;
        return synth;
    }

    // A voice that allocates whenever it renders: what the checks must catch
    // inside a synthesiser call.
    class AllocatingVoice final : public juce::SynthesiserVoice
    {
    public:
        bool canPlaySound (juce::SynthesiserSound*) override { return true; }
        void startNote (int, float, juce::SynthesiserSound*, int) override {}
        void stopNote (float, bool) override { clearCurrentNote(); }
        void pitchWheelMoved (int) override {}
        void controllerMoved (int, int) override {}
        void renderNextBlock (juce::AudioBuffer<float>&, int, int) override
        {
            scratch = std::malloc (64);
            std::free (scratch);
        }
        using juce::SynthesiserVoice::renderNextBlock;

        void* volatile scratch = nullptr;
    };

    // What a test's audio thread works with, all made outside any region.
    struct AudioRig
    {
        PreviewPlayer player;
        juce::AudioBuffer<float> buffer { 2, 512 };
    };
}

// The check itself: each of these, made by a thread in a real-time region,
// aborts the process with the sanitizer's report.
TEST (RealtimeSanitizerDeathTest, AbortsOnWhatTheAudioThreadMustNotDo)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    using RigStep = std::function<void (AudioRig&)>;
    static void* volatile escape = nullptr;   // keeps the compiler from eliding the allocations below
    juce::ignoreUnused (escape);

    struct Case
    {
        const char* what;
        RigStep setUp;     // outside the region
        RigStep action;    // inside it
        const char* report;
    };

    const RigStep nothing = [] (AudioRig&) {};

    const Case cases[] = {
        { "operator new", nothing,
          [] (AudioRig&) { auto* p = new int (1); escape = p; delete p; },
          "unsafe function `malloc`" },
        { "a growing std::vector", nothing,
          [] (AudioRig&) { std::vector<int> v; v.push_back (1); escape = v.data(); },
          "unsafe function `malloc`" },
        { "a lock that is not a synthesiser's", nothing,
          [] (AudioRig&) { static std::mutex m; const std::scoped_lock l (m); },
          "unsafe function `pthread_mutex_lock`" },
        { "a sleep", nothing,
          [] (AudioRig&) { std::this_thread::sleep_for (std::chrono::microseconds (10)); },
          "unsafe function `nanosleep`" },
        { "a synthesiser's lock outside the player's exemption", nothing,
          [] (AudioRig& rig) { rig.player.getSynthesiser (0).allNotesOff (1, false); },
          "unsafe function `pthread_mutex_lock`" },
        { "an allocation by a voice the player renders",
          [] (AudioRig& rig)
          {
              auto& synth = rig.player.getSynthesiser (pianoSound);
              synth.clearVoices();
              synth.addVoice (new AllocatingVoice());
              rig.player.prepare (rate);
              rig.player.startPlayback (TrackKind::Chords, emptyState (2));
              checkInsideSynthesisers (rig.player);
          },
          [] (AudioRig& rig) { rig.player.process (rig.buffer); },
          "unsafe function `malloc`" },
        { "the framework's own voice stealing",
          [] (AudioRig&)
          {
              auto& synth = frameworkSynthesiser();
              for (int v = 0; v < PreviewPlayer::voicesPerSound; ++v)
                  synth.addVoice (new SimplePianoVoice());
              synth.addSound (new SimplePianoSound (pianoSound));
              synth.setCurrentPlaybackSampleRate (rate);
              for (int v = 0; v < PreviewPlayer::voicesPerSound; ++v)
                  synth.noteOn (1, firstHeldPitch + v, 0.8f);
              juce::Synthesiser* const synths[] = { &synth };
              realtime::checkInsideSynthesiserCalls (synths, 1);
          },
          [] (AudioRig&)
          {
              const realtime::ScopedExemption likeThePlayer;
              frameworkSynthesiser().noteOn (1, 60, 0.8f);
          },
          "unsafe function `(malloc|realloc|free)`" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_DEATH (
            {
                AudioRig rig;
                c.setUp (rig);
                const RealtimeRegion region;
                c.action (rig);
            },
            c.report);
    }
}

// A looped all-parts preview (the five parts, the drums on the drum kit) on an audio
// thread that processes every block in a real-time region, while the message thread
// restarts and rebuilds it, switches parts, changes sounds (the drums' from the kit and
// back), volumes and the sample rate, stops and starts it. Covers the hand-over of new
// passes, the in-place restart at the end of each pass (retimed after the rate change),
// the silencing after a stop and, inside the synthesisers, note starts, stops and voice
// stealing, the kit's cuts and ring-outs too.
TEST (PreviewUnderRealtimeSanitizer, LoopedPreviewWhileTheMessageThreadSendsCommands)
{
    AudioRig rig;
    auto& player = rig.player;
    player.prepare (rate);
    player.setLoopEnabled (true);
    checkInsideSynthesisers (player);

    const auto state = denseState();
    player.startPlayback (TrackKind::All, state);

    const int passBlocks = (int) (roundUpToBlocks (sampleAt (32), 512) / 512);
    std::atomic<int> blocks { 0 };
    std::atomic<bool> done { false };
    float peak = 0.0f;

    std::thread audio ([&]
    {
        while (! done.load())
        {
            {
                const RealtimeRegion region;
                player.process (rig.buffer);
            }
            peak = std::max (peak, peakOf (rig.buffer));
            blocks.fetch_add (1);
        }
    });

    auto waitForBlocks = [&blocks] (int count)
    {
        while (blocks.load() < count)
            std::this_thread::yield();
    };

    waitForBlocks (passBlocks + 10);            // a looped restart
    player.prepare (48000.0);
    waitForBlocks (3 * passBlocks);             // a restart that retimes the schedule
    player.setTrackSound (Part::Melody, padSound);
    player.setTrackSound (Part::Drums, pianoSound);
    player.setTrackVolume (Part::Arp, 0.3f);
    player.rebuildSchedule (TrackKind::All, 20, state);
    waitForBlocks (4 * passBlocks);
    player.setTrackSound (Part::Drums, drumKitSound);
    player.startPlayback (TrackKind::Drums, state);
    waitForBlocks (4 * passBlocks + 30);
    player.startPlayback (TrackKind::Arp, state);
    waitForBlocks (4 * passBlocks + 50);
    player.stopPlayback();
    waitForBlocks (4 * passBlocks + 60);
    player.setLoopEnabled (false);
    player.startPlayback (TrackKind::All, state);
    waitForBlocks (blocks.load() + 2 * passBlocks);   // the end of a pass without looping

    done.store (true);
    audio.join();
    stopCheckingInsideSynthesisers();

    EXPECT_GT (peak, 0.01f);                    // the preview really sounded
    EXPECT_FALSE (player.isPlaying());
}

// The host's transport drives the preview and its notes go to the host's MIDI: the
// play head read every block (a position only every third), locked playback with its
// wraps, jumps, tempo changes and transport stops, MIDI out with its releases and the
// hand-over of the host's MIDI, all in real-time regions while the message thread
// switches MIDI out and host sync, rebuilds, starts and stops.
TEST (PreviewUnderRealtimeSanitizer, FollowingTheHostIntoItsMidi)
{
    PreviewPlayer player;
    player.prepare (rate);
    checkInsideSynthesisers (player);
    const auto state = denseState();
    player.setMidiOut (true);
    player.setHostSync (true, state);
    HostedAudioThread host (player);

    std::atomic<int> blocks { 0 };
    std::atomic<bool> done { false };
    int midiEvents = 0;

    std::thread audio ([&]
    {
        while (! done.load())
        {
            {
                const RealtimeRegion region;
                host.processBlock();
            }
            midiEvents += host.midi.getNumEvents();
            blocks.fetch_add (1);
        }
    });

    auto waitForBlocks = [&blocks] (int count)
    {
        while (blocks.load() < count)
            std::this_thread::yield();
    };

    host.capture.arm (2);
    waitForBlocks (250);
    player.rebuildSchedule (TrackKind::All, 0, state);
    waitForBlocks (350);
    player.startPlayback (TrackKind::Drums, state);
    waitForBlocks (400);
    player.setMidiOut (false);
    waitForBlocks (500);
    player.setMidiOut (true);
    player.stopPlayback();
    waitForBlocks (600);
    player.startPlayback (TrackKind::Arp, state);
    player.release();
    waitForBlocks (800);

    done.store (true);
    audio.join();
    stopCheckingInsideSynthesisers();

    EXPECT_GT (midiEvents, 800 + 100);   // the host's own and the preview's
}

// All 84 voices of the pitched sounds busy with held notes, and the kit's 16 with hits:
// every note the preview starts takes over a sounding voice, first on the synthesisers
// of the parts' initial sounds (the drums' first hits on the kit), then, with the parts
// moved to the three other pitched sounds (the drums on one of them) and all voices
// taken again, on those.
TEST (PreviewUnderRealtimeSanitizer, VoiceStealingWithAllVoicesBusy)
{
    AudioRig rig;
    auto& player = rig.player;
    player.prepare (rate);
    checkInsideSynthesisers (player);
    const auto state = denseState();

    // Half a pass (the dense idea starts notes on every part from step 0), then
    // the rest of it, to the stop at its end.
    auto playWithAllVoicesBusy = [&] (std::initializer_list<int> soundsInUse)
    {
        occupyAllVoices (player);
        ASSERT_EQ (activeVoices (player.getSynthesiser (drumKitSound)), drumKitVoices);
        player.startPlayback (TrackKind::All, state);

        const int halfPass = (int) (sampleAt (16) / rig.buffer.getNumSamples());
        {
            const RealtimeRegion region;
            player.process (rig.buffer);
        }

        // The step's kick found every voice of the kit busy.
        EXPECT_EQ (kitPlays (player, drumMap::kick), player.getTrackSound (Part::Drums) == drumKitSound);

        {
            const RealtimeRegion region;
            for (int block = 1; block < halfPass; ++block)
                player.process (rig.buffer);
        }

        for (const int sound : soundsInUse)
            EXPECT_LT (voicesStillHolding (player, sound), PreviewPlayer::voicesPerSound) << "no voice stolen on sound " << sound;

        const RealtimeRegion region;
        while (player.isPlaying())
            player.process (rig.buffer);
    };

    playWithAllVoicesBusy ({ pianoSound, electricPianoSound, bassSynthSound, pluckSound });

    player.setTrackSound (Part::Chords, softPianoSound);
    player.setTrackSound (Part::Melody, polySynthSound);
    player.setTrackSound (Part::Bass, padSound);
    player.setTrackSound (Part::Arp, padSound);
    player.setTrackSound (Part::Drums, polySynthSound);
    playWithAllVoicesBusy ({ softPianoSound, polySynthSound, padSound });

    stopCheckingInsideSynthesisers();
}

// The player's own exemption of its synthesiser calls, without the narrowing
// above: a whole pass, its note events and the silencing at its stop pass the check.
TEST (PreviewUnderRealtimeSanitizer, PlayerExemptsItsSynthesiserCalls)
{
    AudioRig rig;
    rig.player.prepare (rate);
    stopCheckingInsideSynthesisers();
    rig.player.startPlayback (TrackKind::All, denseState());

    const RealtimeRegion region;
    while (rig.player.isPlaying())
        rig.player.process (rig.buffer);
}

// The drum kit's voices: a busy Jungle part of 32 bars, every hit started, cut and rung
// out inside a synthesiser call on the audio thread, with the kit's 16 voices taken over
// again and again.
TEST (PreviewUnderRealtimeSanitizer, DrumKitPlaysABusyPartWithoutAllocatingOrLocking)
{
    juce::Synthesiser kit;
    loadDrumKit (kit);
    kit.setCurrentPlaybackSampleRate (rate);
    juce::Synthesiser* synths[] { &kit };
    realtime::checkInsideSynthesiserCalls (synths, 1);

    juce::Random random (7);
    const auto notes = generateDrums ("Jungle", 32, PartDensity::Busy, random);
    ASSERT_FALSE (notes.empty());

    constexpr int blockSize = 512;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    // The part, then two seconds for the last hits to ring out.
    const auto sampleOf = [] (const NoteEvent& note) { return (std::int64_t) (note.start * samplesPerStep); };
    const auto end = sampleOf (notes.back()) + (std::int64_t) (2.0 * rate);
    std::size_t next = 0;
    float peak = 0.0f;
    {
        const RealtimeRegion region;
        for (std::int64_t blockStart = 0; blockStart < end; blockStart += blockSize)
        {
            midi.clear();
            for (; next < notes.size() && sampleOf (notes[next]) < blockStart + blockSize; ++next)
                midi.addEvent (juce::MidiMessage::noteOn (drumMap::channel, notes[next].pitch, (juce::uint8) notes[next].velocity),
                               (int) (sampleOf (notes[next]) - blockStart));
            buffer.clear();
            {
                // As the player calls its synthesisers: the synthesiser's own lock is
                // exempt, what the voices do inside the call is checked.
                const realtime::ScopedExemption synthesiserCall;
                kit.renderNextBlock (buffer, midi, 0, blockSize);
            }
            peak = juce::jmax (peak, buffer.getMagnitude (0, blockSize));
        }
    }

    realtime::checkInsideSynthesiserCalls (nullptr, 0);
    EXPECT_GT (peak, 0.0f);
    EXPECT_LT (peak, 1.0f);
}

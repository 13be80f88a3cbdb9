#include "PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace previewtest;

// A long run of the message-thread / audio-thread exchange: the message thread
// replaces the schedule every millisecond and fires random commands in between,
// while the audio thread plays block after block. Meant for ThreadSanitizer
// (scripts/checks/tsan.sh runs it for 60 seconds); any build runs it briefly.
//
// Signature. Every state handed over has a generation number g, and every note of
// every part in it has the pitch signaturePitch (g). All events of one block come
// from the one pass the audio thread holds during that block, and that pass is the
// newest complete one published before the block began or a later one. So the
// note-ons reaching the synthesisers in one block must share one pitch, and that
// pitch must belong to a generation between the last publication finished before
// the block and the last one begun after it. And since every step of every state
// starts notes, a block longer than a step that plays throughout must start some
// unless it ends its pass. A schedule played while half built, or torn between two
// states, breaks one of these. (All states have the same length here: a looped
// pass restarts with the length last handed over, which may belong to a schedule
// still being built, and a pass longer than its notes would leave legitimate silence.)

namespace
{
    constexpr int signaturePitches = 85;   // 24..108, the pitches that survive the schedule's clamp

    int signaturePitch (std::uint64_t generation)
    {
        return 24 + (int) (generation % signaturePitches);
    }

    // Every part filled with notes of the generation's pitch on every step, 16 bars
    // long, so that building a schedule takes long enough for blocks to overlap it.
    MusicalState signedState (std::uint64_t generation)
    {
        auto state = emptyState (16);
        const int pitch = signaturePitch (generation);

        for (int start = 0; start < state.totalSteps(); ++start)
        {
            state.chords.push_back (chord ({ pitch, pitch }, start, 1));
            state.melody.push_back (note (pitch, start, 1, 100));
            state.bass.push_back (note (pitch, start, 1, 90));
            state.arp.push_back (note (pitch, start, 1, 80));
            state.drums.push_back (note (pitch, start, 1, 110));
        }
        return state;
    }

    // True on the thread that plays the blocks.
    thread_local bool onAudioThread = false;

    // What the synthesisers did during one block; only the audio thread writes it.
    struct BlockLog
    {
        std::vector<int> startedPitches;
        bool silencedHere = false;   // an all-notes-off from the player itself, as at the end of a pass
    };

    // Logs the pitch of each note it starts (notes start only while a synthesiser
    // renders, on the audio thread) and any silencing done by the audio thread. It
    // holds a released note until it is stolen or silenced, so that it is busy when
    // the player silences the synthesisers. Renders nothing.
    class SignatureVoice final : public juce::SynthesiserVoice
    {
    public:
        explicit SignatureVoice (BlockLog& logToUse) : log (logToUse) {}

        bool canPlaySound (juce::SynthesiserSound*) override { return true; }
        void startNote (int midiNote, float, juce::SynthesiserSound*, int) override { log.startedPitches.push_back (midiNote); }

        void stopNote (float, bool allowTailOff) override
        {
            if (allowTailOff)
                return;
            if (onAudioThread)
                log.silencedHere = true;
            clearCurrentNote();
        }

        void pitchWheelMoved (int) override {}
        void controllerMoved (int, int) override {}
        void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
        using juce::SynthesiserVoice::renderNextBlock;

    private:
        BlockLog& log;
    };

    double soakSeconds()
    {
        if (const char* text = std::getenv ("QUILLFOLD_EXCHANGE_SOAK_SECONDS"))
            return juce::jmax (0.1, std::atof (text));
        return 2.0;
    }
}

TEST (PreviewExchangeSoak, ScheduleReplacedEveryMillisecondIsNeverPlayedHalfBuilt)
{
    PreviewPlayer player;
    player.prepare (rate);

    BlockLog log;
    log.startedPitches.reserve (1 << 16);
    for (int sound = 0; sound < numPreviewSounds; ++sound)
    {
        auto& synth = player.getSynthesiser (sound);
        synth.clearVoices();
        for (int v = 0; v < 12; ++v)
            synth.addVoice (new SignatureVoice (log));
    }

    // The drum kit sounds only the drum map's pitches; here it takes every pitch, as the
    // signature needs.
    player.getSynthesiser (drumKitSound).clearSounds();
    player.getSynthesiser (drumKitSound).addSound (new SimplePianoSound (drumKitSound));

    // Starts, stops, sound and rate changes: the commands that restart the preview or
    // silence synthesisers from the message thread, counted before each.
    // An interruption is under way from before its command until after it returns: a
    // start, for one, changes the play state only at its end, after building its
    // schedule, while blocks of the old pass play on.
    std::atomic<std::uint64_t> generationBegun { 0 }, generationFinished { 0 }, interruptions { 0 },
                               interruptionsFinished { 0 };
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 }, signedBlocks { 0 }, uncheckedBlocks { 0 }, mixedBlocks { 0 }, foreignBlocks { 0 },
                     silentBlocks { 0 };

    std::thread audio ([&]
    {
        onAudioThread = true;

        // Every block is longer than a step at either rate in use, so it covers the
        // start of at least one step: a block that plays its pass throughout starts notes.
        const int sizes[] = { 4200, 4410, 5000, 8192 };
        juce::AudioBuffer<float> buffer (2, 8192);
        juce::Random random (5);
        std::uint64_t interruptionsAtLastNotes = 1;   // none yet

        while (! done.load())
        {
            buffer.setSize (2, sizes[random.nextInt (4)], false, false, true);
            log.startedPitches.clear();
            log.silencedHere = false;

            const auto interruptionsBefore = interruptions.load();
            const bool noneUnderWay = interruptionsFinished.load() == interruptionsBefore;
            const bool playingBefore = player.isPlaying();
            const auto oldest = generationFinished.load();
            player.process (buffer);
            const auto newest = generationBegun.load();
            const bool playedThroughout = playingBefore && player.isPlaying() && noneUnderWay
                                          && interruptions.load() == interruptionsBefore;

            ++blocks;
            if (log.startedPitches.empty())
            {
                // Playing all along, with busy voices (notes have started since the last
                // interruption), and the player did not silence the synthesisers (which
                // it does at the end of every pass), yet no note started: the pass was
                // missing its notes.
                if (playedThroughout && interruptionsBefore == interruptionsAtLastNotes && ! log.silencedHere)
                    ++silentBlocks;
                continue;
            }

            interruptionsAtLastNotes = interruptionsBefore;

            const int pitch = log.startedPitches.front();
            bool onePitch = true;
            for (const auto p : log.startedPitches)
                onePitch = onePitch && p == pitch;

            if (! onePitch)
            {
                ++mixedBlocks;
                continue;
            }

            // Too many publications during one block to tell generations apart by pitch.
            if (newest - oldest >= (std::uint64_t) signaturePitches)
            {
                ++uncheckedBlocks;
                continue;
            }

            bool known = false;
            for (auto g = oldest; g <= newest && ! known; ++g)
                known = signaturePitch (g) == pitch;

            ++(known ? signedBlocks : foreignBlocks);
        }
    });

    juce::Random random (77);
    std::uint64_t generation = 0;
    auto playKind = TrackKind::All;

    const auto interrupt = [&] (auto&& command)
    {
        ++interruptions;
        command();
        ++interruptionsFinished;
    };

    const auto publish = [&] (bool restart)
    {
        const auto state = signedState (++generation);
        generationBegun.store (generation);
        if (restart)
            interrupt ([&] { player.startPlayback (playKind, state); });
        else
        {
            player.rebuildSchedule (playKind, (int) player.getPlayStep() + random.nextInt (8) - 4, state);
        }
        generationFinished.store (generation);
    };

    publish (true);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (soakSeconds());
    auto nextReplacement = std::chrono::steady_clock::now();

    while (std::chrono::steady_clock::now() < end)
    {
        nextReplacement += std::chrono::milliseconds (1);
        std::this_thread::sleep_until (nextReplacement);
        publish (false);

        // A random command between replacements.
        switch (random.nextInt (40))
        {
            case 0:
                playKind = (TrackKind) random.nextInt (numParts + 1);
                publish (true);
                break;
            case 1:
                interrupt ([&] { player.stopPlayback(); });
                break;
            case 2:
                player.setTrackVolume (allParts[(size_t) random.nextInt (numParts)], random.nextFloat());
                break;
            case 3:
                interrupt ([&] { player.setTrackSound (allParts[(size_t) random.nextInt (numParts)], random.nextInt (numPreviewSounds)); });
                break;
            case 4:
                player.setLoopEnabled (random.nextBool());
                break;
            case 5:
                if (random.nextInt (10) == 0)
                    interrupt ([&] { player.prepare (random.nextBool() ? 44100.0 : 48000.0); });
                break;
            default:
                break;
        }

        // Keep a preview running most of the time, so that there is something to check.
        if (! player.isPlaying() && random.nextInt (4) == 0)
            publish (true);
    }

    done.store (true);
    audio.join();

    EXPECT_EQ (mixedBlocks.load(), 0) << "blocks whose notes came from two schedules";
    EXPECT_EQ (foreignBlocks.load(), 0) << "blocks playing a schedule that was not the newest complete one";
    EXPECT_EQ (silentBlocks.load(), 0) << "blocks within a pass in which no note started";
    EXPECT_GT (signedBlocks.load(), 0);
    std::printf ("%d blocks, %d with notes checked, %d too busy to check, %llu schedules handed over\n",
                 blocks.load(), signedBlocks.load(), uncheckedBlocks.load(), (unsigned long long) generation);
}

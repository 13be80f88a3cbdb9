#include "PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

using namespace previewtest;

namespace
{
    // A state made by hand: chords tiling the length with 0..5 pitches anywhere
    // in the MIDI range, and note lists with the odd negative start or zero length.
    MusicalState randomState (juce::Random& random)
    {
        auto state = emptyState (2 + random.nextInt (31));
        const int total = state.totalSteps();

        for (int start = 0; start < total;)
        {
            const int length = juce::jmin (total - start, 1 + random.nextInt (16));
            std::vector<std::int32_t> pitches;
            for (int i = random.nextInt (6); i > 0; --i)
                pitches.push_back (random.nextInt (128));
            state.chords.push_back (chord (pitches, start, length));
            start += length;
        }

        for (auto* part : { &state.melody, &state.bass, &state.arp, &state.drums })
            for (int i = random.nextInt (3 * total); i > 0; --i)
                part->push_back (note (random.nextInt (128), random.nextInt (total + 4) - 2, random.nextInt (9),
                                       1 + random.nextInt (127)));
        return state;
    }

    TrackKind randomKind (juce::Random& random) { return (TrackKind) random.nextInt (numParts + 1); }

    // The longest pass (32 bars, 512 steps) at the highest rate in use, read at the lowest, plus one block.
    const float maxPlayStep = 512.0f * 48000.0f / 44100.0f + 2048.0f / (float) samplesPerStep + 1.0f;
}

// One thread plays block after block while another fires thousands of random
// commands at the player. Nothing may crash, every position the editor could
// read must lie within a pass, and afterwards the player must still play a
// schedule exactly as a fresh player does.
TEST (PreviewPlayerStress, CommandsRacingTheAudioThread)
{
    PreviewPlayer player;
    player.prepare (rate);

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 }, badPositions { 0 }, badSamples { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 2048);
        juce::Random random (11);
        const int sizes[] = { 512, 2048, 64, 1, 0, 300 };

        while (! done.load())
        {
            const int numChannels = random.nextInt (8) == 0 ? 1 : 2;
            buffer.setSize (numChannels, sizes[random.nextInt (6)], false, false, true);
            player.process (buffer);

            const float step = player.getPlayStep();
            if (! (step == -1.0f || (step >= 0.0f && step <= maxPlayStep)))
                ++badPositions;

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)) || std::abs (buffer.getSample (ch, i)) > 20.0f)
                        ++badSamples;

            ++blocks;
        }
    });

    juce::Random random (2024);
    auto state = randomState (random);
    auto playKind = TrackKind::All;

    for (int command = 0; command < 4000; ++command)
    {
        switch (random.nextInt (10))
        {
            case 0: case 1:
                playKind = randomKind (random);
                player.startPlayback (playKind, state);
                break;
            case 2:
                player.stopPlayback();
                break;
            case 3: case 4:
                state = randomState (random);   // regenerated parts continue where the preview is
                player.rebuildSchedule (playKind, (int) player.getPlayStep() + random.nextInt (40) - 20, state);
                break;
            case 5:
                player.setTrackVolume (allParts[(size_t) random.nextInt (numParts)], random.nextFloat() * 1.4f - 0.2f);
                break;
            case 6:
                player.setTrackSound (allParts[(size_t) random.nextInt (numParts)], random.nextInt (9) - 1);
                break;
            case 7:
                player.setLoopEnabled (random.nextBool());
                break;
            case 8:
                player.setStateBars (2 + random.nextInt (31));
                break;
            default:
                if (random.nextInt (4) == 0)
                    player.prepare (random.nextBool() ? 44100.0 : 48000.0);
                (void) player.isPlaying();
                (void) player.getPlayTrack();
                (void) player.getTrackVolume (Part::Arp);
                break;
        }

        if (command % 8 == 0)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    done.store (true);
    audio.join();

    EXPECT_GT (blocks.load(), 1000);
    EXPECT_EQ (badPositions.load(), 0);
    EXPECT_EQ (badSamples.load(), 0);

    // The passes are intact: the churned player now plays like a fresh one.
    PreviewPlayer fresh;
    auto settle = [&state] (PreviewPlayer& p)
    {
        p.prepare (rate);
        p.stopPlayback();
        p.setLoopEnabled (false);
        for (auto part : allParts)
        {
            p.setTrackVolume (part, 1.0f);
            p.setTrackSound (part, PreviewPlayer::initialSoundOf (part));
        }
        p.startPlayback (TrackKind::All, state);
    };
    settle (player);
    settle (fresh);

    juce::AudioBuffer<float> churned (2, 512), reference (2, 512);
    for (int block = 0; block < 400; ++block)
    {
        player.process (churned);
        fresh.process (reference);
        ASSERT_EQ (0, std::memcmp (churned.getReadPointer (0), reference.getReadPointer (0), 512 * sizeof (float))) << block;
        ASSERT_EQ (player.getPlayStep(), fresh.getPlayStep());
    }
}

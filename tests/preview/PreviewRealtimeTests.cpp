// Audits what the audio thread does inside PreviewPlayer::process with the audit of
// AudioThreadAudit.h: no allocation, no free and no lock but the synthesisers' own.

#include "AudioThreadAudit.h"
#include "PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace previewtest;

namespace
{
    const char* const skipReason = "a sanitizer owns the allocator and the mutex functions; the audit runs in the normal build.";
}

TEST (PreviewRealtime, TheAuditSeesAllocationsAndLocks)
{
    if (! audioThreadAudit::isAvailable())
        GTEST_SKIP() << skipReason;

    static void* volatile escape = nullptr;   // keeps the compiler from eliding the pairs below
    juce::ignoreUnused (escape);

    audioThreadAudit::begin();
    auto* p = new int (3);
    escape = p;
    delete p;
    void* block = std::malloc (64);
    escape = block;
    std::free (block);
    juce::CriticalSection section;
    section.enter();
    section.exit();
    const auto audit = audioThreadAudit::end();

    EXPECT_EQ (audit.allocations, 2);
    EXPECT_EQ (audit.frees, 2);
    EXPECT_EQ (audit.locks, 1);
}

// The audio thread plays several looped passes (each ending in the in-place
// restart, one of them after a rate change) while the message thread switches
// parts, stops and starts, rebuilds, changes sounds and volumes. The audio
// thread must allocate and free nothing and take no lock but the synthesisers' own.
TEST (PreviewRealtime, AudioThreadNeitherAllocatesNorTakesForeignLocks)
{
    if (! audioThreadAudit::isAvailable())
        GTEST_SKIP() << skipReason;

    PreviewPlayer player;
    player.prepare (rate);
    player.setLoopEnabled (true);
    auto state = denseState();
    state.feel = { 80, StrumDirection::Alternating, 90, 60, { true, true, true, true, true } };   // joins that send notes early
    player.startPlayback (TrackKind::All, state);

    const int passBlocks = (int) (roundUpToBlocks (sampleAt (32), 512) / 512);
    std::atomic<int> blocks { 0 };
    std::atomic<bool> done { false };
    audioThreadAudit::Result audit {};

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        audioThreadAudit::begin();
        while (! done.load())
        {
            player.process (buffer);
            blocks.fetch_add (1);
        }
        audit = audioThreadAudit::end();
    });

    auto waitForBlocks = [&blocks] (int count)
    {
        while (blocks.load() < count)
            std::this_thread::yield();
    };

    waitForBlocks (passBlocks + 10);            // one looped restart
    player.prepare (48000.0);
    waitForBlocks (3 * passBlocks);             // a restart that retimes the schedule
    player.setTrackSound (Part::Melody, pianoSound);
    player.setTrackSound (Part::Drums, padSound);   // the kit's hits ring out, the drums go on on the pad
    player.setTrackVolume (Part::Arp, 0.3f);
    player.rebuildSchedule (TrackKind::All, 20, state);
    waitForBlocks (4 * passBlocks);
    player.setTrackSound (Part::Drums, drumKitSound);
    player.startPlayback (TrackKind::Arp, state);
    waitForBlocks (4 * passBlocks + 50);
    player.startPlayback (TrackKind::Drums, state);
    waitForBlocks (5 * passBlocks);
    player.stopPlayback();
    player.startPlayback (TrackKind::All, state);
    waitForBlocks (6 * passBlocks);

    done.store (true);
    audio.join();

    EXPECT_EQ (audit.allocations, 0);
    EXPECT_EQ (audit.frees, 0);

    EXPECT_GT (audit.locks, 0);   // rendering takes the synthesisers' locks
    EXPECT_EQ (foreignLocks (player, audit), 0);
}

// The same with the host's transport driving the preview and its notes going to the
// host's MIDI: reading the play head, the locked playback with its wraps, jumps and
// tempo changes, MIDI out and its releases, the hand-over of the host's MIDI.
TEST (PreviewRealtime, FollowingTheHostIntoItsMidiNeitherAllocatesNorTakesForeignLocks)
{
    if (! audioThreadAudit::isAvailable())
        GTEST_SKIP() << skipReason;

    PreviewPlayer player;
    player.prepare (rate);
    auto state = denseState();
    state.feel = { 80, StrumDirection::Down, 90, 60, { true, true, true, true, true } };   // jumps that send notes early
    player.setMidiOut (true);
    player.setHostSync (true, state);
    HostedAudioThread host (player);

    std::atomic<int> blocks { 0 };
    std::atomic<bool> done { false };
    audioThreadAudit::Result audit {};

    std::thread audio ([&]
    {
        audioThreadAudit::begin();
        while (! done.load())
        {
            host.processBlock();
            blocks.fetch_add (1);
        }
        audit = audioThreadAudit::end();
    });

    auto waitForBlocks = [&blocks] (int count)
    {
        while (blocks.load() < count)
            std::this_thread::yield();
    };

    host.capture.arm (2);
    waitForBlocks (250);
    player.rebuildSchedule (TrackKind::All, 0, state);
    waitForBlocks (400);
    player.startPlayback (TrackKind::Bass, state);
    waitForBlocks (450);
    player.startPlayback (TrackKind::Drums, state);
    waitForBlocks (500);
    player.setMidiOut (false);
    waitForBlocks (600);
    player.setMidiOut (true);
    player.stopPlayback();
    waitForBlocks (700);
    player.setHostSync (false, state);
    player.startPlayback (TrackKind::All, state);
    waitForBlocks (800);
    player.setHostSync (true, state);
    player.release();
    waitForBlocks (1000);

    done.store (true);
    audio.join();

    EXPECT_EQ (audit.allocations, 0);
    EXPECT_EQ (audit.frees, 0);

    EXPECT_EQ (foreignLocks (player, audit), 0);
}

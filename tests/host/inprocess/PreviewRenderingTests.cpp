// The running preview as a host receives it: at every common rate and block size,
// split into blocks in any way, and after it stops.

#include "PreviewDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    using hosttest::BlockDriver;

    const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    constexpr int randomSizes = 0;   // stands for random block sizes in the tables below

    // The largest level a voice keeps before its release ends it, times the largest
    // waveform sum: what "silent" means for the preview's output.
    constexpr float silenceLevel = 1.3e-4f;

    int nextSize (int blockSize, juce::Random& rng, int maximum)
    {
        return blockSize == randomSizes ? hosttest::randomBlockSize (rng, maximum) : blockSize;
    }
}

TEST (PreviewProcessing, CleanBoundedAudioAtEveryRateAndBlockSizeAndStopsInTheBlockThatReachesTheEnd)
{
    SorvelAudioProcessor p;
    hosttest::useShortIdea (p);
    juce::Random rng (31);

    for (double rate : sampleRates)
    {
        p.prepareToPlay (rate, 4096);
        const auto passLength = hosttest::shortPassLength (rate);

        for (int blockSize : { 1, 17, 64, 512, 1024, 4096, randomSizes })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + (blockSize == randomSizes ? juce::String ("random size") : juce::String (blockSize)));

            BlockDriver stopped (p, 4096);
            for (int block = 0; block < 4; ++block)
                stopped.process (nextSize (blockSize, rng, 4096));
            EXPECT_TRUE (stopped.stats.isClean()) << stopped.stats;
            EXPECT_EQ (stopped.stats.peak, 0.0f);

            p.startPlayback (TrackKind::All);
            BlockDriver playing (p, 4096);
            int lastBlock = 0;
            while (p.isPlaying() && playing.samplesProcessed < passLength + 8192)
            {
                const int n = nextSize (blockSize, rng, 4096);
                playing.process (n);
                lastBlock = n > 0 ? n : lastBlock;
            }

            EXPECT_FALSE (p.isPlaying());
            EXPECT_EQ (p.getPlayStep(), -1.0f);
            EXPECT_TRUE (playing.stats.isClean()) << playing.stats;
            EXPECT_LE (playing.stats.peak, hosttest::maxPreviewPeak);
            EXPECT_GT (playing.stats.peak, 0.01f) << "the preview did not sound";

            // The pass is over at the end of the block in which its end is reached.
            EXPECT_GE (playing.samplesProcessed, passLength);
            EXPECT_LT (playing.samplesProcessed - lastBlock, passLength);

            BlockDriver after (p, 4096);
            while (after.samplesProcessed < (std::int64_t) (rate / 4))
                after.process (nextSize (blockSize, rng, 4096));
            EXPECT_TRUE (after.stats.isClean()) << after.stats;
            EXPECT_EQ (after.stats.peak, 0.0f);
        }
    }
}

// The output does not depend on how the host cuts it into blocks: the voices render
// sample by sample, every event reaches its synthesiser at its own sample, and a looped
// pass ends at its own sample, where the next one starts. (Within one block the
// framework synthesiser applies an event that comes fewer than 32 samples after the
// previous event early, at that event's sample, which would make the result depend on
// the split; but the events of the preview lie at least a step apart, 1,900 samples at
// 22.05 kHz, or on the same sample.) So renderings in blocks of 512, of 32 and of random
// sizes (empty ones among them) agree sample for sample over three passes and more.
TEST (PreviewSplitInvariance, LoopedPassesMatchSampleForSampleWhateverTheBlocks)
{
    SorvelAudioProcessor p;
    hosttest::useShortIdea (p);
    p.prepareToPlay (44100.0, 512);
    p.setLoopEnabled (true);
    const auto passLength = hosttest::shortPassLength (44100.0);
    const auto samplesPerStep = PreviewTiming::samplesPerStep (44100.0);

    struct Rendering
    {
        juce::String name;
        std::vector<float> audio;
        std::vector<std::int64_t> passStarts;   // worked out from the play position
    };

    juce::Random rng (5);
    auto render = [&] (const juce::String& name, std::function<int()> nextBlock)
    {
        p.stopPlayback();
        p.startPlayback (TrackKind::All);

        BlockDriver driver (p, 512);
        driver.recording = true;
        Rendering r { name, {}, { 0 } };
        float lastStep = p.getPlayStep();

        while (driver.samplesProcessed < 3 * passLength + 2048)
        {
            driver.process (nextBlock());
            const float step = p.getPlayStep();
            if (step < lastStep)
                r.passStarts.push_back (driver.samplesProcessed - (std::int64_t) std::llround (step * samplesPerStep));
            lastStep = step;
        }

        EXPECT_TRUE (driver.stats.isClean()) << name << ": " << driver.stats;
        r.audio = std::move (driver.recorded);
        return r;
    };

    const auto oneBlockOf512 = render ("blocks of 512", [] { return 512; });
    const auto sixteenBlocksOf32 = render ("blocks of 32", [] { return 32; });
    const auto randomBlocks = render ("random blocks", [&] { return hosttest::randomBlockSize (rng, 512); });

    const auto& reference = oneBlockOf512;
    ASSERT_GT (*std::max_element (reference.audio.begin(), reference.audio.begin() + passLength), 0.01f);
    const std::vector<std::int64_t> everyPass { 0, passLength, 2 * passLength, 3 * passLength };

    for (const auto* r : { &oneBlockOf512, &sixteenBlocksOf32, &randomBlocks })
    {
        SCOPED_TRACE (r->name);
        ASSERT_EQ (r->passStarts.size(), everyPass.size());
        for (size_t pass = 0; pass < everyPass.size(); ++pass)
            EXPECT_NEAR ((double) r->passStarts[pass], (double) everyPass[pass], 1.0);

        const auto comparable = std::min (r->audio.size(), reference.audio.size());
        ASSERT_GE ((std::int64_t) comparable, 3 * passLength);
        const auto mismatch = std::mismatch (r->audio.begin(), r->audio.begin() + (std::ptrdiff_t) comparable, reference.audio.begin());
        EXPECT_EQ (mismatch.first - r->audio.begin(), (std::ptrdiff_t) comparable) << "the first sample that differs";
    }
}

TEST (PreviewSilence, TwentySecondsAfterEveryStopTheOutputStaysSilent)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;
    const int blocksInTwentySeconds = (int) std::ceil (20.0 * rate / blockSize);

    SorvelAudioProcessor p;
    hosttest::useShortIdea (p);
    p.setTrackSound (TrackKind::Chords, 5);   // "Pad" sustains until it is stopped
    p.prepareToPlay (rate, blockSize);

    // A stop at the end of a pass without looping.
    {
        p.startPlayback (TrackKind::All);
        BlockDriver playing (p, blockSize);
        while (p.isPlaying())
            playing.process (blockSize);
        EXPECT_GT (playing.stats.peak, 0.01f);

        BlockDriver after (p, blockSize);
        for (int block = 0; block < blocksInTwentySeconds; ++block)
            after.process (blockSize);
        EXPECT_TRUE (after.stats.isClean()) << after.stats;
        EXPECT_LT (after.stats.peak, silenceLevel);
    }

    // Stops from the message thread while the audio thread runs without pause. Every
    // block that begins after stopPlayback has returned must be silent.
    p.setLoopEnabled (true);
    constexpr int maxBlocks = 200000;
    std::vector<float> peaks ((size_t) maxBlocks, 0.0f);
    std::vector<char> clean ((size_t) maxBlocks, 1);
    std::atomic<int> started { 0 }, finished { 0 };
    std::atomic<bool> running { true };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random noise (3);

        while (running)
        {
            const int index = started.fetch_add (1);
            if (index >= maxBlocks)
                break;

            hosttest::fillWithNoise (buffer, noise);
            p.processBlock (buffer, midi);

            hosttest::SignalStats stats;
            stats.add (buffer);
            peaks[(size_t) index] = stats.peak;
            clean[(size_t) index] = stats.isClean() ? 1 : 0;
            finished.fetch_add (1);
        }
    });

    auto waitUntilFinished = [&] (int count)
    {
        while (finished.load() < juce::jmin (count, maxBlocks))
            std::this_thread::yield();
    };

    // Blocks [first, last) started after a stop and ended before the next start.
    std::vector<std::pair<int, int>> silentRanges;
    juce::Random rng (17);
    const TrackKind kinds[] = { TrackKind::All, TrackKind::Chords, TrackKind::Melody, TrackKind::Bass, TrackKind::Arp, TrackKind::Drums };

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        p.startPlayback (kinds[cycle % std::size (kinds)]);
        waitUntilFinished (finished.load() + 10 + rng.nextInt (100));
        p.stopPlayback();

        const int firstAfterStop = started.load();
        const int blocksToWait = cycle == 19 ? blocksInTwentySeconds : 1 + rng.nextInt (20);
        waitUntilFinished (firstAfterStop + blocksToWait);
        silentRanges.push_back ({ firstAfterStop, finished.load() });
    }

    running = false;
    audioThread.join();
    ASSERT_LT (finished.load(), maxBlocks);
    ASSERT_GE (silentRanges.back().second - silentRanges.back().first, blocksInTwentySeconds);

    float loudest = 0.0f;
    for (int i = 0; i < finished.load(); ++i)
        loudest = juce::jmax (loudest, peaks[(size_t) i]);
    EXPECT_GT (loudest, 0.01f) << "the preview never sounded";
    EXPECT_LE (loudest, hosttest::maxPreviewPeak);

    for (const auto& [first, last] : silentRanges)
    {
        int loudBlocks = 0, dirtyBlocks = 0;
        for (int i = first; i < last; ++i)
        {
            loudBlocks += peaks[(size_t) i] >= silenceLevel ? 1 : 0;
            dirtyBlocks += clean[(size_t) i] ? 0 : 1;
        }

        EXPECT_EQ (loudBlocks, 0) << "after the stop before block " << first;
        EXPECT_EQ (dirtyBlocks, 0) << "after the stop before block " << first;
    }
}

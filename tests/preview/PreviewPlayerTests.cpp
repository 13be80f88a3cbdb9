/*
 * Drives a preview player block by block, without a device or a second thread, and checks what it
 * plays against positions worked out from the step timing. Most cases build a small state by hand,
 * start playback, process a known number of 512-sample blocks, then compare the logged notes or
 * the reported play step. Expected values come from the same rounding helpers throughout, so
 * positions are compared exactly rather than within a tolerance, except where one is read back
 * from a float. Commands are issued between blocks, which fixes the sample at which each takes
 * effect.
 */
#include "PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace previewtest;

namespace
{
    using Kind = LoggedNote::Kind;

    // A prepared player whose synthesisers log every note that reaches them.
    struct RecordedPlayer
    {
        // Ties the player's synthesisers to this object's own log, which they go on writing to
        // with every block, so an instance has to stay where it was built while its player is in
        // use.
        RecordedPlayer()
        {
            player.prepare (rate);
            recordInto (player, log);
        }

        PreviewPlayer player;
        std::vector<LoggedNote> log;
    };

    // The chord fills all 32 steps, so its note-offs fall on the very sample where the pass ends.
    // Tests of stopping and looping rely on that coincidence.
    MusicalState twoBarChord()
    {
        auto state = emptyState (2);
        state.chords = { chord ({ 60, 64, 67 }, 0, 32) };
        return state;
    }

    // Divides in double and narrows to float last. The tests compare the result with getPlayStep
    // by plain equality, so another order of conversion could differ in the last bit and fail
    // them.
    float stepAfter (std::int64_t samples, double sps = samplesPerStep) { return (float) ((double) samples / sps); }

    int countActiveVoices (juce::Synthesiser& synth)
    {
        int active = 0;
        for (int i = 0; i < synth.getNumVoices(); ++i)
            active += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
        return active;
    }
}

// 250 blocks are 128,000 samples, enough to pass the chord's end at 121,655. One step is about
// 3801.72 samples, so step 16 falls at 60,827.6 and rounds to 60,828. The outer pitches 12 and 120
// are expected an octave inwards, at 24 and 108, and the note-offs must carry those moved pitches
// too, or the notes would never end.
TEST (PreviewPlayer, ChordAtStep16SoundsFromItsSampleToItsEnd)
{
    RecordedPlayer p;
    auto state = emptyState (8);
    state.chords = { chord ({ 12, 60, 120 }, 16, 16) };

    p.player.startPlayback (TrackKind::Chords, state);
    playBlocks (p.player, 250);

    const std::vector<LoggedNote> expected = {
        { pianoSound, 60828, 24, 54, Kind::on },   { pianoSound, 60828, 60, 54, Kind::on },
        { pianoSound, 60828, 108, 54, Kind::on },  { pianoSound, 121655, 24, 0, Kind::off },
        { pianoSound, 121655, 60, 0, Kind::off },  { pianoSound, 121655, 108, 0, Kind::off },
    };
    EXPECT_EQ (p.log, expected);
}

// (At volume 0 a part plays nothing at all: PreviewNoteEndingTests.)
TEST (PreviewPlayer, VelocityIsScaledByThePartVolumeAndClamped)
{
    // Each row hits another edge: 0.004 * 100 is 0.4 but must stay audible as 1, 300 is cut to
    // 127, and 0.75 * 2 is 1.5, which rounds up to 2.
    const struct { float volume; int velocity; int expected; } cases[] = {
        { 0.5f, 100, 50 }, { 0.004f, 100, 1 }, { 1.0f, 127, 127 }, { 1.0f, 300, 127 }, { 0.75f, 2, 2 },
    };

    for (const auto& c : cases)
    {
        RecordedPlayer p;
        auto state = emptyState (2);
        state.bass = { note (40, 0, 4, c.velocity) };

        p.player.setTrackVolume (Part::Bass, c.volume);
        p.player.startPlayback (TrackKind::Bass, state);
        playBlocks (p.player, 1);

        // One block covers 512 samples while the note lasts four steps, about 15,207, so the
        // note-on is the only entry there can be.
        ASSERT_EQ (p.log.size(), 1u);
        EXPECT_EQ (p.log[0].velocity, c.expected) << "velocity " << c.velocity << " at volume " << c.volume;
        EXPECT_EQ (p.log[0].sound, bassSynthSound);
    }
}

// Both notes have pitch 60 and meet at step 4. If the note-on went first, the note-off of the
// first note would cut the second one short as it began.
TEST (PreviewPlayer, NoteOffReachesTheSynthesiserBeforeANoteOnAtTheSameSample)
{
    RecordedPlayer p;
    auto state = emptyState (2);
    state.melody = { note (60, 0, 4, 100), note (60, 4, 4, 100) };

    p.player.startPlayback (TrackKind::Melody, state);
    playBlocks (p.player, 70);

    const std::vector<LoggedNote> expected = {
        { electricPianoSound, 0, 60, 100, Kind::on },   { electricPianoSound, sampleAt (4), 60, 0, Kind::off },
        { electricPianoSound, sampleAt (4), 60, 100, Kind::on }, { electricPianoSound, sampleAt (8), 60, 0, Kind::off },
    };
    EXPECT_EQ (p.log, expected);
}

TEST (PreviewPlayer, StopsAtTheEndOfTheBlockThatReachesTheEndOfThePass)
{
    RecordedPlayer p;
    p.player.startPlayback (TrackKind::Chords, twoBarChord());
    EXPECT_EQ (p.player.getPlayStep(), 0.0f);

    const std::int64_t end = sampleAt (32);   // 121,655
    juce::AudioBuffer<float> buffer (2, 512);

    // Counts the samples played once the coming process call is done, hence the start at 512.
    // After 237 blocks it is 121,344, still short of the end; block 238 brings it to 121,856, and
    // the player must have stopped by then.
    for (std::int64_t played = 512;; played += 512)
    {
        p.player.process (buffer);

        if (played < end)
        {
            ASSERT_TRUE (p.player.isPlaying()) << played;
            ASSERT_EQ (p.player.getPlayStep(), stepAfter (played));
            continue;
        }

        EXPECT_EQ (played, roundUpToBlocks (end, 512));
        EXPECT_FALSE (p.player.isPlaying());
        EXPECT_EQ (p.player.getPlayStep(), -1.0f);
        break;
    }

    EXPECT_EQ (onlyKind (p.log, Kind::off).size(), 3u);
    // The final block still delivers the note-offs at their exact sample, 201 samples before the
    // block's end, so stopping does not swallow them.
    EXPECT_EQ (onlyKind (p.log, Kind::off)[0].sample, end);

    // A command's rebuild arriving just after the stop leaves the position at -1.
    p.player.rebuildSchedule (TrackKind::Chords, 10, twoBarChord());
    EXPECT_FALSE (p.player.isPlaying());
    EXPECT_EQ (p.player.getPlayStep(), -1.0f);
}

TEST (PreviewPlayer, LoopingStartsEachPassAgainAtStepZero)
{
    RecordedPlayer p;
    p.player.setLoopEnabled (true);
    p.player.startPlayback (TrackKind::Chords, twoBarChord());

    const std::int64_t passLength = sampleAt (32);
    juce::AudioBuffer<float> buffer (2, 512);
    float previous = p.player.getPlayStep();
    int restarts = 0;

    // The bound lets the third pass end at 364,965 fall inside a block that is played: block 713
    // finishes at 365,056, below the limit of 365,477.
    for (std::int64_t played = 512; played <= 3 * passLength + 512; played += 512)
    {
        p.player.process (buffer);
        const float step = p.player.getPlayStep();
        ASSERT_TRUE (p.player.isPlaying());
        ASSERT_LT (step, 32.0f);

        if (step < previous)
        {
            // The block that holds a pass's end shows the next pass's position.
            ++restarts;
            // At the first restart 121,856 samples have been played, 121,655 of them in the old
            // pass, so the position is 201 samples, about step 0.053. Passes are whole samples
            // long, so the multiplication gathers no rounding error.
            EXPECT_EQ (step, stepAfter (played - restarts * passLength)) << played;
        }
        previous = step;
    }

    EXPECT_EQ (restarts, 3);
    const auto ons = onlyKind (p.log, Kind::on);
    // Three pitches in each of four passes: the first one and the three restarts.
    ASSERT_EQ (ons.size(), 12u);
    EXPECT_EQ (ons[3].sample, passLength);
    EXPECT_EQ (ons[6].sample, 2 * passLength);
    const auto offs = onlyKind (p.log, Kind::off);
    EXPECT_EQ (offs[0].sample, passLength);
}

TEST (PreviewPlayer, RebuildContinuesFromAStepClampedIntoTheLength)
{
    // Eight bars hold 128 steps, so 500 is held to 127 and -7 to 0. The rows for 63 and 64 have
    // notes on neighbouring steps, so being off by one step would sound the wrong pitch.
    const struct { int from; int startStep; int firstPitch; } cases[] = {
        { 500, 127, 77 }, { -7, 0, 70 }, { 64, 64, 74 }, { 63, 63, 72 },
    };

    for (const auto& c : cases)
    {
        RecordedPlayer p;
        auto state = emptyState (8);
        state.melody = { note (70, 0, 1, 100), note (72, 63, 1, 100), note (74, 64, 1, 100), note (77, 127, 1, 100) };

        p.player.startPlayback (TrackKind::Melody, state);
        playBlocks (p.player, 3);
        // Drops the note that step 0 has already played, leaving the notes after the rebuild. The
        // log's sample count runs on regardless, which is why the next note is expected at 3 *
        // 512.
        p.log.clear();

        p.player.rebuildSchedule (TrackKind::Melody, c.from, state);
        // The position moves with the call itself, before another block is processed. It goes
        // through a whole sample: step 63 becomes sample 239,509, which reads back slightly above
        // 63, so the expectation takes the same route.
        EXPECT_EQ (p.player.getPlayStep(), stepAfter (sampleAt (c.startStep))) << c.from;
        EXPECT_TRUE (p.player.isPlaying());

        playBlocks (p.player, 1);
        const auto ons = onlyKind (p.log, Kind::on);
        ASSERT_EQ (ons.size(), 1u) << c.from;
        EXPECT_EQ (ons[0].pitch, c.firstPitch) << c.from;
        EXPECT_EQ (ons[0].sample, 3 * 512) << c.from;   // due at once, at the start of the block
    }
}

TEST (PreviewPlayer, AnEmptyPartPlaysSilenceForTheWholeLength)
{
    for (bool loop : { false, true })
    {
        PreviewPlayer player;
        player.prepare (rate);
        player.setLoopEnabled (loop);
        player.startPlayback (TrackKind::Arp, twoBarChord());

        juce::AudioBuffer<float> buffer (2, 512);
        // 238 blocks. The loop below plays one fewer, reaching 121,344 samples, so the player must
        // still be running; the block after it crosses the end.
        const int passBlocks = (int) (roundUpToBlocks (sampleAt (32), 512) / 512);

        for (int i = 0; i < passBlocks - 1; ++i)
        {
            player.process (buffer);
            ASSERT_EQ (buffer.getMagnitude (0, 512), 0.0f);
        }
        EXPECT_TRUE (player.isPlaying());

        player.process (buffer);
        EXPECT_EQ (player.isPlaying(), loop);
        EXPECT_EQ (player.getPlayStep(), loop ? stepAfter (passBlocks * 512 - sampleAt (32)) : -1.0f);
    }
}

TEST (PreviewPlayer, VolumeAndSoundSettings)
{
    PreviewPlayer player;

    for (auto part : allParts)
        EXPECT_EQ (player.getTrackVolume (part), 1.0f);

    player.setTrackVolume (Part::Chords, 1.7f);
    EXPECT_EQ (player.getTrackVolume (Part::Chords), 1.0f);
    player.setTrackVolume (Part::Bass, -2.0f);
    EXPECT_EQ (player.getTrackVolume (Part::Bass), 0.0f);
    player.setTrackVolume (Part::Melody, 0.5f);
    EXPECT_EQ (player.getTrackVolume (Part::Melody), 0.5f);
    // Every ordered comparison with NaN is false, so a clamp made of comparisons alone can hand it
    // back unchanged. The setter has to turn it into 0 before it can reach a velocity calculation.
    player.setTrackVolume (Part::Arp, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (player.getTrackVolume (Part::Arp), 0.0f);

    EXPECT_EQ (player.getTrackSound (Part::Chords), pianoSound);
    EXPECT_EQ (player.getTrackSound (Part::Melody), electricPianoSound);
    EXPECT_EQ (player.getTrackSound (Part::Bass), bassSynthSound);
    EXPECT_EQ (player.getTrackSound (Part::Arp), pluckSound);
    EXPECT_EQ (player.getTrackSound (Part::Drums), drumKitSound);

    // Sound indices outside the list are held to its ends: 9 selects the last sound and -1 the
    // first.
    player.setTrackSound (Part::Melody, 9);
    EXPECT_EQ (player.getTrackSound (Part::Melody), drumKitSound);
    player.setTrackSound (Part::Arp, -1);
    EXPECT_EQ (player.getTrackSound (Part::Arp), 0);

    EXPECT_EQ (PreviewPlayer::getSoundNames().size(), numPreviewSounds);
}

// Two parts on one sound share a synthesiser; it must render once per block,
// or its voices would run through two blocks of time in one.
TEST (PreviewPlayer, PartsSharingASoundRenderTheirSynthesiserOnce)
{
    RecordedPlayer p;
    auto state = twoBarChord();
    state.melody = { note (72, 16, 4, 100) };

    p.player.setTrackSound (Part::Melody, pianoSound);
    p.player.startPlayback (TrackKind::All, state);
    playBlocks (p.player, 200);

    const auto ons = onlyKind (p.log, Kind::on);
    // The chord's three notes come first at sample 0, so index 3 is the melody note. 200 blocks
    // are 102,400 samples, past step 16 at 60,828 but short of the end of the pass.
    ASSERT_EQ (ons.size(), 4u);
    EXPECT_EQ (ons[3].sound, pianoSound);
    EXPECT_EQ (ons[3].sample, sampleAt (16));
}

TEST (PreviewPlayer, SwitchingPartWhilePlayingRestartsAtStepZeroWithoutSilencing)
{
    RecordedPlayer p;
    auto state = twoBarChord();
    state.melody = { note (72, 0, 4, 100) };

    p.player.startPlayback (TrackKind::Chords, state);
    playBlocks (p.player, 50);
    p.player.startPlayback (TrackKind::Melody, state);
    EXPECT_EQ (p.player.getPlayTrack(), TrackKind::Melody);
    EXPECT_EQ (p.player.getPlayStep(), 0.0f);
    playBlocks (p.player, 1);

    const auto ons = onlyKind (p.log, Kind::on);
    ASSERT_EQ (ons.size(), 4u);
    EXPECT_EQ (ons[3].pitch, 72);
    EXPECT_EQ (ons[3].sample, 50 * 512);   // due at once
    EXPECT_TRUE (onlyKind (p.log, Kind::silenced).empty());
}

TEST (PreviewPlayer, StopSilencesAtTheNextBlockAndAStopRacingABlockLeavesNoNoteStuck)
{
    PreviewPlayer player;
    player.prepare (rate);
    player.setTrackSound (Part::Chords, padSound);   // sustains until stopped
    player.startPlayback (TrackKind::Chords, twoBarChord());
    playBlocks (player, 10);
    auto& pad = player.getSynthesiser (padSound);
    // Confirms that the three chord notes are sounding first; otherwise the count of 0 after the
    // stop would prove nothing.
    ASSERT_EQ (countActiveVoices (pad), 3);

    player.stopPlayback();
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.getPlayStep(), -1.0f);

    // A block that was running during the stop starts a note after it...
    pad.noteOn (1, 60, 0.5f);
    // ...and the next block silences everything at once.
    juce::AudioBuffer<float> buffer (2, 512);
    player.process (buffer);
    EXPECT_EQ (countActiveVoices (pad), 0);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    EXPECT_EQ (player.getPlayStep(), -1.0f);
}

TEST (PreviewPlayer, LoopedPassTakesTheStateLengthAtItsStart)
{
    PreviewPlayer player;
    player.prepare (rate);
    player.setLoopEnabled (true);
    player.startPlayback (TrackKind::Chords, twoBarChord());
    player.setStateBars (4);   // the length setting changed without regenerating

    juce::AudioBuffer<float> buffer (2, 512);
    std::vector<std::int64_t> restartsAt;   // where each new pass started, to the sample
    float previous = 0.0f;
    // The upper limit only ends the loop if no restart comes; two passes of 32 and 64 steps need
    // about 365,000 samples.
    for (std::int64_t played = 512; restartsAt.size() < 2 && played < 2'000'000; played += 512)
    {
        player.process (buffer);
        const float step = player.getPlayStep();
        // Works back from the block's end to where the pass began: 121,856 played less about 201
        // samples into the new pass gives 121,655. The step is a float, so the checks below allow
        // one sample of error.
        if (step < previous)
            restartsAt.push_back (played - (std::int64_t) std::llround (step * samplesPerStep));
        previous = step;
    }

    ASSERT_EQ (restartsAt.size(), 2u);
    EXPECT_NEAR ((double) restartsAt[0], (double) sampleAt (32), 1.0);                   // the pass already running
    EXPECT_NEAR ((double) (restartsAt[1] - restartsAt[0]), (double) sampleAt (64), 1.0);  // the next one
}

TEST (PreviewPlayer, ARateChangeMovesThePositionAtOnceAndTheEventsAtTheNextPass)
{
    RecordedPlayer p;
    p.player.setLoopEnabled (true);
    p.player.startPlayback (TrackKind::Chords, twoBarChord());
    playBlocks (p.player, 10);

    p.player.prepare (48000.0);
    const double sps48 = PreviewTiming::samplesPerStep (48000.0);
    playBlocks (p.player, 1);
    // The position is kept in samples and read at the new rate: 5,632 samples are about step 1.36
    // at 48 kHz, where 44.1 kHz would give 1.48.
    EXPECT_EQ (p.player.getPlayStep(), stepAfter (11 * 512, sps48));

    // This pass still ends where the 44.1 kHz schedule ends; the next is timed at 48 kHz.
    const std::int64_t firstPass = sampleAt (32);
    const std::int64_t secondPassEnd = firstPass + PreviewTiming::sampleAtStep (32, sps48);
    // The second pass lasts 132,414 samples at 48 kHz and ends at 254,069, inside block 497.
    // Eleven blocks are already played, so 486 remain.
    playBlocks (p.player, (int) (roundUpToBlocks (secondPassEnd, 512) / 512) - 11);

    // (The rate change itself silenced the first pass's chord, as a framework synthesiser does.)
    const auto ons = onlyKind (p.log, Kind::on);
    const auto offs = onlyKind (p.log, Kind::off);
    // Three passes have begun, but only the second chord ended with note-offs: the first was
    // silenced by the rate change and the third is still sounding.
    ASSERT_EQ (ons.size(), 9u);
    ASSERT_EQ (offs.size(), 3u);
    EXPECT_EQ (ons[3].sample, firstPass);
    EXPECT_EQ (ons[6].sample, secondPassEnd);
    EXPECT_EQ (offs[0].sample, secondPassEnd);
}

TEST (PreviewPlayer, MonoOutputGetsThePreviewOnItsOneChannel)
{
    auto state = twoBarChord();
    state.melody = { note (72, 2, 8, 100) };
    state.bass = { note (36, 0, 16, 110) };

    PreviewPlayer stereo, mono;
    for (auto* player : { &stereo, &mono })
    {
        player->prepare (rate);
        player->startPlayback (TrackKind::All, state);
    }

    juce::AudioBuffer<float> stereoBuffer (2, 512), monoBuffer (1, 512);
    for (int block = 0; block < 40; ++block)
    {
        stereo.process (stereoBuffer);
        mono.process (monoBuffer);
        ASSERT_EQ (0, std::memcmp (monoBuffer.getReadPointer (0), stereoBuffer.getReadPointer (0), 512 * sizeof (float)));
        ASSERT_EQ (0, std::memcmp (stereoBuffer.getReadPointer (1), stereoBuffer.getReadPointer (0), 512 * sizeof (float)));
    }
    // Two silent buffers would also compare equal, so this makes sure that something was really
    // played.
    EXPECT_GT (monoBuffer.getMagnitude (0, 512), 0.01f);
}

TEST (PreviewPlayer, OddHostCallsAreHarmless)
{
    RecordedPlayer p;
    p.player.startPlayback (TrackKind::Chords, twoBarChord());
    playBlocks (p.player, 2);
    const float step = p.player.getPlayStep();

    // An empty block changes nothing.
    juce::AudioBuffer<float> empty (2, 0);
    p.player.process (empty);
    EXPECT_EQ (p.player.getPlayStep(), step);

    // A block without channels still moves time on.
    juce::AudioBuffer<float> noChannels (0, 512);
    p.player.process (noChannels);
    EXPECT_EQ (p.player.getPlayStep(), stepAfter (3 * 512));

    // Without a usable rate nothing is timed or rendered, and the position waits.
    for (double unusable : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        p.player.prepare (unusable);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        // Puts a stray sample into the buffer, so the silence expected below shows that process
        // clears the output even when it renders nothing.
        buffer.setSample (0, 7, 1.0f);
        p.player.process (buffer);
        EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
        EXPECT_EQ (p.player.getPlayStep(), stepAfter (3 * 512));
        EXPECT_TRUE (p.player.isPlaying());
    }

    // A preview started without a usable rate is timed once the rate is back.
    p.player.startPlayback (TrackKind::Chords, twoBarChord());
    EXPECT_EQ (p.player.getPlayStep(), 0.0f);
    p.player.prepare (rate);
    p.log.clear();

    // A block far larger than any the host announced plays the whole pass.
    juce::AudioBuffer<float> huge (2, 200'000);
    p.player.process (huge);
    EXPECT_FALSE (p.player.isPlaying());
    const auto offs = onlyKind (p.log, Kind::off);
    ASSERT_EQ (offs.size(), 3u);
    // The log's clock has already run through earlier blocks, so the chord's length is taken as
    // the distance between its note-on and note-off. The 200,000-sample block exceeds the 121,655
    // of the pass and therefore holds both.
    EXPECT_EQ (offs[0].sample - onlyKind (p.log, Kind::on)[0].sample, sampleAt (32));
}

#include "session/ChordCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;

    using Phase = ChordCapture::Phase;

    // A host that moves its transport block by block and plays a script of notes, each
    // stamped with its song position in quarter notes, into the capture at its sample.
    struct ScriptedHost
    {
        ChordCapture& capture;
        double ppq = 0.0;
        std::optional<double> tempo = 120.0;
        bool playing = true;
        bool hasPosition = true;

        // Pitches struck together at `on` and released at `off` (none: held to the end).
        void chord (double on, std::optional<double> off, std::initializer_list<int> pitches)
        {
            for (const auto pitch : pitches)
            {
                add (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 90), on);
                if (off.has_value())
                    add (juce::MidiMessage::noteOff (1, pitch), *off);
            }
        }

        void add (juce::MidiMessage message, double at)
        {
            message.setTimeStamp (at);
            const auto later = std::upper_bound (script.begin() + (std::ptrdiff_t) next, script.end(), at,
                                                 [] (double t, const juce::MidiMessage& m) { return t < m.getTimeStamp(); });
            script.insert (later, message);
        }

        double quarterNotesPerSample() const { return tempo.value_or (174.0) / (60.0 * rate); }

        // One block: the notes scripted within it are played, and a running transport moves on.
        void block()
        {
            HostTransport host;
            host.quarterNotesPerMinute = tempo;
            host.isPlaying = playing;
            if (hasPosition)
                host.ppqPosition = ppq;

            // Each note arrives at the first sample at or after its position.
            const auto qps = quarterNotesPerSample();
            juce::MidiBuffer midi;
            for (; playing && next < script.size(); ++next)
            {
                const auto sample = std::max (0.0, std::ceil ((script[next].getTimeStamp() - ppq) / qps));
                if (sample >= blockSize)
                    break;
                midi.addEvent (script[next], (int) sample);
            }

            capture.record (midi, host, blockSize, rate);
            if (playing)
                ppq += blockSize * qps;
        }

        void playUntil (double position)
        {
            while (ppq < position)
                block();
        }

        void blocks (int count)
        {
            for (int i = 0; i < count; ++i)
                block();
        }

        std::vector<juce::MidiMessage> script;
        std::size_t next = 0;
    };

    std::vector<int> pitchClassesOfRoots (const std::vector<ChordEvent>& chords)
    {
        std::vector<int> roots;
        for (const auto& chord : chords)
            roots.push_back (chord.root % 12);
        return roots;
    }

    ImportedPart finishedCapture (ChordCapture& capture)
    {
        EXPECT_EQ (capture.getPhase(), Phase::finished);
        auto result = capture.takeResult();
        EXPECT_EQ (result.error, juce::String());
        EXPECT_EQ (capture.getPhase(), Phase::off);
        return result.imported.value_or (ImportedPart {});
    }
}

// C, Am, F, G as block chords, one per bar, armed in the middle of a bar: recording
// starts at the next bar line, follows a tempo change, and the chords come back as an
// import of them would give them. A note before the bar line is not part of it.
TEST (ChordCapture, BlockChordsFromTheNextBarLineBecomeTheChordsPart)
{
    ChordCapture capture;
    EXPECT_EQ (capture.getPhase(), Phase::off);
    capture.arm (4);
    EXPECT_EQ (capture.getPhase(), Phase::waiting);

    ScriptedHost host { capture };
    host.ppq = 2.0;
    host.chord (2.5, 3.0, { 74 });
    host.chord (4.0, 7.9, { 60, 64, 67 });
    host.chord (8.0, 11.9, { 57, 60, 64 });
    host.chord (12.0, 15.9, { 53, 57, 60 });
    host.chord (16.0, std::nullopt, { 55, 59, 62 });   // held past the end

    host.playUntil (3.9);
    EXPECT_EQ (capture.getPhase(), Phase::waiting);
    EXPECT_EQ (capture.getRecordingBar(), 0);

    host.playUntil (9.0);
    EXPECT_EQ (capture.getPhase(), Phase::recording);
    EXPECT_EQ (capture.getRecordingBar(), 2);

    host.tempo = 90.0;
    host.playUntil (19.9);
    EXPECT_EQ (capture.getPhase(), Phase::recording);
    EXPECT_EQ (capture.getRecordingBar(), 4);

    host.playUntil (20.05);
    const auto imported = finishedCapture (capture);

    EXPECT_EQ (imported.part, Part::Chords);
    EXPECT_EQ (imported.bars, 4);
    EXPECT_EQ (imported.key, 48);
    EXPECT_EQ (imported.mode, Mode::Major);
    ASSERT_EQ (imported.chords.size(), 4u);
    const int expectedRoots[] = { 48, 57, 53, 55 };
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (imported.chords[i].root, expectedRoots[i]) << i;
        EXPECT_EQ (imported.chords[i].start, (int) i * 16) << i;
        EXPECT_EQ (imported.chords[i].length, 16) << i;
    }
    EXPECT_EQ (imported.chords[0].pitches, (std::vector<int> { 60, 64, 67 }));
}

// Without a tempo from the host (174), notes a little off the grid land on the nearest
// sixteenth: a chord struck just before the start opens the first bar, a late one the
// second. A stray note-off changes nothing, a note struck in the last half sixteenth
// belongs after the capture, and the idea keeps all captured bars although the playing
// stopped after two.
TEST (ChordCapture, NotesOffTheGridQuantiseAndTheLengthStaysTheCapturedBars)
{
    ChordCapture capture;
    capture.arm (4);

    ScriptedHost host { capture };
    host.tempo.reset();
    host.ppq = 3.0;
    host.chord (3.95, 6.0, { 62, 65, 69 });
    host.add (juce::MidiMessage::noteOff (1, 40), 5.0);
    host.chord (8.06, 9.0, { 55, 59, 62, 65 });
    host.chord (19.95, std::nullopt, { 72 });

    host.playUntil (20.1);
    const auto imported = finishedCapture (capture);

    EXPECT_EQ (imported.bars, 4);
    ASSERT_EQ (imported.chords.size(), 2u);
    EXPECT_EQ (imported.chords[0].start, 0);
    EXPECT_EQ (imported.chords[0].length, 16);
    EXPECT_EQ (imported.chords[0].pitches, (std::vector<int> { 62, 65, 69 }));
    EXPECT_EQ (imported.chords[1].start, 16);
    EXPECT_EQ (imported.chords[1].length, 48);
    EXPECT_EQ (imported.chords[1].pitches, (std::vector<int> { 55, 59, 62, 65 }));
}

// A transport started on a bar line records at once. Stopping it, losing its position or
// jumping (back or forward) during the recording discards what was recorded; the capture
// waits for the next bar line after the transport runs on and records afresh there.
TEST (ChordCapture, StopOrJumpDiscardsTheRecordingAndWaitsForTheNextBarLine)
{
    struct Case
    {
        const char* name;
        std::function<void (ScriptedHost&)> disrupt;
        double restart;   // the bar line the new recording starts at
    };
    const Case cases[] = {
        { "stop", [] (ScriptedHost& h) { h.playing = false; h.blocks (3); h.playing = true; }, 8.0 },
        { "position lost", [] (ScriptedHost& h) { h.hasPosition = false; h.blocks (3); h.hasPosition = true; }, 8.0 },
        { "jump back", [] (ScriptedHost& h) { h.ppq = 1.0; }, 4.0 },
        { "jump forward", [] (ScriptedHost& h) { h.ppq = 30.0; }, 32.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ChordCapture capture;
        capture.arm (2);

        ScriptedHost host { capture };
        host.chord (0.0, std::nullopt, { 62, 65, 69 });
        host.block();
        EXPECT_EQ (capture.getPhase(), Phase::recording);
        host.playUntil (6.0);
        EXPECT_EQ (capture.getRecordingBar(), 2);

        c.disrupt (host);
        host.block();
        EXPECT_EQ (capture.getPhase(), Phase::waiting);
        EXPECT_EQ (capture.getRecordingBar(), 0);

        host.chord (c.restart, c.restart + 3.9, { 60, 64, 67 });
        host.chord (c.restart + 4.0, c.restart + 7.9, { 55, 59, 62 });
        host.playUntil (c.restart + 7.95);
        EXPECT_EQ (capture.getPhase(), Phase::recording);
        host.playUntil (c.restart + 8.05);

        const auto imported = finishedCapture (capture);
        EXPECT_EQ (imported.bars, 2);
        ASSERT_EQ (imported.chords.size(), 2u);
        EXPECT_EQ (imported.chords[0].pitches, (std::vector<int> { 60, 64, 67 }));
        EXPECT_EQ (pitchClassesOfRoots (imported.chords), (std::vector<int> { 0, 7 }));
    }
}

// A host counting in runs from a negative position: the capture waits through the
// count-in (reporting no bar) and starts at the song's first bar line, not at a bar
// line of the count-in. What is played during the count-in, held over into the
// recording or not, is left out; a chord struck just short of half a sixteenth early
// still opens the first bar.
TEST (ChordCapture, ACountInIsNotRecordedAndTheCaptureStartsAtTheSongsStart)
{
    for (const auto countIn : { -4.0, -2.5, -8.0 })
    {
        SCOPED_TRACE (countIn);
        ChordCapture capture;
        capture.arm (2);

        ScriptedHost host { capture };
        host.ppq = countIn;
        host.chord (-2.0, -1.5, { 74 });
        host.chord (-1.0, 2.0, { 50 });
        host.chord (-0.1, 3.9, { 60, 64, 67 });
        host.chord (4.0, 7.9, { 57, 60, 64 });

        host.playUntil (-0.2);
        EXPECT_EQ (capture.getPhase(), Phase::waiting);
        EXPECT_EQ (capture.getRecordingBar(), 0);

        host.playUntil (0.5);
        EXPECT_EQ (capture.getPhase(), Phase::recording);
        EXPECT_EQ (capture.getRecordingBar(), 1);

        host.playUntil (8.05);
        const auto imported = finishedCapture (capture);
        EXPECT_EQ (imported.bars, 2);
        ASSERT_EQ (imported.chords.size(), 2u);
        EXPECT_EQ (imported.chords[0].start, 0);
        EXPECT_EQ (imported.chords[0].pitches, (std::vector<int> { 60, 64, 67 }));
        EXPECT_EQ (imported.chords[1].start, 16);
        EXPECT_EQ (imported.chords[1].pitches, (std::vector<int> { 57, 60, 64 }));
    }
}

TEST (ChordCapture, NothingPlayedGivesAnErrorAndAResultIsOnlyTakenOnceFinished)
{
    ChordCapture capture;
    EXPECT_FALSE (capture.takeResult().imported.has_value());

    capture.arm (2);
    ScriptedHost host { capture };
    host.add (juce::MidiMessage::noteOff (1, 60), 1.0);
    host.playUntil (4.0);

    const auto early = capture.takeResult();
    EXPECT_FALSE (early.imported.has_value());
    EXPECT_FALSE (early.error.isEmpty());
    EXPECT_EQ (capture.getPhase(), Phase::recording);

    host.playUntil (8.05);
    EXPECT_EQ (capture.getPhase(), Phase::finished);
    const auto result = capture.takeResult();
    EXPECT_FALSE (result.imported.has_value());
    EXPECT_EQ (result.error, "Nothing was played during the capture.");
    EXPECT_EQ (capture.getPhase(), Phase::off);
}

// Disarming discards the notes (a chord still held among them); blocks then record
// nothing, and arming again captures only what is played from then on.
TEST (ChordCapture, DisarmDiscardsAndArmingAgainStartsAfresh)
{
    ChordCapture capture;
    capture.arm (2);

    ScriptedHost host { capture };
    host.chord (0.0, std::nullopt, { 62, 65, 69 });
    host.playUntil (3.0);
    capture.disarm();
    EXPECT_EQ (capture.getPhase(), Phase::off);
    EXPECT_EQ (capture.getRecordingBar(), 0);

    host.playUntil (5.0);
    EXPECT_EQ (capture.getPhase(), Phase::off);

    capture.arm (2);
    host.chord (8.0, 15.0, { 60, 64, 67 });
    host.playUntil (7.9);
    EXPECT_EQ (capture.getPhase(), Phase::waiting);
    host.playUntil (16.05);

    const auto imported = finishedCapture (capture);
    ASSERT_EQ (imported.chords.size(), 1u);
    EXPECT_EQ (imported.chords[0].pitches, (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (imported.chords[0].length, 32);
}

// More notes than the buffer holds in one block: the first ones are kept, the rest and
// everything after them (a chord in the second bar) are dropped with their note-offs.
TEST (ChordCapture, AFullBufferDropsFurtherNotes)
{
    ChordCapture capture;
    capture.arm (2);

    ScriptedHost host { capture };
    host.chord (0.0, std::nullopt, { 60, 64, 67 });
    for (int i = 0; i < ChordCapture::capacity + 500; ++i)
        host.chord (0.0, 0.0, { 72 });
    host.chord (4.0, 7.0, { 55, 59, 62 });
    host.playUntil (8.05);

    const auto imported = finishedCapture (capture);
    EXPECT_EQ (imported.bars, 2);
    ASSERT_EQ (imported.chords.size(), 1u);
    EXPECT_EQ (imported.chords[0].pitches, (std::vector<int> { 60, 64, 67, 72 }));
}

// The two threads at once: an audio thread plays block after block with a C major chord
// on every bar line while the message thread arms, disarms and takes results. Every
// result must hold just that chord (a torn hand-over would mix in stale or half-written
// notes). Meant for ThreadSanitizer, which runs the engine tests; any build runs it.
TEST (ChordCapture, ArmDisarmAndResultsWhileTheAudioThreadRecords)
{
    ChordCapture capture;
    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        HostTransport host;
        host.quarterNotesPerMinute = 600.0;
        host.isPlaying = true;
        const auto qps = *host.quarterNotesPerMinute / (60.0 * rate);
        double ppq = 0.0;
        juce::MidiBuffer midi;

        while (! done.load())
        {
            midi.clear();
            const auto barLine = std::ceil (ppq / 4.0) * 4.0;
            if (barLine < ppq + blockSize * qps)
            {
                const auto sample = (int) std::ceil ((barLine - ppq) / qps);
                for (const auto pitch : { 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOff (1, pitch), sample);
                for (const auto pitch : { 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 80), sample);
            }
            host.ppqPosition = ppq;
            capture.record (midi, host, blockSize, rate);
            ppq += blockSize * qps;
        }
    });

    const auto waitFor = [&capture] (auto&& wanted)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! wanted (capture.getPhase()) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        return wanted (capture.getPhase());
    };

    for (int round = 0; round < 40; ++round)
    {
        capture.arm (2);
        if (round % 3 == 2)
        {
            waitFor ([] (Phase p) { return p != Phase::waiting; });   // recording, or already finished
            capture.disarm();
            EXPECT_EQ (capture.getPhase(), Phase::off);
            continue;
        }

        ASSERT_TRUE (waitFor ([] (Phase p) { return p == Phase::finished; })) << round;
        const auto result = capture.takeResult();
        ASSERT_TRUE (result.imported.has_value()) << round << ": " << result.error;
        EXPECT_EQ (result.imported->bars, 2);
        for (const auto& chord : result.imported->chords)
            EXPECT_EQ (chord.pitches, (std::vector<int> { 60, 64, 67 })) << round;
    }

    done.store (true);
    audio.join();
}

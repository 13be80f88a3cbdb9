// The preview plays the idea's feel: each note where and as loud as ideaFeel places it, on
// top of the swing, at any rate; a straight feel schedules exactly what the idea did before
// it had one; a note the feel moves early of the step playback starts from still sounds.

#include "PreviewTestSupport.h"

#include "feel/IdeaFeel.h"
#include "model/NoteOverlaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace previewtest;

namespace
{
    constexpr std::array<bool, numParts> everyPart { true, true, true, true, true };

    // Every part, with a chord a step long on an off-beat, notes of one pitch that overlap
    // (the melody's 74s, which play settled), repeated pitches a step apart (the arpeggio's)
    // and velocities near both ends.
    MusicalState feltState (StrumDirection direction)
    {
        auto state = emptyState (2);
        state.chords = { chord ({ 48, 52, 55, 59 }, 0, 8), chord ({ 50, 53, 57 }, 8, 7), chord ({ 48, 52, 55 }, 15, 1),
                         chord ({ 47, 50, 55, 62 }, 16, 16) };
        state.melody = { note (72, 0, 3, 100), note (74, 3, 5, 90), note (74, 5, 4, 120), note (76, 9, 2, 3),
                         note (79, 21, 11, 127) };
        state.bass = { note (36, 0, 8, 110), note (36, 8, 8, 110), note (41, 16, 16, 105) };
        for (int step = 0; step < 32; ++step)
            state.arp.push_back (note (60 + (step % 3) * 12, step, 1, 88));
        for (int step = 0; step < 32; step += 2)
            state.drums.push_back (note (step % 8 == 0 ? drumMap::kick : (step % 4 == 0 ? drumMap::snare : drumMap::closedHat), step, 1, 112));
        state.swing = 30;
        state.seed = 7;
        state.feel = { 60, direction, 80, 70, everyPart };
        return state;
    }

    // An event as the feel says it must be: where it sounds in steps and how loud.
    struct Expected
    {
        std::int64_t step;
        int pitch;
        bool isNoteOn;
        int velocity;
        double exactStep;
    };

    auto keyOf (std::int64_t step, int pitch, bool on) { return std::tuple (step, pitch, on); }

    // The events the part's notes must make: each note on at its swung start plus its
    // feel's startTicks, off at its swung end plus endTicks, at the played velocity.
    std::vector<Expected> expectedEvents (const MusicalState& state, Part part)
    {
        std::vector<NoteEvent> notes;
        std::vector<NoteFeel> feel;
        if (part == Part::Chords)
        {
            std::vector<std::int32_t> chordOfEach;
            notes = ideaFeel::chordNotes (state, PreviewTiming::chordVelocity, chordOfEach);
            for (const auto& ofChord : ideaFeel::feelOfChords (state))
                feel.insert (feel.end(), ofChord.begin(), ofChord.end());
        }
        else
        {
            notes = noteOverlaps::withoutOverlapsOfOnePitch (*noteListFor (state, part));
            feel = ideaFeel::feelOfNotes (state, part, notes);
        }

        const auto at = [&state] (std::int64_t step, std::int32_t ticks) { return swungStep (step, state.swing) + ticks / 120.0; };
        std::vector<Expected> events;
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            const auto& n = notes[i];
            events.push_back ({ n.start, n.pitch, true, feel[i].velocityFrom (n.velocity), at (n.start, feel[i].startTicks) });
            events.push_back ({ n.start + n.length, n.pitch, false, 0, at (n.start + n.length, feel[i].endTicks) });
        }
        std::sort (events.begin(), events.end(), [] (const Expected& a, const Expected& b)
                   { return keyOf (a.step, a.pitch, a.isNoteOn) < keyOf (b.step, b.pitch, b.isNoteOn); });
        return events;
    }

    std::vector<ScheduledNote> byStepAndPitch (std::vector<ScheduledNote> events)
    {
        std::sort (events.begin(), events.end(), [] (const ScheduledNote& a, const ScheduledNote& b)
                   { return keyOf (a.step, a.pitch, a.isNoteOn) < keyOf (b.step, b.pitch, b.isNoteOn); });
        return events;
    }

    bool sameEvents (const std::vector<ScheduledNote>& a, const std::vector<ScheduledNote>& b)
    {
        return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const ScheduledNote& x, const ScheduledNote& y)
        {
            return x.sampleTime == y.sampleTime && x.pitch == y.pitch && x.isNoteOn == y.isNoteOn && x.velocity == y.velocity
                && x.part == y.part && x.step == y.step && x.shift == y.shift;
        });
    }
}

TEST (PreviewFeel, EachEventSoundsAtItsSwungStepPlusItsFeelAtEveryRate)
{
    const double rates[] = { samplesPerStep, PreviewTiming::samplesPerStep (48000.0, 97.0) };

    for (const auto direction : { StrumDirection::Up, StrumDirection::Down, StrumDirection::Alternating })
    {
        const auto state = feltState (direction);
        for (const auto part : allParts)
        {
            SCOPED_TRACE (testing::Message() << strumDirectionName (direction) << ", " << partInfo (part).name);
            const auto expected = expectedEvents (state, part);

            std::vector<ScheduledNote> events;
            buildSchedule (state, trackKindOf (part), rates[0], events);
            std::vector<ScheduledNote> retimed = events;
            retimeSchedule (retimed, rates[1]);

            for (const auto sps : rates)
            {
                std::vector<ScheduledNote> fresh;
                buildSchedule (state, trackKindOf (part), sps, fresh);
                const auto actual = byStepAndPitch (fresh);
                ASSERT_EQ (actual.size(), expected.size());

                int moved = 0;
                for (std::size_t i = 0; i < actual.size(); ++i)
                {
                    const auto& a = actual[i];
                    const auto& e = expected[i];
                    ASSERT_EQ (keyOf (a.step, a.pitch, a.isNoteOn), keyOf (e.step, e.pitch, e.isNoteOn));
                    EXPECT_EQ (a.velocity, e.velocity) << "step " << e.step << ", pitch " << e.pitch;
                    EXPECT_NEAR (a.exactStep(), e.exactStep, 1e-9) << "step " << e.step << ", pitch " << e.pitch;
                    EXPECT_LE (std::abs (a.sampleTime - (std::int64_t) std::llround (e.exactStep * sps)), 1);
                    moved += a.exactStep() != swungStep (a.step, state.swing) ? 1 : 0;
                }
                EXPECT_GT (moved, (int) actual.size() / 3);   // the feel really moves them

                if (sps == rates[1])
                {
                    EXPECT_TRUE (sameEvents (byStepAndPitch (retimed), actual)) << "retimed for another tempo";
                }
            }
        }
    }
}

// A feel that moves nothing, whatever its direction, parts and the idea's seed, schedules
// exactly the events of the idea with the feel at its defaults; a strum alone leaves every
// part but the chords so.
TEST (PreviewFeel, AStraightFeelSchedulesExactlyAsTheDefaultOne)
{
    auto plain = feltState (StrumDirection::Up);
    plain.feel = Feel {};
    std::vector<ScheduledNote> asBefore;
    buildSchedule (plain, TrackKind::All, samplesPerStep, asBefore);

    const Feel straightFeels[] = { { 0, StrumDirection::Down, 0, 0, { false, false, false, false, false } },
                                   { 0, StrumDirection::Alternating, 0, 0, { true, false, true, false, true } } };
    for (const auto& feel : straightFeels)
    {
        for (const std::int64_t seed : { 0, 1, 987654321 })
        {
            auto state = plain;
            state.feel = feel;
            state.seed = seed;
            std::vector<ScheduledNote> events;
            buildSchedule (state, TrackKind::All, samplesPerStep, events);
            EXPECT_TRUE (sameEvents (events, asBefore)) << "seed " << seed;
        }
    }

    auto strummed = plain;
    strummed.feel.strum = 100;
    for (const auto kind : { TrackKind::Melody, TrackKind::Bass, TrackKind::Arp, TrackKind::Drums })
    {
        std::vector<ScheduledNote> events, plainEvents;
        buildSchedule (strummed, kind, samplesPerStep, events);
        buildSchedule (plain, kind, samplesPerStep, plainEvents);
        EXPECT_TRUE (sameEvents (events, plainEvents)) << (int) kind;
    }
}

namespace
{
    // The melody's note on step 16 humanized early, the one before it on step 12.
    MusicalState earlyOnStep16()
    {
        auto state = emptyState (2);
        state.melody = { note (72, 12, 4, 100), note (74, 16, 4, 100), note (76, 24, 4, 100) };
        state.feel = { 0, StrumDirection::Up, 100, 0, everyPart };

        for (state.seed = 1; state.seed < 1000; ++state.seed)
            if (ideaFeel::feelOfNotes (state, Part::Melody, state.melody)[1].startTicks < -5)
                return state;

        ADD_FAILURE() << "no seed moves the note early";
        return state;
    }

    struct Sent
    {
        std::int64_t sample;
        int pitch;
        bool isNoteOn;
    };

    // Plays blocks into a MIDI output; the note events sent, counted from the first block.
    std::vector<Sent> playIntoMidi (PreviewPlayer& player, int blocks, HostTransport transport = {})
    {
        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (16 * 1024);
        std::vector<Sent> sent;

        for (int b = 0; b < blocks; ++b)
        {
            midi.clear();
            player.process (audio, transport, &midi);
            for (const auto metadata : midi)
            {
                const auto m = metadata.getMessage();
                if (m.isNoteOnOrOff())
                    sent.push_back ({ (std::int64_t) b * 512 + metadata.samplePosition, m.getNoteNumber(), m.isNoteOn() });
            }
            if (transport.ppqPosition.has_value())
                *transport.ppqPosition += 512.0 * *transport.quarterNotesPerMinute / (60.0 * rate);
        }
        return sent;
    }

    std::vector<int> pitchesStarted (const std::vector<Sent>& sent, std::int64_t atSample)
    {
        std::vector<int> pitches;
        for (const auto& e : sent)
            if (e.isNoteOn && e.sample == atSample)
                pitches.push_back (e.pitch);
        return pitches;
    }
}

// Free-running from a rebuild at step 16, or following a host that starts there: the note
// written on step 16 that the feel moved early sounds at once; the one before it is not
// started, and no note-off goes out for it. Joining after step 16, the note of step 16 is
// the one before.
TEST (PreviewFeel, ANoteMovedEarlyOfTheStepPlaybackStartsFromStillSounds)
{
    const auto state = earlyOnStep16();

    {
        PreviewPlayer player;
        player.prepare (rate);
        player.setMidiOut (true);
        player.startPlayback (TrackKind::Melody, state);
        player.rebuildSchedule (TrackKind::Melody, 16, state);
        const auto sent = playIntoMidi (player, 40);
        EXPECT_EQ (pitchesStarted (sent, 0), std::vector<int> { 74 });
        EXPECT_TRUE (std::none_of (sent.begin(), sent.end(), [] (const Sent& e) { return e.pitch == 72; }));
    }

    struct Join { double ppq; std::vector<int> startedAtOnce; };
    for (const auto& join : { Join { 4.0, { 74 } }, Join { 4.0 + 1.0 / 32.0, {} } })
    {
        SCOPED_TRACE (testing::Message() << "host from quarter note " << join.ppq);
        PreviewPlayer player;
        player.prepare (rate);
        player.setMidiOut (true);
        player.setHostSync (true, state);
        const auto sent = playIntoMidi (player, 40, { 174.0, join.ppq, true });

        EXPECT_EQ (pitchesStarted (sent, 0), join.startedAtOnce);
        EXPECT_TRUE (std::none_of (sent.begin(), sent.end(), [] (const Sent& e) { return e.pitch == 72; }));
        const auto notesOf74 = std::count_if (sent.begin(), sent.end(), [] (const Sent& e) { return e.pitch == 74; });
        EXPECT_EQ (notesOf74, join.startedAtOnce.empty() ? 0 : 2);
        EXPECT_EQ (pitchesStarted (sent, sent.empty() ? -1 : sent.back().sample).size(), 0u);
    }
}

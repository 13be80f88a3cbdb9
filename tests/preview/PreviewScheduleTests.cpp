/*
 * Checks how a hand-made musical state becomes a time-ordered list of note-ons and note-offs.
 * Steps are turned into sample positions from the sample rate, buildSchedule fills a vector for
 * the chosen parts, retimeSchedule moves that vector to another rate in place, and firstEventFrom
 * finds where to begin in it. Each test makes its own state and vector, so the tests can run in
 * any order. Sizes are asserted before fixed indexes are used wherever a wrong count would read
 * past the end.
 */
#include "PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace previewtest;

namespace
{
    // Compares neighbours only, which is enough for the whole list. At one sample a note-off must
    // precede a note-on; events of the same type may stand in any order. Starting at 1 makes an
    // empty or one-event list pass.
    bool isTimeOrdered (const std::vector<ScheduledNote>& events)
    {
        for (size_t i = 1; i < events.size(); ++i)
        {
            const auto& a = events[i - 1];
            const auto& b = events[i];
            if (a.sampleTime > b.sampleTime || (a.sampleTime == b.sampleTime && a.isNoteOn && ! b.isNoteOn))
                return false;
        }
        return true;
    }

    MusicalState fourPartState()
    {
        auto state = emptyState (8);
        // The second chord has a length but no pitches, so it can show that such a chord yields no
        // events. The last note-off therefore falls at step 32.
        state.chords = { chord ({ 12, 60, 120 }, 16, 16), chord ({}, 32, 16) };
        state.melody = { note (72, 0, 4, 100), note (72, 4, 4, 90) };
        state.bass = { note (40, 2, 2, 110) };
        state.arp = { note (84, 1, 1, 70) };
        return state;
    }
}

TEST (PreviewSchedule, TimingAt174QuarterNotesPerMinute)
{
    // A quarter note lasts 60/174 s and a step is a quarter of that, about 3801.72 samples. Step
    // 16 is then 60827.59, rounded to 60828.
    EXPECT_DOUBLE_EQ (samplesPerStep, 44100.0 * 60.0 / 174.0 * 0.25);
    EXPECT_EQ (sampleAt (16), 60828);
    EXPECT_EQ (sampleAt (32), 121655);
    EXPECT_EQ (PreviewTiming::passEndSample (8, samplesPerStep), 486621);
    EXPECT_EQ (PreviewTiming::sampleAtStep (-16, samplesPerStep), -60828);   // half away from zero

    for (double unusable : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        EXPECT_EQ (PreviewTiming::samplesPerStep (unusable), 0.0) << unusable;
}

TEST (PreviewSchedule, CollectsTwoClampedEventsPerNoteOfTheChosenParts)
{
    const auto state = fourPartState();
    std::vector<ScheduledNote> events;

    buildSchedule (state, TrackKind::Chords, samplesPerStep, events);
    ASSERT_EQ (events.size(), 6u);   // the chord without pitches adds nothing
    // Events 0 to 2 are the chord's note-ons and 3 to 5 its note-offs, hence the offset of 3.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (events[(size_t) i].sampleTime, 60828);
        EXPECT_TRUE (events[(size_t) i].isNoteOn);
        EXPECT_EQ (events[(size_t) i].velocity, 54);
        EXPECT_EQ (events[(size_t) i].part, Part::Chords);
        EXPECT_EQ (events[(size_t) i + 3].sampleTime, 121655);
        EXPECT_FALSE (events[(size_t) i + 3].isNoteOn);
        EXPECT_EQ (events[(size_t) i + 3].velocity, 0);
    }
    // Pitch 12 comes out as 24 and 120 as 108, while 60 is unchanged.
    EXPECT_EQ (events[0].pitch, 24);
    EXPECT_EQ (events[1].pitch, 60);
    EXPECT_EQ (events[2].pitch, 108);

    // The total is 6 chord, 4 melody, 2 bass and 2 arp events. The value 7 names no part and must
    // give an empty list. The vector is reused, so the counts also prove that each build replaces
    // the old contents.
    const struct { TrackKind kind; size_t count; } kinds[] = {
        { TrackKind::All, 14 }, { TrackKind::Melody, 4 }, { TrackKind::Bass, 2 }, { TrackKind::Arp, 2 }, { (TrackKind) 7, 0 },
    };
    for (const auto& k : kinds)
    {
        buildSchedule (state, k.kind, samplesPerStep, events);
        EXPECT_EQ (events.size(), k.count) << (int) k.kind;
        EXPECT_TRUE (isTimeOrdered (events));
        for (const auto& e : events)
            EXPECT_TRUE (k.kind == TrackKind::All || trackKindOf (e.part) == k.kind);
    }

    buildSchedule (state, TrackKind::Bass, samplesPerStep, events);
    EXPECT_EQ (events[0].velocity, 110);
    EXPECT_EQ (events[0].sampleTime, sampleAt (2));
}

TEST (PreviewSchedule, NoteOffComesFirstAtEqualTimes)
{
    auto state = emptyState (2);
    state.melody = { note (60, 4, 4, 100), note (60, 0, 4, 100) };   // the second ends where the first starts

    std::vector<ScheduledNote> events;
    buildSchedule (state, TrackKind::Melody, samplesPerStep, events);

    ASSERT_EQ (events.size(), 4u);
    EXPECT_EQ (events[1].sampleTime, events[2].sampleTime);
    EXPECT_FALSE (events[1].isNoteOn);
    EXPECT_TRUE (events[2].isNoteOn);
}

// A part that holds two notes of one pitch at once (a generated bass may hold its root
// into the next one) plays as its MIDI file holds it: the held note ends where the next
// starts, so every note-off ends the note that started it and none is left over.
TEST (PreviewSchedule, APitchSoundsOnceAtATimeInAPart)
{
    auto state = emptyState (4);
    // The first note is cut from step 32 to step 16, so the count for pitch 36 runs 1, 0, 1, 0.
    // Pitch 43 overlaps it untouched.
    state.bass = { note (36, 0, 32, 100), note (36, 16, 16, 90), note (43, 16, 4, 80) };

    std::vector<ScheduledNote> events;
    buildSchedule (state, TrackKind::Bass, samplesPerStep, events);

    ASSERT_EQ (events.size(), 6u);
    int sounding = 0;
    for (const auto& e : events)
    {
        if (e.pitch != 36)
            continue;
        sounding += e.isNoteOn ? 1 : -1;
        EXPECT_GE (sounding, 0);
        EXPECT_LE (sounding, 1);
    }
    EXPECT_EQ (sounding, 0);
    EXPECT_EQ (events.back().sampleTime, sampleAt (32));   // the second note keeps its whole length
}

TEST (PreviewSchedule, StartStepIsClampedIntoTheLength)
{
    // The last valid start is bars * 16 - 1, so 127 for 8 bars. Zero or negative bars give 0.
    const struct { std::int64_t from; int bars; int expected; } cases[] = {
        { 500, 8, 127 }, { -4, 8, 0 }, { 64, 8, 64 }, { 31, 2, 31 }, { 32, 2, 31 }, { 5, 0, 0 }, { 5, -3, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PreviewTiming::clampStartStep (c.from, c.bars), c.expected) << c.from << " of " << c.bars << " bars";
}

TEST (PreviewSchedule, RetimingMatchesAFreshBuildAtTheNewRate)
{
    const auto state = fourPartState();
    std::vector<ScheduledNote> retimed, fresh;
    buildSchedule (state, TrackKind::All, samplesPerStep, retimed);

    for (double newRate : { 48000.0, 22050.0, 44100.0 })
    {
        const double sps = PreviewTiming::samplesPerStep (newRate);
        // The same list is retimed again and again, so errors carried from one rate to the next
        // would show up.
        retimeSchedule (retimed, sps);
        buildSchedule (state, TrackKind::All, sps, fresh);

        ASSERT_EQ (retimed.size(), fresh.size());
        for (size_t i = 0; i < fresh.size(); ++i)
        {
            EXPECT_EQ (retimed[i].sampleTime, fresh[i].sampleTime) << newRate << " event " << i;
            EXPECT_EQ (retimed[i].isNoteOn, fresh[i].isNoteOn) << newRate << " event " << i;
        }
    }

    // Below one sample per step neighbouring steps share samples: the note-off-first order is repaired.
    retimeSchedule (retimed, PreviewTiming::samplesPerStep (3.0));
    // A step is now about 0.26 samples: the bass note-on of step 2 and the melody note-off of step
    // 4 both land on sample 1.
    EXPECT_TRUE (isTimeOrdered (retimed));
}

TEST (PreviewSchedule, FirstEventFromSkipsEarlierEvents)
{
    std::vector<ScheduledNote> events;
    buildSchedule (fourPartState(), TrackKind::All, samplesPerStep, events);

    EXPECT_EQ (firstEventFrom (events, 0), 0u);
    EXPECT_EQ (firstEventFrom (events, 1), 1u);   // past the melody's note-on at sample 0

    const auto chordStart = firstEventFrom (events, sampleAt (16));
    // Guards the index chordStart - 1 below.
    ASSERT_GT (chordStart, 0u);
    EXPECT_EQ (events[chordStart].sampleTime, sampleAt (16));
    EXPECT_LT (events[chordStart - 1].sampleTime, sampleAt (16));
    EXPECT_EQ (firstEventFrom (events, std::numeric_limits<std::int64_t>::max()), events.size());
}

#pragma once

#include "model/Parts.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Turning a musical state into the preview's schedule: a time-ordered list of
// note-on and note-off events measured in samples from step 0, at the preview's
// fixed tempo of 174 quarter notes per minute. Each note plays as the idea's feel
// (ideaFeel) places it, as the exported files hold it.

struct ScheduledNote
{
    std::int64_t sampleTime = 0;            // when the event happens, in samples from step 0
    std::int32_t pitch = 0;                 // MIDI note number, already within 24..108
    bool isNoteOn = false;
    std::int32_t velocity = 0;              // the note's velocity as the feel plays it, before the part volume; 0 for note-offs
    Part part = Part::Chords;
    std::int64_t step = 0;                  // the step the note starts or ends on as written, so sampleTime can follow a new rate
    double shift = 0.0;                     // share of a step the swing and the feel move it by (negative: earlier)

    // Where the event sounds, in steps: its step moved by the swing and the feel.
    double exactStep() const noexcept { return (double) step + shift; }
};

namespace PreviewTiming
{
    inline constexpr double quarterNotesPerMinute = 174.0;
    inline constexpr std::int32_t lowestPitch = 24;
    inline constexpr std::int32_t highestPitch = 108;
    inline constexpr std::int32_t chordVelocity = 54;

    // sampleRate × 60 / tempo × 0.25; 0 when that is not a positive finite number.
    double samplesPerStep (double sampleRate, double tempo = quarterNotesPerMinute) noexcept;

    // Whether a tempo (quarter notes per minute) is one the preview can play at.
    bool isPlayableTempo (double tempo) noexcept;

    // llround(step × samplesPerStep): rounding half away from zero.
    std::int64_t sampleAtStep (std::int64_t step, double samplesPerStep) noexcept;

    // The sample of an event on a step moved by shift (a share of a step):
    // llround((step + shift) × samplesPerStep).
    std::int64_t sampleAtStep (std::int64_t step, double shift, double samplesPerStep) noexcept;

    // The sample at which a pass over `bars` bars ends.
    std::int64_t passEndSample (std::int32_t bars, double samplesPerStep) noexcept;

    // A requested start step kept within 0 .. max(bars × 16 − 1, 0).
    std::int32_t clampStartStep (std::int64_t fromStep, std::int32_t bars) noexcept;
}

// Replaces `events` with the events of `kind` (All or one part; any other value
// gives none) in `state`: two per note, pitches clamped into 24..108, chord notes
// at velocity 54, events on off-beat steps delayed by the state's swing, each note
// moved and its velocity changed by the state's feel (ideaFeel: the chords as
// feelOfChords strums them, the other parts' notes as they are played, settled by
// noteOverlaps), sorted by sample time with note-offs before note-ons at equal times.
// Allocates (the feel pass does): never on the audio thread.
void buildSchedule (const MusicalState& state, TrackKind kind, double samplesPerStep, std::vector<ScheduledNote>& events);

// Recomputes every event's sample time for another rate and restores the order,
// in place: no allocation, linear when the order survives (it always does at a
// step of one sample or more).
void retimeSchedule (std::vector<ScheduledNote>& events, double samplesPerStep) noexcept;

// Index of the first event at or after `sample` in a sorted schedule.
std::size_t firstEventFrom (const std::vector<ScheduledNote>& events, std::int64_t sample) noexcept;

// Index of the first event whose exact step is at or after `step` in a sorted schedule.
std::size_t firstEventFromStep (const std::vector<ScheduledNote>& events, double step) noexcept;

// Where playback that joins a sorted schedule at a step (a start, a rebuild, a jump of the
// host) begins: every event from the first at or after that point, and before those the
// note-ons that the feel moved early of notes written at or after the step, which then
// sound at once instead of being lost. The events skipped before the point are those of
// notes written earlier, so no note-off is sent whose note-on was skipped.
struct ScheduleJoin
{
    std::size_t first = 0;    // the first event to look at
    std::size_t onTime = 0;   // the first event at or after the point: it and every later one plays
    double step = 0.0;        // the step joined at

    bool plays (const ScheduledNote& event, std::size_t index) const noexcept
    {
        return index >= onTime || (event.isNoteOn && (double) event.step >= step);
    }
};

// Joining at a step of the idea (fractions too), as the host's position gives it.
ScheduleJoin joinAtStep (const std::vector<ScheduledNote>& events, double step) noexcept;

// Joining at a whole step whose sample (at the schedule's rate) is `sample`: the events from
// that sample on play, as free-running playback counts them.
ScheduleJoin joinAtSample (const std::vector<ScheduledNote>& events, std::int64_t step, std::int64_t sample) noexcept;

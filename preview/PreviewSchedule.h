#pragma once

#include "model/Parts.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Turning a musical state into the preview's schedule: a time-ordered list of
// note-on and note-off events measured in samples from step 0, at the preview's
// fixed tempo of 174 quarter notes per minute.

struct ScheduledNote
{
    std::int64_t sampleTime = 0;            // when the event happens, in samples from step 0
    std::int32_t pitch = 0;                 // MIDI note number, already within 24..108
    bool isNoteOn = false;
    std::int32_t velocity = 0;              // the note's velocity before the part volume; 0 for note-offs
    Part part = Part::Chords;
    std::int64_t step = 0;                  // the step the event sits on, so sampleTime can follow a new rate
    double swingDelay = 0.0;                // share of a step the swing delays it by (off-beat steps only)

    // Where the event sounds, in steps: its step delayed by the swing.
    double exactStep() const noexcept { return (double) step + swingDelay; }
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

    // The sample of an event on a step delayed by delay (a share of a step):
    // llround((step + delay) × samplesPerStep).
    std::int64_t sampleAtStep (std::int64_t step, double delay, double samplesPerStep) noexcept;

    // The sample at which a pass over `bars` bars ends.
    std::int64_t passEndSample (std::int32_t bars, double samplesPerStep) noexcept;

    // A requested start step kept within 0 .. max(bars × 16 − 1, 0).
    std::int32_t clampStartStep (std::int64_t fromStep, std::int32_t bars) noexcept;
}

// Replaces `events` with the events of `kind` (All or one part; any other value
// gives none) in `state`: two per note, pitches clamped into 24..108, chord notes
// at velocity 54, events on off-beat steps delayed by the state's swing, sorted by
// sample time with note-offs before note-ons at equal times.
void buildSchedule (const MusicalState& state, TrackKind kind, double samplesPerStep, std::vector<ScheduledNote>& events);

// Recomputes every event's sample time for another rate and restores the order,
// in place: no allocation, linear when the order survives (it always does at a
// step of one sample or more).
void retimeSchedule (std::vector<ScheduledNote>& events, double samplesPerStep) noexcept;

// Index of the first event at or after `sample` in a sorted schedule.
std::size_t firstEventFrom (const std::vector<ScheduledNote>& events, std::int64_t sample) noexcept;

// Index of the first event whose exact step is at or after `step` in a sorted schedule.
std::size_t firstEventFromStep (const std::vector<ScheduledNote>& events, double step) noexcept;

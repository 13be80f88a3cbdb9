#include "preview/PreviewSchedule.h"

#include "feel/IdeaFeel.h"
#include "model/NoteOverlaps.h"

#include <algorithm>
#include <cmath>

namespace PreviewTiming
{
    double samplesPerStep (double sampleRate, double tempo) noexcept
    {
        // A step is a quarter of a quarter note: 44100 Hz at 120 gives 44100 * 60 / 120 * 0.25 =
        // 5512.5 samples. The fraction is kept here and rounded only once a step's position is
        // known.
        const double sps = sampleRate * 60.0 / tempo * 0.25;
        // A zero tempo gives infinity or NaN, and a negative one a negative length; all become 0,
        // which callers test for as "cannot be timed".
        return std::isfinite (sps) && sps > 0.0 ? sps : 0.0;
    }

    bool isPlayableTempo (double tempo) noexcept
    {
        // Hosts allow up to a few hundred; anything beyond a thousand or below one is a
        // broken report, not a song.
        return std::isfinite (tempo) && tempo >= 1.0 && tempo <= 1000.0;
    }

    std::int64_t sampleAtStep (std::int64_t step, double samplesPerStep) noexcept
    {
        // Rounding the product, not adding up rounded steps, keeps errors from accumulating: at
        // 5512.5 samples per step, step 1 is at 5513 and step 2 at 11025, not 11026.
        return (std::int64_t) std::llround ((double) step * samplesPerStep);
    }

    std::int64_t sampleAtStep (std::int64_t step, double shift, double samplesPerStep) noexcept
    {
        return (std::int64_t) std::llround (((double) step + shift) * samplesPerStep);
    }

    std::int64_t passEndSample (std::int32_t bars, double samplesPerStep) noexcept
    {
        return sampleAtStep ((std::int64_t) bars * MusicalState::stepsPerBar, samplesPerStep);
    }

    std::int32_t clampStartStep (std::int64_t fromStep, std::int32_t bars) noexcept
    {
        // With no bars the last step would be -1, and std::clamp needs its upper bound not to be
        // below its lower one.
        const auto lastStep = std::max<std::int64_t> ((std::int64_t) bars * MusicalState::stepsPerBar - 1, 0);
        return (std::int32_t) std::clamp<std::int64_t> (fromStep, 0, lastStep);
    }
}

namespace
{
    bool comesBefore (const ScheduledNote& a, const ScheduledNote& b) noexcept
    {
        if (a.sampleTime != b.sampleTime)
            return a.sampleTime < b.sampleTime;

        // On a shared sample the note-off goes first, so a repeated pitch is released before it
        // starts again instead of being cut off by the earlier note's end.
        return ! a.isNoteOn && b.isNoteOn;
    }

    // The share of a step an event on a step is moved by: the swing's delay (swungStep less
    // the step itself) and the feel's ticks. A note the feel leaves in place adds exactly 0.
    double shiftAt (std::int64_t step, std::int32_t swing, std::int32_t feelTicks) noexcept
    {
        return swungStep (step, swing) - (double) step + (double) feelTicks / (double) ideaFeel::ticksPerStep;
    }

    // The velocity a note plays at: as written where the feel leaves it (within 1..127 or
    // not, as it always was), else as the feel changes it.
    std::int32_t playedVelocity (std::int32_t written, const NoteFeel& feel) noexcept
    {
        return feel.velocityChange == 0 ? written : feel.velocityFrom (written);
    }

    void addNote (std::vector<ScheduledNote>& events, Part part, std::int32_t pitch, std::int32_t start,
                  std::int32_t length, std::int32_t velocity, const NoteFeel& feel, double sps, std::int32_t swing)
    {
        using namespace PreviewTiming;
        const auto clampedPitch = std::clamp (pitch, lowestPitch, highestPitch);
        const auto onStep = (std::int64_t) start;
        const auto offStep = onStep + length;
        const auto onShift = shiftAt (onStep, swing, feel.startTicks);
        const auto offShift = shiftAt (offStep, swing, feel.endTicks);

        events.push_back ({ sampleAtStep (onStep, onShift, sps), clampedPitch, true, playedVelocity (velocity, feel), part, onStep, onShift });
        events.push_back ({ sampleAtStep (offStep, offShift, sps), clampedPitch, false, 0, part, offStep, offShift });
    }

    // A part's notes as a MIDI file of it holds them: a pitch sounds once at a time, so
    // that no note-on lands on a sounding note of its pitch and every note-off ends the
    // note that started it, in the preview's synthesisers and on MIDI OUT alike. The feel
    // is that of the notes so settled, as the file's.
    void addNotes (std::vector<ScheduledNote>& events, const MusicalState& state, Part part,
                   const std::vector<NoteEvent>& notes, double sps)
    {
        if (noteOverlaps::haveOverlapsOfOnePitch (notes))
        {
            addNotes (events, state, part, noteOverlaps::withoutOverlapsOfOnePitch (notes), sps);
            return;
        }

        const auto feel = ideaFeel::feelOfNotes (state, part, notes);
        for (std::size_t i = 0; i < notes.size(); ++i)
            addNote (events, part, notes[i].pitch, notes[i].start, notes[i].length, notes[i].velocity, feel[i], sps, state.swing);
    }

    void addChords (std::vector<ScheduledNote>& events, const MusicalState& state, double sps)
    {
        const auto feel = ideaFeel::feelOfChords (state);
        for (std::size_t c = 0; c < state.chords.size(); ++c)
        {
            const auto& chord = state.chords[c];
            for (std::size_t k = 0; k < chord.pitches.size(); ++k)
                addNote (events, Part::Chords, chord.pitches[k], chord.start, chord.length, PreviewTiming::chordVelocity,
                         feel[c][k], sps, state.swing);
        }
    }
}

void buildSchedule (const MusicalState& state, TrackKind kind, double samplesPerStep, std::vector<ScheduledNote>& events)
{
    events.clear();

    const auto wants = [kind] (Part part) { return kind == TrackKind::All || kind == trackKindOf (part); };

    std::size_t count = 0;
    if (wants (Part::Chords))
        for (const auto& chord : state.chords)
            count += 2 * chord.pitches.size();
    if (wants (Part::Melody)) count += 2 * state.melody.size();
    if (wants (Part::Bass))   count += 2 * state.bass.size();
    if (wants (Part::Arp))    count += 2 * state.arp.size();
    if (wants (Part::Drums))  count += 2 * state.drums.size();
    events.reserve (count);

    if (wants (Part::Chords))
        addChords (events, state, samplesPerStep);
    if (wants (Part::Bass))
        addNotes (events, state, Part::Bass, state.bass, samplesPerStep);
    if (wants (Part::Melody))
        addNotes (events, state, Part::Melody, state.melody, samplesPerStep);
    if (wants (Part::Arp))
        addNotes (events, state, Part::Arp, state.arp, samplesPerStep);
    if (wants (Part::Drums))
        addNotes (events, state, Part::Drums, state.drums, samplesPerStep);

    std::stable_sort (events.begin(), events.end(), comesBefore);
}

void retimeSchedule (std::vector<ScheduledNote>& events, double samplesPerStep) noexcept
{
    for (auto& event : events)
        event.sampleTime = PreviewTiming::sampleAtStep (event.step, event.shift, samplesPerStep);

    // Insertion sort: stable and allocation-free. Times stay in the order of the exact
    // steps at any rate; only the note-off-first order among events that now share a
    // sample can need repair, which happens only at a rate of a few samples per step.
    for (std::size_t i = 1; i < events.size(); ++i)
    {
        if (! comesBefore (events[i], events[i - 1]))
            continue;

        const auto moving = events[i];
        auto j = i;

        for (; j > 0 && comesBefore (moving, events[j - 1]); --j)
            events[j] = events[j - 1];

        events[j] = moving;
    }
}

std::size_t firstEventFrom (const std::vector<ScheduledNote>& events, std::int64_t sample) noexcept
{
    // Events exactly at the sample are included; when all are earlier, the result is the list's
    // size, meaning nothing is left to play.
    const auto first = std::partition_point (events.begin(), events.end(),
                                              [sample] (const ScheduledNote& e) { return e.sampleTime < sample; });
    return (std::size_t) (first - events.begin());
}

std::size_t firstEventFromStep (const std::vector<ScheduledNote>& events, double step) noexcept
{
    // Comparing steps instead of sample times keeps the result independent of the rate and tempo
    // the list was last timed for.
    const auto first = std::partition_point (events.begin(), events.end(),
                                              [step] (const ScheduledNote& e) { return e.exactStep() < step; });
    return (std::size_t) (first - events.begin());
}

ScheduleJoin joinAtStep (const std::vector<ScheduledNote>& events, double step) noexcept
{
    // No event sounds earlier than the most the feel moves one before its step.
    constexpr double mostEarlySteps = (double) ideaFeel::mostTimingTicks / (double) ideaFeel::ticksPerStep;

    const auto onTime = firstEventFromStep (events, step);
    return { std::min (firstEventFromStep (events, step - mostEarlySteps), onTime), onTime, step };
}

ScheduleJoin joinAtSample (const std::vector<ScheduledNote>& events, std::int64_t step, std::int64_t sample) noexcept
{
    auto join = joinAtStep (events, (double) step);
    join.onTime = firstEventFrom (events, sample);
    join.first = std::min (join.first, join.onTime);
    return join;
}

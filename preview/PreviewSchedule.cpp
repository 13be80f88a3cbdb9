#include "preview/PreviewSchedule.h"

#include "model/NoteOverlaps.h"

#include <algorithm>
#include <cmath>

namespace PreviewTiming
{
    double samplesPerStep (double sampleRate, double tempo) noexcept
    {
        const double sps = sampleRate * 60.0 / tempo * 0.25;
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
        return (std::int64_t) std::llround ((double) step * samplesPerStep);
    }

    std::int64_t sampleAtStep (std::int64_t step, double delay, double samplesPerStep) noexcept
    {
        return (std::int64_t) std::llround (((double) step + delay) * samplesPerStep);
    }

    std::int64_t passEndSample (std::int32_t bars, double samplesPerStep) noexcept
    {
        return sampleAtStep ((std::int64_t) bars * MusicalState::stepsPerBar, samplesPerStep);
    }

    std::int32_t clampStartStep (std::int64_t fromStep, std::int32_t bars) noexcept
    {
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

        return ! a.isNoteOn && b.isNoteOn;
    }

    // The delay, in steps, of an event on a step: swungStep less the step itself.
    double swingDelayAt (std::int64_t step, std::int32_t swing) noexcept
    {
        return swungStep (step, swing) - (double) step;
    }

    void addNote (std::vector<ScheduledNote>& events, Part part, std::int32_t pitch, std::int32_t start,
                  std::int32_t length, std::int32_t velocity, double sps, std::int32_t swing)
    {
        using namespace PreviewTiming;
        const auto clampedPitch = std::clamp (pitch, lowestPitch, highestPitch);
        const auto onStep = (std::int64_t) start;
        const auto offStep = onStep + length;
        const auto onDelay = swingDelayAt (onStep, swing);
        const auto offDelay = swingDelayAt (offStep, swing);

        events.push_back ({ sampleAtStep (onStep, onDelay, sps), clampedPitch, true, velocity, part, onStep, onDelay });
        events.push_back ({ sampleAtStep (offStep, offDelay, sps), clampedPitch, false, 0, part, offStep, offDelay });
    }

    // A part's notes as a MIDI file of it holds them: a pitch sounds once at a time, so
    // that no note-on lands on a sounding note of its pitch and every note-off ends the
    // note that started it, in the preview's synthesisers and on MIDI OUT alike.
    void addNotes (std::vector<ScheduledNote>& events, Part part, const std::vector<NoteEvent>& notes, double sps,
                   std::int32_t swing)
    {
        if (noteOverlaps::haveOverlapsOfOnePitch (notes))
        {
            addNotes (events, part, noteOverlaps::withoutOverlapsOfOnePitch (notes), sps, swing);
            return;
        }

        for (const auto& note : notes)
            addNote (events, part, note.pitch, note.start, note.length, note.velocity, sps, swing);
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
        for (const auto& chord : state.chords)
            for (const auto pitch : chord.pitches)
                addNote (events, Part::Chords, pitch, chord.start, chord.length, PreviewTiming::chordVelocity,
                         samplesPerStep, state.swing);

    if (wants (Part::Bass))
        addNotes (events, Part::Bass, state.bass, samplesPerStep, state.swing);
    if (wants (Part::Melody))
        addNotes (events, Part::Melody, state.melody, samplesPerStep, state.swing);
    if (wants (Part::Arp))
        addNotes (events, Part::Arp, state.arp, samplesPerStep, state.swing);
    if (wants (Part::Drums))
        addNotes (events, Part::Drums, state.drums, samplesPerStep, state.swing);

    std::stable_sort (events.begin(), events.end(), comesBefore);
}

void retimeSchedule (std::vector<ScheduledNote>& events, double samplesPerStep) noexcept
{
    for (auto& event : events)
        event.sampleTime = PreviewTiming::sampleAtStep (event.step, event.swingDelay, samplesPerStep);

    // Insertion sort: stable and allocation-free. Times stay in step order at any
    // rate; only the note-off-first order among events that now share a sample
    // can need repair, which happens only below one sample per step.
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
    const auto first = std::partition_point (events.begin(), events.end(),
                                              [sample] (const ScheduledNote& e) { return e.sampleTime < sample; });
    return (std::size_t) (first - events.begin());
}

std::size_t firstEventFromStep (const std::vector<ScheduledNote>& events, double step) noexcept
{
    const auto first = std::partition_point (events.begin(), events.end(),
                                              [step] (const ScheduledNote& e) { return e.exactStep() < step; });
    return (std::size_t) (first - events.begin());
}

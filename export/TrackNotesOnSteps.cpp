/*
 * Places the notes a part reads on the step grid in two passes: the first gathers their times to
 * measure the swing, the second undoes that swing and rounds. It also tells whether a file is
 * short enough to count as a loop.
 */
#include "export/TrackNotesOnSteps.h"

#include "analysis/SwingReading.h"

#include <algorithm>
#include <cmath>

NotesThePartReads::NotesThePartReads (const midiFileReader::Track& track, Part partReading)
    : part (partReading),
      trackHasDrums (std::any_of (track.notes.begin(), track.notes.end(), midiTrackChoice::isDrumNote))
{
}

TrackNotesOnSteps::TrackNotesOnSteps (const midiFileReader::Contents& file, const midiFileReader::Track& track, Part part)
    : ticksPerStep (file.ticksPerQuarterNote / 4.0)
{
    const NotesThePartReads reads (track, part);

    std::vector<double> onsets, ends;
    onsets.reserve (track.notes.size());
    ends.reserve (track.notes.size());
    for (const auto& note : track.notes)
    {
        if (! reads (note))
            continue;

        onsets.push_back (stepsOf (note.startTick));
        // A note that never ends adds its onset but no end to the swing reading.
        if (note.endTick >= 0)
            ends.push_back (stepsOf (note.endTick));
    }

    // Must come before the second pass, since stepOf uses this value through onGrid.
    swing = readSwing (onsets, ends);

    notes.reserve (onsets.size());
    for (const auto& note : track.notes)
    {
        if (! reads (note))
            continue;

        const auto start = stepOf (note.startTick);
        // A short note can start and end on the same step once rounded; it is then stretched to
        // one step.
        const auto end = note.endTick < 0 ? start + 1 : std::max (stepOf (note.endTick), start + 1);
        // Velocity stays at least 1, as MIDI takes a note-on of velocity 0 for a note-off.
        notes.push_back ({ note.pitch, start, end - start, std::max<std::int32_t> (note.velocity, 1) });
    }

    // Undoing the swing and rounding can put notes with different ticks on one step, so they are
    // ordered again by step, then pitch.
    std::stable_sort (notes.begin(), notes.end(), [] (const NoteEvent& a, const NoteEvent& b)
    {
        return a.start != b.start ? a.start < b.start : a.pitch < b.pitch;
    });
}

// Far-off times are held to a range that cannot overflow; an import reads no further.
double TrackNotesOnSteps::stepsOf (std::int64_t tick) const noexcept
{
    return std::clamp ((double) tick / ticksPerStep, 0.0, 1.0e7);
}

std::int32_t TrackNotesOnSteps::onGrid (double position) const noexcept
{
    return (std::int32_t) std::round (unswung (position, swing));
}

std::int32_t TrackNotesOnSteps::stepOf (std::int64_t tick) const noexcept
{
    return onGrid (stepsOf (tick));
}

bool isLoopFile (const midiFileReader::Contents& file)
{
    // Half a step before bar 33: a note a little early for it starts there.
    const auto ticksPerStep = file.ticksPerQuarterNote / 4.0;
    const auto latestStart = (MusicalState::mostBars * MusicalState::stepsPerBar - 0.5) * ticksPerStep;
    // A file without notes passes too.
    return std::all_of (file.tracks.begin(), file.tracks.end(), [latestStart] (const midiFileReader::Track& track)
    {
        return std::all_of (track.notes.begin(), track.notes.end(),
                            [latestStart] (const midiFileReader::Note& note) { return (double) note.startTick < latestStart; });
    });
}

#pragma once

#include "model/MusicalState.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Which bars of a track an import reads. A song runs for minutes, an idea for 2 to 32 bars:
// an import reads a window of the track. It starts at the first bar in which the track's
// notes (those the part reads) start, or at the bar the user chooses, and runs for as long
// as the notes starting in its first 32 bars sound, rounded up to whole bars, 2 to 32.
// A window in which none of the track's notes start holds nothing to import. A file whose
// notes all start in its first 32 bars is a loop, not a song: its tracks are read from
// bar 1, so that a part entering after a bar of rest keeps its place (and the loop its
// length) beside the file's other parts, as the plug-in's own files have them.
//
// Bars are counted as the file's own: 1 for its first, 16 steps (sixteenths) each. The
// same rule serves the import, the track menu and the command-line tool.

struct ImportWindow
{
    std::int32_t firstBar = 1;    // the file's bar the window starts at, 1 for its first
    std::int32_t bars = 0;        // how many bars it reads, 2..32; 0 when no notes start in it
    bool cut = false;             // the track plays on after the window

    bool holdsNotes() const noexcept { return bars > 0; }
    std::int32_t lastBar() const noexcept { return firstBar + bars - 1; }
    std::int32_t firstStep() const noexcept { return (firstBar - 1) * MusicalState::stepsPerBar; }
    std::int32_t endStep() const noexcept { return firstStep() + bars * MusicalState::stepsPerBar; }

    bool operator== (const ImportWindow& other) const noexcept
    {
        return firstBar == other.firstBar && bars == other.bars && cut == other.cut;
    }
};

// Where a track plays: for each bar in which its notes start, how far the latest of them
// sounds. Made from the notes on the step grid as the import reads them, timed from the
// file's start.
class TrackBars
{
public:
    TrackBars() = default;
    // `fromTheFirstBar`: the track belongs to a loop, read from bar 1 unless the user says.
    explicit TrackBars (const std::vector<NoteEvent>& notesOnSteps, bool fromTheFirstBar = false);

    bool isEmpty() const noexcept { return starts.empty(); }
    std::int32_t firstBar() const noexcept;   // the first bar a note starts in; 0 when empty
    std::int32_t lastBar() const noexcept;    // the last bar a note sounds in; 0 when empty

    // The window an import reads from `firstBar` (1 for the file's first bar), or without
    // one from the first bar the track plays in (bar 1 in a loop).
    ImportWindow windowFrom (std::optional<std::int32_t> firstBar = std::nullopt) const;

    // The windows that read the whole track one after the other: the first the one read
    // without a bar named, each next one from the first bar after the last in which notes start.
    // At most `most` of them.
    std::vector<ImportWindow> successiveWindows (std::size_t most = 64) const;

    // Where the track plays, in stretches split by 4 or more silent bars: "bars 36–241",
    // "bar 3", "bars 1–4 and 60–64"; after three stretches the rest are counted:
    // "bars 1–4, 9–12, 17–20 and 5 more stretches up to bar 120". Empty when the track is.
    juce::String describe() const;

private:
    struct BarStart
    {
        std::int32_t bar;     // 1 for the file's first
        std::int32_t reach;   // the step (from the file's start) the latest note starting in the bar ends at
    };
    std::vector<BarStart> starts;   // in bar order
    bool loop = false;
};

// "bars 36–43", or "bar 36" for one.
juce::String describeBars (std::int32_t firstBar, std::int32_t lastBar);

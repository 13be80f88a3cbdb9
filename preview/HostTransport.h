#pragma once

#include "preview/PreviewSchedule.h"

#include <cmath>
#include <optional>

// What the host's play head reports at the start of one audio block, as far as
// the preview needs it. Each field is empty where the host gives none (the
// Standalone app gives nothing at all).
struct HostTransport
{
    std::optional<double> quarterNotesPerMinute;   // the song's tempo
    std::optional<double> ppqPosition;             // the position in quarter notes from the song's start
    bool isPlaying = false;                        // the host's transport runs

    // A position this far from where the last block led is a jump of the host (its
    // loop, a relocation), not the rounding of a tempo change: a 64th note.
    static constexpr double jumpToleranceInQuarterNotes = 1.0 / 16.0;

    // The transport runs and says where it is.
    bool isRunning() const noexcept
    {
        return isPlaying && ppqPosition.has_value() && std::isfinite (*ppqPosition);
    }

    // The host's tempo where it gives one that can be played, else `fallback`.
    double tempoOr (double fallback) const noexcept
    {
        return quarterNotesPerMinute.has_value() && PreviewTiming::isPlayableTempo (*quarterNotesPerMinute)
                   ? *quarterNotesPerMinute : fallback;
    }
};

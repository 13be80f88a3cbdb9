#pragma once

#include <optional>

// What the host's play head reports at the start of one audio block, as far as
// the preview needs it. Each field is empty where the host gives none (the
// Standalone app gives nothing at all).
struct HostTransport
{
    std::optional<double> quarterNotesPerMinute;   // the song's tempo
    std::optional<double> ppqPosition;             // the position in quarter notes from the song's start
    bool isPlaying = false;                        // the host's transport runs
};

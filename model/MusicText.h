#pragma once

#include "model/MusicalState.h"

namespace quillfold
{
    // "C", "C#", ... "B": the twelve pitch classes, with sharps.
    const juce::StringArray& pitchClassNames();

    // The pitch class of a MIDI note: "F#" for 54 and 66.
    juce::String pitchClassName (std::int32_t pitch);

    // "1" for the start of bar 1, "3.3" for its third beat, "2.1.3" for a sixteenth off the beat.
    juce::String barPosition (std::int32_t step);

    // "2 bars", "1 bar", "2 beats", "3 steps".
    juce::String lengthText (std::int32_t steps);
}

#pragma once

#include "model/Feel.h"

#include <juce_core/juce_core.h>

#include <optional>

// The idea options of the feel (model/Feel.h): --strum and --humanize, read, written back
// for a command line and described for the help.

namespace quillfold
{
    // "0.5", "0.5:down", "1:alternate", ".25:up": the spread as a fraction of a sixteenth
    // from 0 to 1 (kept as a whole percentage, rounded) and a direction, up when none is
    // given. Sets the strum and its direction of `feel`; false, with error set, for
    // anything else.
    bool parseStrum (const juce::String& text, Feel& feel, juce::String& error);

    // "timing=40,velocity=30,parts=chords+melody": whole percentages from 0 to 100 and the
    // parts humanized, by the tool's part names joined by '+' (all five when parts= is
    // absent; a percentage not given is 0). Sets the humanizing of `feel`; false, with
    // error set, for an unknown key, part or value.
    bool parseHumanize (const juce::String& text, Feel& feel, juce::String& error);

    // " --strum 0.5:down --humanize timing=40,velocity=30,parts=chords+melody" for what of
    // the feel moves notes; empty for a straight feel.
    juce::String feelArguments (const Feel& feel);

    // "up", "down", "alternate": the tool's names of the strum directions.
    juce::String strumDirectionId (StrumDirection direction);

    // The tool's part names of the humanized parts, in part order.
    juce::StringArray humanizedPartNames (const Feel& feel);

    // The usage lines of --strum and --humanize.
    juce::String feelOptionsUsage();
}

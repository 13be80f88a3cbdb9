#pragma once

#include "model/Arrangement.h"
#include "model/MusicalState.h"

#include <juce_core/juce_core.h>

// The files generate --out writes of an idea, which library export writes of a kept one.
namespace quillfold
{
    // Writes the five parts and the combined file into folder, creating it, under the names
    // the drag-out buttons give them; for a song (sections given, `state` holding every
    // section at its bars) the combined file marks each section. `written` receives the files'
    // paths. On failure, removes what this call wrote and returns false with error set.
    bool writeIdeaFiles (const MusicalState& state, const juce::File& folder, juce::StringArray& written, juce::String& error,
                         const Arrangement* sections = nullptr);
}

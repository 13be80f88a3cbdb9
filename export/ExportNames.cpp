/*
 * Composes an idea's name from its key, mode, style and bar count, and extends it with a time into
 * a folder name, replacing characters that would break a path.
 */
#include "export/ExportNames.h"

#include "model/MusicText.h"

namespace exportNames
{
    juce::String ideaName (const MusicalState& state)
    {
        const auto mode = modeOf (state);
        const auto key = quillfold::pitchClassName (state.key, state.key, mode);
        const auto keyAndMode = isPlainMode (mode) ? key + (state.isMinor ? "m" : "") : key + " " + modeName (mode);
        return keyAndMode + " " + state.style + " " + juce::String (state.bars) + " bars";
    }

    juce::String ideaFolderName (const MusicalState& state, juce::Time when)
    {
        // Minutes are the finest unit, so two saves within one minute produce the same name.
        auto name = ideaName (state) + " " + when.formatted ("%Y-%m-%d %H-%M");
        juce::String safe;

        for (auto character : name)
            safe << ((character == '/' || character == '\\' || character < 0x20 || character == 0x7f)
                         ? juce::juce_wchar ('-') : character);

        return safe;
    }
}

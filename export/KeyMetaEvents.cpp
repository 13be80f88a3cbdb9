/*
 * Writes a key and mode as MIDI meta events and reads the text one back. keyText and the readers
 * share one prefix and one meta type, so changing either means that files written earlier are no
 * longer recognised.
 */
#include "export/KeyMetaEvents.h"

#include "export/MidiFileBuilder.h"
#include "model/MusicText.h"

namespace
{
    using midiExport::textMetaType;
    const juce::String keyTextPrefix ("Key: ");
}

namespace keyMetaEvents
{
    int sharpsOrFlats (std::int32_t key, Mode mode) noexcept
    {
        return keySignatureAccidentals (key, mode);
    }

    juce::MidiMessage keySignature (std::int32_t key, Mode mode)
    {
        return juce::MidiMessage::keySignatureMetaEvent (sharpsOrFlats (key, mode), hasMinorThird (mode));
    }

    juce::MidiMessage keyText (std::int32_t key, Mode mode)
    {
        return juce::MidiMessage::textMetaEvent (textMetaType, keyTextPrefix + quillfold::pitchClassName (key, key, mode) + " " + modeName (mode));
    }

    std::optional<FileKey> readKeyText (const juce::MidiMessage& message)
    {
        // JUCE counts track names and markers as text events too, so the exact type is also
        // checked.
        if (! message.isTextMetaEvent() || message.getMetaEventType() != textMetaType)
            return std::nullopt;

        return readKeyText (message.getTextFromTextMetaEvent());
    }

    std::optional<FileKey> readKeyText (const juce::String& text)
    {
        if (! text.startsWith (keyTextPrefix))
            return std::nullopt;

        const auto tonic = text.substring (keyTextPrefix.length()).upToFirstOccurrenceOf (" ", false, false);
        const auto pitchClass = quillfold::pitchClassNamed (tonic);
        // "Key: F# Dorian" splits into the tonic "F#" and the mode "Dorian"; a mode not in
        // modeNames() gives a negative index and so no key.
        const auto mode = modeNames().indexOf (text.fromFirstOccurrenceOf (tonic + " ", false, false));
        if (! pitchClass.has_value() || mode < 0)
            return std::nullopt;

        return FileKey { *pitchClass, modeFromIndex (mode) };
    }
}

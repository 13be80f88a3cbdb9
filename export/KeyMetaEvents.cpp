/*
 * Turns a key and mode into two MIDI meta events and reads the exact one back. sharpsOrFlats goes
 * from the mode to its parent major scale and counts fifths from C. keyText and readKeyText share
 * keyTextPrefix and must agree on the text's layout, so a change to one needs the same change in
 * the other.
 */
#include "export/KeyMetaEvents.h"

#include "export/MidiFileBuilder.h"
#include "model/MusicText.h"

namespace
{
    using midiExport::textMetaType;
    const juce::String keyTextPrefix ("Key: ");

    // How far above the tonic of the major scale with the same notes each mode's tonic
    // lies (harmonic minor counts as its natural minor, whose signature it is written with).
    std::int32_t semitonesAboveParentMajor (Mode mode) noexcept
    {
        switch (mode)
        {
            case Mode::Major:         return 0;
            case Mode::Dorian:        return 2;
            case Mode::Phrygian:      return 4;
            case Mode::Lydian:        return 5;
            case Mode::Mixolydian:    return 7;
            case Mode::Minor:
            case Mode::HarmonicMinor: return 9;
        }
        return 9;
    }

}

namespace keyMetaEvents
{
    int sharpsOrFlats (std::int32_t key, Mode mode) noexcept
    {
        // F# Dorian: 6 - 2 = 4 (E major), and 4 * 7 % 12 = 4 sharps. C Minor: 0 - 9 wraps to 3 (Eb
        // major), 21 % 12 = 9, and 9 - 12 = -3, three flats.
        const auto parentMajor = pitchClassOf (key - semitonesAboveParentMajor (mode));
        const auto fifthsAboveC = (parentMajor * 7) % 12;   // G 1, D 2, ... F# 6, Db 7 (= 5 flats), ... F 11 (= 1 flat)
        return fifthsAboveC > 6 ? fifthsAboveC - 12 : fifthsAboveC;
    }

    juce::MidiMessage keySignature (std::int32_t key, Mode mode)
    {
        return juce::MidiMessage::keySignatureMetaEvent (sharpsOrFlats (key, mode), hasMinorThird (mode));
    }

    juce::MidiMessage keyText (std::int32_t key, Mode mode)
    {
        return juce::MidiMessage::textMetaEvent (textMetaType, keyTextPrefix + quillfold::pitchClassName (key) + " " + modeName (mode));
    }

    std::optional<FileKey> readKeyText (const juce::MidiMessage& message)
    {
        // isTextMetaEvent also accepts track names and markers, so the exact type is checked too.
        if (! message.isTextMetaEvent() || message.getMetaEventType() != textMetaType)
            return std::nullopt;

        return readKeyText (message.getTextFromTextMetaEvent());
    }

    std::optional<FileKey> readKeyText (const juce::String& text)
    {
        if (! text.startsWith (keyTextPrefix))
            return std::nullopt;

        // For "Key: F# Dorian" the tonic is "F#", and all that follows it and one space is the
        // mode, so a mode name with a space stays whole.
        const auto tonic = text.substring (keyTextPrefix.length()).upToFirstOccurrenceOf (" ", false, false);
        const auto pitchClass = quillfold::pitchClassNames().indexOf (tonic);
        const auto mode = modeNames().indexOf (text.fromFirstOccurrenceOf (tonic + " ", false, false));
        // indexOf gives -1 for a name not in its list; one unknown half refuses the whole text.
        if (pitchClass < 0 || mode < 0)
            return std::nullopt;

        return FileKey { pitchClass, modeFromIndex (mode) };
    }
}

#pragma once

#include "model/Mode.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

// The key of an idea as the combined file carries it: a standard key-signature meta
// event (the sharps or flats of the mode's scale, and whether its third is minor) for
// every reader, and a text event naming the key and the mode exactly ("Key: F# Dorian")
// for our own import, since a key signature cannot tell Dorian from Minor. The text spells
// the key as its signature does ("Key: Bb Major", "Key: F# Dorian") and is read in either spelling.
namespace keyMetaEvents
{
    struct FileKey
    {
        std::int32_t pitchClass = 0;   // 0..11, C = 0
        Mode mode = Mode::Minor;
    };

    // The number of sharps (positive) or flats (negative) of the scale of `mode` on `key`,
    // -5..6 (F# major's six sharps, not Gb's six flats).
    int sharpsOrFlats (std::int32_t key, Mode mode) noexcept;

    juce::MidiMessage keySignature (std::int32_t key, Mode mode);
    juce::MidiMessage keyText (std::int32_t key, Mode mode);

    // The key a text event of keyText names, if `message` is one.
    std::optional<FileKey> readKeyText (const juce::MidiMessage& message);

    // The key a text event's text names, if it is one keyText writes ("Key: F# Dorian").
    std::optional<FileKey> readKeyText (const juce::String& text);
}

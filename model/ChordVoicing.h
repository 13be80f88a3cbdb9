#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

// How new chords are voiced, and how VOICE revoices the current ones. Only the octaves of
// a chord's voices change: its root, its pitch classes and its number of notes stay.
// - AsGenerated: the chord generator's own voicings, untouched.
// - Smooth: each chord takes the placement that moves its voices least from the chord before.
// - Close: root position, every voice within the octave above the root.
// - Open: the close voicing with its second-highest voice dropped an octave (drop 2).
enum class ChordVoicing : std::int32_t
{
    AsGenerated = 0,
    Smooth,
    Close,
    Open
};

inline constexpr std::int32_t chordVoicingCount = 4;

// Any value outside the four reads as AsGenerated.
inline constexpr ChordVoicing chordVoicingFromIndex (std::int32_t index) noexcept
{
    return index >= 0 && index < chordVoicingCount ? static_cast<ChordVoicing> (index) : ChordVoicing::AsGenerated;
}

// "As generated", "Smooth", "Close", "Open": the names the VOICING chooser shows, in the
// order of the enumeration.
inline const juce::StringArray& chordVoicingNames()
{
    static const juce::StringArray names { "As generated", "Smooth", "Close", "Open" };
    return names;
}

// "as-generated", "smooth", "close", "open": the names the command-line tool reads and
// the saved project writes.
inline juce::String chordVoicingId (ChordVoicing voicing)
{
    return chordVoicingNames()[static_cast<int> (voicing)].toLowerCase().replaceCharacter (' ', '-');
}

// The voicing of a name as chordVoicingId writes it; nothing for any other text.
inline std::optional<ChordVoicing> chordVoicingNamed (const juce::String& id)
{
    for (std::int32_t i = 0; i < chordVoicingCount; ++i)
        if (chordVoicingId (chordVoicingFromIndex (i)) == id)
            return chordVoicingFromIndex (i);
    return std::nullopt;
}

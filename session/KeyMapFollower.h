#pragma once

#include "generation/KeyChordMapBuilder.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

// The key map KEYS plays, kept in step with the idea: made anew (keyChordMapFor) only when
// something it is made from changed (the chords, the key, mode, style, length, voicing, the
// strum, or the map chosen), so that following every change of the idea costs a comparison.
// Message thread only.
class KeyMapFollower
{
public:
    // The map for the state and kind if it differs from the last one given, else nothing.
    std::optional<KeyChordMap> follow (const MusicalState& state, KeyMapKind kind);

    // The chord each chord key plays in the last map ("" for a key that plays none).
    const std::array<juce::String, keyChords::chordKeyCount>& chordNames() const noexcept { return names; }

private:
    struct Inputs
    {
        std::vector<ChordEvent> chords;
        std::int32_t key = 0, bars = 0;
        Mode mode = Mode::Minor;
        juce::String style;
        ChordVoicing voicing = ChordVoicing::AsGenerated;
        std::int32_t strum = 0;
        StrumDirection direction = StrumDirection::Up;
        KeyMapKind kind = KeyMapKind::Idea;

        bool operator== (const Inputs& other) const;
    };

    std::optional<Inputs> last;
    std::array<juce::String, keyChords::chordKeyCount> names;
};

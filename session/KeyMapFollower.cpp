/*
 * Builds the key map again only when an input differs from those of the last call, and keeps the
 * latest map's chord names.
 */
#include "session/KeyMapFollower.h"

bool KeyMapFollower::Inputs::operator== (const Inputs& other) const
{
    return chords == other.chords && key == other.key && bars == other.bars && mode == other.mode && style == other.style
        && voicing == other.voicing && strum == other.strum && direction == other.direction && kind == other.kind;
}

std::optional<KeyChordMap> KeyMapFollower::follow (const MusicalState& state, KeyMapKind kind)
{
    Inputs inputs { state.chords, state.key, state.bars, modeOf (state), state.style, state.voicing,
                    state.feel.strum, state.feel.strumDirection, kind };
    if (last.has_value() && *last == inputs)
        return std::nullopt;

    auto map = keyChordMapFor (state, kind);
    for (std::size_t k = 0; k < names.size(); ++k)
        names[k] = juce::String::fromUTF8 (map.chords[k].name.data());

    // Stored last, so if making the map throws, the next call with the same inputs tries again.
    last = std::move (inputs);
    return map;
}

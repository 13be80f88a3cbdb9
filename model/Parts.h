#pragma once

#include "model/MusicalState.h"

#include <array>
#include <optional>
#include <tuple>

// The five parts of an idea. Unlike TrackKind, a Part is always one part: code
// that acts on one part takes a Part, and "all parts" is a choice of its own
// wherever one exists (the preview's PLAY ALL).
enum class Part : std::int32_t
{
    Chords = 0,
    Melody = 1,
    Bass = 2,
    Arp = 3,
    Drums = 4
};

inline constexpr int numParts = 5;

// Chords, Melody, Bass, Arp, Drums: the order of the editor's part panels, the preview's
// per-part settings and the tool's files.
inline constexpr std::array<Part, numParts> allParts { Part::Chords, Part::Melody, Part::Bass, Part::Arp, Part::Drums };

// The four pitched parts, written in the idea's key: everything but the drums.
inline constexpr std::array<Part, 4> pitchedParts { Part::Chords, Part::Melody, Part::Bass, Part::Arp };

static_assert (std::tuple_size_v<decltype (MusicalState::locked)> == numParts, "a lock for every part");

// Everything the project calls a part, in one table.
struct PartInfo
{
    Part part;
    TrackKind trackKind;
    const char* name;          // "Chords": titles, status texts, MIDI file contents
    const char* fileName;      // "Zentrope_chords.mid": exported files
    const char* toolName;      // "chords": the command-line tool's --part value
    const char* description;   // "bass line": the tool's sentences
    std::int32_t accentIndex;  // the part's accent in the editor's palette of part colours
    std::int32_t midiChannel;  // 1..4, drums 10: the part's channel in its files and on MIDI OUT
};

inline constexpr std::array<PartInfo, numParts> partTable { {
    { Part::Chords, TrackKind::Chords, "Chords", "Zentrope_chords.mid", "chords", "chords",    0, 1 },
    { Part::Melody, TrackKind::Melody, "Melody", "Zentrope_melody.mid", "melody", "melody",    1, 2 },
    { Part::Bass,   TrackKind::Bass,   "Bass",   "Zentrope_bass.mid",   "bass",   "bass line", 2, 3 },
    { Part::Arp,    TrackKind::Arp,    "Arp",    "Zentrope_arp.mid",    "arp",    "arpeggio",  3, 4 },
    { Part::Drums,  TrackKind::Drums,  "Drums",  "Zentrope_drums.mid",  "drums",  "drums",     4, 10 },
} };

// The file that holds all the parts, one track each.
inline constexpr const char* combinedPartsFileName = "Zentrope_all.mid";

constexpr int partIndex (Part part) noexcept                 { return static_cast<int> (part); }
constexpr const PartInfo& partInfo (Part part) noexcept      { return partTable[static_cast<std::size_t> (part)]; }
constexpr TrackKind trackKindOf (Part part) noexcept         { return partInfo (part).trackKind; }

// The part a TrackKind names; nothing for All and for values outside the enumeration.
constexpr std::optional<Part> partOf (TrackKind kind) noexcept
{
    for (const auto& info : partTable)
        if (info.trackKind == kind)
            return info.part;
    return std::nullopt;
}

// The part of an exact (case-sensitive) name such as "Chords"; nothing for any other text.
inline std::optional<Part> partNamed (const juce::String& name)
{
    for (const auto& info : partTable)
        if (name == info.name)
            return info.part;
    return std::nullopt;
}

// The note list of Melody, Bass, Arp or Drums; nullptr for Chords, whose chords are a list of their own.
inline std::vector<NoteEvent>* noteListFor (MusicalState& state, Part part) noexcept
{
    switch (part)
    {
        case Part::Melody: return &state.melody;
        case Part::Bass:   return &state.bass;
        case Part::Arp:    return &state.arp;
        case Part::Drums:  return &state.drums;
        case Part::Chords: return nullptr;
    }
    return nullptr;
}

inline const std::vector<NoteEvent>* noteListFor (const MusicalState& state, Part part) noexcept
{
    return noteListFor (const_cast<MusicalState&> (state), part);
}

// The density setting of Melody, Bass, Arp or Drums; nullptr for Chords, which have none.
inline PartDensity* densityFor (MusicalState& state, Part part) noexcept
{
    switch (part)
    {
        case Part::Melody: return &state.melodyDensity;
        case Part::Bass:   return &state.bassDensity;
        case Part::Arp:    return &state.arpDensity;
        case Part::Drums:  return &state.drumsDensity;
        case Part::Chords: return nullptr;
    }
    return nullptr;
}

// The density of a part; Normal for Chords.
inline PartDensity densityOf (const MusicalState& state, Part part) noexcept
{
    const auto* density = densityFor (const_cast<MusicalState&> (state), part);
    return density != nullptr ? *density : PartDensity::Normal;
}

// Whether GENERATE ALL keeps the part as it is.
inline bool isLocked (const MusicalState& state, Part part) noexcept
{
    return state.locked[static_cast<std::size_t> (partIndex (part))];
}

inline void setLocked (MusicalState& state, Part part, bool shouldLock) noexcept
{
    state.locked[static_cast<std::size_t> (partIndex (part))] = shouldLock;
}

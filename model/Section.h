#pragma once

#include "model/NoteEvents.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A section of a song: its kind (what it plays of the idea, see generation/SectionGenerator.h),
// its length in bars, and the parts a song keeps of it.

enum class SectionKind : std::int32_t
{
    A = 0,
    B = 1,
    Intro = 2,
    Breakdown = 3,
    Build = 4,
    Drop = 5,
    Outro = 6
};

inline constexpr int numSectionKinds = 7;

inline constexpr std::array<SectionKind, numSectionKinds> allSectionKinds {
    SectionKind::A, SectionKind::B, SectionKind::Intro, SectionKind::Breakdown,
    SectionKind::Build, SectionKind::Drop, SectionKind::Outro
};

// "A", "B", "Intro", "Breakdown", "Build", "Drop", "Outro": the names the tool reads and
// the song's files mark each section with.
inline constexpr std::array<const char*, numSectionKinds> sectionKindNames {
    "A", "B", "Intro", "Breakdown", "Build", "Drop", "Outro"
};

constexpr const char* sectionKindName (SectionKind kind) noexcept
{
    return sectionKindNames[(std::size_t) kind];
}

// The kind a name names, whatever its case ("intro", "DROP"); nothing for any other text.
inline std::optional<SectionKind> parseSectionKind (const juce::String& text)
{
    for (const auto kind : allSectionKinds)
        if (text.trim().equalsIgnoreCase (sectionKindName (kind)))
            return kind;
    return std::nullopt;
}

struct Section
{
    SectionKind kind = SectionKind::A;
    std::int32_t bars = 8;   // 2 .. 32, as an idea's length (MusicalState::fewestBars .. mostBars); an idea's default

    bool operator== (const Section& other) const { return kind == other.kind && bars == other.bars; }
    bool operator!= (const Section& other) const { return ! (*this == other); }
};

// A section of the song with its own parts, as the producer left them (edits, locks). Its
// parts never hold the fills and crashes of its boundaries: those are marked onto copies
// where the song plays or is written.
struct SectionParts
{
    Section section;
    std::vector<ChordEvent> chords;
    std::vector<NoteEvent> melody, bass, arp, drums;
    std::array<bool, 5> locked {};   // Chords, Melody, Bass, Arp, Drums, as MusicalState::locked

    bool operator== (const SectionParts& other) const
    {
        return section == other.section && chords == other.chords && melody == other.melody && bass == other.bass
            && arp == other.arp && drums == other.drums && locked == other.locked;
    }
    bool operator!= (const SectionParts& other) const { return ! (*this == other); }
};

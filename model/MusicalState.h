#pragma once

#include "model/ChordVoicing.h"
#include "model/Feel.h"
#include "model/Mode.h"
#include "model/PartDensity.h"
#include "model/Section.h"
#include "model/Swing.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

// The musical state: the settings the producer chooses and the five parts
// generated from them. Pitches are MIDI note numbers, time is counted in steps
// (sixteenth notes, 16 to the bar) from step 0, velocities are 1..127.

struct MusicalState
{
    static constexpr std::int32_t defaultKey = 54;   // F#
    static constexpr std::int32_t defaultBars = 8;
    static constexpr const char* defaultStyle = "Liquid DnB";

    // The settings' ranges: the setters clamp into them, the editor and the tool offer them.
    static constexpr std::int32_t lowestKey = 24, highestKey = 108;
    static constexpr std::int32_t fewestBars = 2, mostBars = 32;

    static constexpr std::int32_t clampKey (std::int32_t value) noexcept   { return value < lowestKey ? lowestKey : (value > highestKey ? highestKey : value); }
    static constexpr std::int32_t clampBars (std::int32_t value) noexcept  { return value < fewestBars ? fewestBars : (value > mostBars ? mostBars : value); }

    std::int32_t key = defaultKey;  // tonic, degree 0 of the scale
    bool isMinor = true;            // for Minor and Major the one that decides; see modeOf
    std::int32_t bars = defaultBars;
    juce::String style { defaultStyle };
    Mode mode = Mode::Minor;        // any of the seven; set both with setMode

    // How busy each part is generated, and the swing of preview and export (0..75 %).
    PartDensity melodyDensity = PartDensity::Normal;
    PartDensity bassDensity = PartDensity::Normal;
    PartDensity arpDensity = PartDensity::Normal;
    PartDensity drumsDensity = PartDensity::Normal;
    std::int32_t swing = 0;

    // How the chords are voiced when they are generated (ChordVoicing.h).
    ChordVoicing voicing = ChordVoicing::AsGenerated;

    // The strum and humanizing laid over the parts where they play and are exported (Feel.h).
    Feel feel;

    // The seed of the random source the last Generate All started from; the feel draws from a
    // source of its own derived from it (ideaFeel), never from the generators'.
    std::int64_t seed = 0;

    // Locked parts are kept as they are when the whole idea is generated; indexed in the
    // order Chords, Melody, Bass, Arp, Drums (see Parts.h: isLocked, setLocked).
    std::array<bool, 5> locked {};

    std::vector<ChordEvent> chords;  // ascending start, tiling 0 .. bars * 16
    std::vector<NoteEvent> melody;
    std::vector<NoteEvent> bass;
    std::vector<NoteEvent> arp;
    std::vector<NoteEvent> drums;    // on the General MIDI drum map (DrumMap.h)

    // The song's other sections (model/Arrangement.h): empty for an idea that is one section
    // "A", itself. Otherwise every section in order, the one at shownSection being the one the
    // parts above hold (its entry here is not read while it is shown; songSections reads it).
    std::vector<SectionParts> sections;
    std::int32_t shownSection = 0;

    std::int32_t totalSteps() const noexcept { return bars * stepsPerBar; }

    // A state with this one's settings (everything but the five parts) and no parts yet.
    MusicalState withSettingsOnly() const
    {
        MusicalState fresh;
        fresh.key = key;
        fresh.isMinor = isMinor;
        fresh.bars = bars;
        fresh.style = style;
        fresh.mode = mode;
        fresh.melodyDensity = melodyDensity;
        fresh.bassDensity = bassDensity;
        fresh.arpDensity = arpDensity;
        fresh.drumsDensity = drumsDensity;
        fresh.swing = swing;
        fresh.voicing = voicing;
        fresh.feel = feel;
        fresh.seed = seed;
        fresh.locked = locked;
        fresh.sections = sections;
        fresh.shownSection = shownSection;
        return fresh;
    }

    static constexpr std::int32_t stepsPerBar = 16;

    bool operator== (const MusicalState& other) const
    {
        return key == other.key && isMinor == other.isMinor && bars == other.bars && style == other.style
            && mode == other.mode && melodyDensity == other.melodyDensity && bassDensity == other.bassDensity
            && arpDensity == other.arpDensity && drumsDensity == other.drumsDensity && swing == other.swing && voicing == other.voicing
            && feel == other.feel && seed == other.seed && locked == other.locked
            && chords == other.chords && melody == other.melody && bass == other.bass && arp == other.arp
            && drums == other.drums && sections == other.sections && shownSection == other.shownSection;
    }
    bool operator!= (const MusicalState& other) const { return ! (*this == other); }
};

static_assert (Section {}.bars == MusicalState::defaultBars, "a section is an idea's length at first");

struct HistoryEntry
{
    MusicalState state;
    juce::String label;
};

// The mode a state is written in. isMinor has always chosen between Minor and Major and
// still does when mode is one of those two, so a state whose isMinor alone was set keeps
// its meaning; any other mode stands on its own, and isMinor then only tells whether its
// third is minor.
inline Mode modeOf (const MusicalState& state) noexcept
{
    if (isPlainMode (state.mode))
        return plainMode (state.isMinor);
    return state.mode;
}

// Sets the mode and keeps isMinor in step with it.
inline void setMode (MusicalState& state, Mode mode) noexcept
{
    state.mode = mode;
    state.isMinor = hasMinorThird (mode);
}

// Sets Minor or Major.
inline void setMinor (MusicalState& state, bool isMinor) noexcept
{
    setMode (state, plainMode (isMinor));
}


#pragma once

#include "model/Parts.h"

#include <cstdint>
#include <vector>

// Where and how loud each note of an idea plays under its feel (Feel.h): a pass over the
// notes as written, which it never changes. The preview, MIDI OUT, the exported files, the
// tool and the piano rolls all take the feel from here, so they agree note for note.
//
// The feel is a pure function of the idea: of the notes, the feel's settings and a random
// source of its own derived from the idea's seed (never one the generators draw from). A
// note's draws depend only on its part, pitch and start, so editing one note leaves the
// others' feel as it was.
//
// - Strum (chords only): a chord's notes start one after another, the first on time, the
//   spread from first to last `strum` % of a sixteenth (at most half the chord's length as
//   the swing plays it),
//   from the lowest note (Up), the highest (Down), or chord by chord starting Up
//   (Alternating). Every strummed note keeps its end, so it is shorter, never longer.
// - Humanize (the parts switched on in humanizedParts): each note moves early or late by up
//   to humanizeTiming % of a sixty-fourth, its end with it, and its velocity changes by up
//   to humanizeVelocity % of 20. Below 50 % timing the drums' kicks and their snares on the
//   beat stay on time.
// - A note never starts before the idea's step 0 nor ends after its last step, and two notes
//   of one pitch in one part never overlap, swung or not: where humanizing would make them,
//   the offsets are brought as little as possible into an order that keeps them apart.

struct NoteFeel
{
    std::int32_t startTicks = 0;      // from the written start, in ticks (120 a step); negative is early
    std::int32_t endTicks = 0;        // from the written end: startTicks less the strum
    std::int32_t velocityChange = 0;  // added to the written velocity (velocityFrom)

    bool isStraight() const noexcept { return startTicks == 0 && endTicks == 0 && velocityChange == 0; }

    // The velocity a note written at `written` plays at: within 1..127.
    std::int32_t velocityFrom (std::int32_t written) const noexcept
    {
        const auto played = written + velocityChange;
        return played < 1 ? 1 : (played > 127 ? 127 : played);
    }

    bool operator== (const NoteFeel& other) const noexcept
    {
        return startTicks == other.startTicks && endTicks == other.endTicks && velocityChange == other.velocityChange;
    }
};

namespace ideaFeel
{
    inline constexpr std::int32_t ticksPerStep = 120;   // 480 a quarter note, as in MIDI files
    inline constexpr std::int32_t mostTimingTicks = 30; // a sixty-fourth, at 100 % timing
    inline constexpr std::int32_t mostVelocityChange = 20;

    // The feel of each of `notes`, which are a part's notes as they are played: no two of
    // one pitch overlapping (noteOverlaps), in any order. For the chords, `chordOfEach`
    // gives for each note the index in state.chords of the chord it sounds in; chord notes
    // without it are not strummed.
    std::vector<NoteFeel> feelOfNotes (const MusicalState& state, Part part, const std::vector<NoteEvent>& notes,
                                       const std::vector<std::int32_t>& chordOfEach = {});

    // The chords' notes in the order the preview and the files play them: chord by chord,
    // each chord's pitches in their order, at `velocity`; with the chord of each.
    std::vector<NoteEvent> chordNotes (const MusicalState& state, std::int32_t velocity,
                                       std::vector<std::int32_t>& chordOfEach);

    // The feel of every chord's pitches: one list per chord, in the order of its pitches.
    std::vector<std::vector<NoteFeel>> feelOfChords (const MusicalState& state);

    // The feel of each note of the state's own list of `part` (Melody, Bass, Arp, Drums), in
    // its order; notes that a MIDI file merges into one (noteOverlaps) share that one's feel.
    std::vector<NoteFeel> feelOfPart (const MusicalState& state, Part part);
}

#pragma once

#include "model/Parts.h"

#include <array>
#include <cstdint>
#include <vector>

// What one audition sounds: up to three chords of one part, played one after another,
// each for the same time, the next starting where the one before ends. A note drawn in
// a roll is the one-note case; a chord heard between its neighbours is the three-chord
// case. A fixed-size value, so that the audio thread can take it over without allocating.
struct AuditionPhrase
{
    static constexpr int mostChords = 3;
    static constexpr int mostPitches = 12;   // a preview sound's voices

    // The time of each chord: a note drawn or moved, and a chord heard in context.
    static constexpr double noteSeconds = 0.3;
    static constexpr double chordInContextSeconds = 0.4;

    struct Chord
    {
        std::array<std::uint8_t, mostPitches> pitches {};
        std::int32_t size = 0;
    };

    Part part = Part::Chords;
    std::uint8_t velocity = 100;       // 1..127
    double secondsPerChord = noteSeconds;
    std::array<Chord, mostChords> chords {};
    std::int32_t numChords = 0;

    // The preview's stop requests made before the phrase was asked for (set by
    // PreviewPlayer::audition): a stop asked for after it, before the audio thread got to
    // it, drops it.
    std::uint32_t stopsBefore = 0;

    // A phrase of `part` at `velocity` (kept within 1..127), empty so far.
    AuditionPhrase (Part partToPlay, std::int32_t velocityToPlay, double seconds) noexcept
        : part (partToPlay),
          velocity ((std::uint8_t) (velocityToPlay < 1 ? 1 : (velocityToPlay > 127 ? 127 : velocityToPlay))),
          secondsPerChord (seconds)
    {
    }

    AuditionPhrase() = default;

    // One note, for noteSeconds; pitch kept within 0..127.
    static AuditionPhrase oneNote (Part part, std::int32_t pitch, std::int32_t velocity) noexcept
    {
        AuditionPhrase phrase (part, velocity, noteSeconds);
        phrase.addChord (&pitch, 1);
        return phrase;
    }

    // Appends a chord of the first mostPitches pitches given, each kept within 0..127;
    // false, adding nothing, when the phrase already holds mostChords.
    bool addChord (const std::int32_t* pitches, std::size_t count) noexcept
    {
        if (numChords >= mostChords)
            return false;

        auto& chord = chords[(std::size_t) numChords++];
        chord.size = (std::int32_t) (count < (std::size_t) mostPitches ? count : (std::size_t) mostPitches);

        for (std::size_t i = 0; i < (std::size_t) chord.size; ++i)
            chord.pitches[i] = (std::uint8_t) (pitches[i] < 0 ? 0 : (pitches[i] > 127 ? 127 : pitches[i]));

        return true;
    }

    bool addChord (const std::vector<std::int32_t>& pitches) noexcept
    {
        return addChord (pitches.data(), pitches.size());
    }
};

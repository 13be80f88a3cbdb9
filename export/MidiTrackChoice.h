#pragma once

#include "export/ImportWindow.h"
#include "export/MidiFileReader.h"
#include "model/DrumMap.h"
#include "model/Parts.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Which track of a MIDI file an import reads. Each track that holds notes is summed up by
// what it plays: by its notes other than drums (MIDI channel 10), which the pitched parts
// read, and when it holds drums alone, by those, which the drums read.
//
// When the user names no track, an import reads the track named after its part (the
// project's own combined file has one per part); else a single candidate; else, of
// several, the one that suits the part:
//   Melody  the highest-sounding track (by its average pitch) that plays mostly one note
//           at a time; of the tracks named as a lead ("Melody", "Lead", "Solo", "Vocals",
//           "Flute", "Sax" and so on) when there are such; never a track whose notes lie
//           mostly below C3 (48) while one that does not has notes,
//   Bass    the lowest-sounding such track; of the tracks named as a bass ("Bass Guitar",
//           "Sub") when there are such; never a track whose notes lie mostly above middle
//           C (60) while one that does not has notes,
//   Arp     the such track with the most notes (an arpeggio plays one note at a time, and
//           more of them than a melody or a bass line usually does),
//   Chords  the track with the most notes sounding together on average while it sounds
//           (the most notes on a tie),
//   Drums   the track with the most notes on channel 10; with none there, the file's only
//           track, else none.
// The pitched parts never choose a track of drums alone, nor one named "Drums" while
// another track has notes for them. When no track plays mostly one note at a time, Melody,
// Bass and Arp choose from all of them alike. Of equal tracks the first in the file wins.

struct MidiTrackSummary
{
    std::int32_t number = 0;           // the file's numbering: 1 for its first track
    juce::String name;                 // the track's name, trimmed; empty when it names none
    std::int32_t drumNoteCount = 0;    // its notes on channel 10, the drums
    bool onlyDrums = false;            // it holds drums alone, and what follows sums them up;
                                       // otherwise it sums up the notes other than drums
    std::int32_t channel = 1;          // the channel most of its notes use, 1..16
    std::int32_t noteCount = 0;
    std::int32_t lowestPitch = 0, highestPitch = 0;
    double averagePitch = 0.0;
    double monophonicShare = 0.0;      // of the time any of its notes sounds, the share one sounds alone
    std::int32_t mostAtOnce = 0;       // the most notes that sound together
    double averageAtOnce = 0.0;        // how many sound together on average while any sounds
    double shareBelowC3 = 0.0;         // of its notes, the share below C3 (48)
    double shareAboveMiddleC = 0.0;    // of its notes, the share above middle C (60)

    // Where its notes play, as an import reads them: those a pitched part reads (none for a
    // track of drums alone), and those the drums read.
    TrackBars bars, drumBars;
    const TrackBars& barsFor (Part part) const noexcept { return part == Part::Drums ? drumBars : bars; }

    // Mostly one note at a time: a melody or bass line whose notes overlap a little where
    // they are played legato still counts.
    bool playsOneNoteAtATime() const noexcept { return monophonicShare >= 0.8; }
};

namespace midiTrackChoice
{
    inline constexpr int drumChannel = drumMap::channel;

    inline bool isDrumNote (const midiFileReader::Note& note) noexcept { return note.channel == drumChannel; }

    // The track's name calls it drums: "Drums", in any case.
    bool isNamedDrums (const juce::String& trackName);

    // The track's name calls it a lead voice: one of its words begins "melod", "lead",
    // "solo", "vocal", "voice", "vox", "flute", "sax", "trumpet", "whistle" or "singer", in any case.
    bool isNamedLead (const juce::String& trackName);

    // The track's name calls it a bass: one of its words is "bass", "bassline" or "sub".
    bool isNamedBass (const juce::String& trackName);
}

// The tracks of the file that hold notes, drums too, in file order. A note that never ends
// counts as a step (a sixteenth) long.
std::vector<MidiTrackSummary> summariseMidiTracks (const midiFileReader::Contents& contents);

// The number of the track an import of `part` reads when the user names none (see above);
// nothing when there are no tracks.
std::optional<std::int32_t> defaultMidiTrack (const std::vector<MidiTrackSummary>& tracks, Part part);

// One line naming the track for a menu or a listing, with the first and last bars it plays in:
// "3. Strings - ch 2 - 412 notes - C3..G5 - bars 1–96" (middle C is C4, as the piano rolls
// name it), and the drums beside other notes: "1. Song - ch 1 - 96 notes - C2..G5 - bars
// 5–36 - 64 drum notes".
juce::String describeMidiTrack (const MidiTrackSummary& track);

#pragma once

#include "model/MusicalState.h"

#include <juce_core/juce_core.h>

#include <vector>

// The rows of a piano roll, bottom to top, and the pitch each row stands for: the one
// mapping between the two, for drawing, hitting and moving notes.
//
// On a keyboard every pitch 0..127 is a row, numbered as the pitch. The drums' rows are
// lanes, one per instrument of the drum map and one more for each other pitch the notes
// play (an imported note off the map keeps its pitch and shows in a lane of its own,
// named by its note), in ascending pitch, so the kick is the lowest.
class RollRows
{
public:
    static RollRows keyboard();
    static RollRows drumLanes (const std::vector<NoteEvent>& notes);

    bool areLanes() const noexcept              { return ! lanes.empty(); }
    // 128 on a keyboard.
    int size() const noexcept;
    // The pitch of a row: on a keyboard the row itself; a lane's pitch, rows outside the lanes
    // taken as the nearest lane.
    int pitchOf (int row) const noexcept;
    // The row of a pitch: on a keyboard the pitch itself; its lane, or for a pitch without
    // one the nearest lane (the lower of two as near).
    int rowOf (int pitch) const noexcept;
    // A lane's name: "Kick", or for a pitch off the drum map its note, "E2"; empty on a keyboard.
    juce::String nameOf (int row) const;

    // The notes with each pitch replaced by its row, and back: gestures move notes by whole
    // rows between the two, so that in lanes a note moves from instrument to instrument.
    std::vector<NoteEvent> inRows (const std::vector<NoteEvent>& notes) const;
    std::vector<NoteEvent> inPitches (const std::vector<NoteEvent>& notesInRows) const;

    bool operator== (const RollRows& other) const noexcept;
    bool operator!= (const RollRows& other) const noexcept { return ! (*this == other); }

private:
    struct Lane
    {
        int pitch = 0;
        juce::String name;
    };

    std::vector<Lane> lanes;   // empty on a keyboard
};

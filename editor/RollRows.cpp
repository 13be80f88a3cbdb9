/*
 * Builds the mapping between roll rows and pitches and answers lookups in it. An empty lane list
 * makes row and pitch the same number; otherwise pitchOf indexes the lanes and rowOf searches
 * them. drumLanes sorts the list once and no lookup changes it.
 */
#include "editor/RollRows.h"

#include "model/DrumMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace
{
    constexpr int keyboardRows = 128;
    constexpr int middleCOctave = 4;   // as the rolls' octave labels: pitch 60 is C4
}

RollRows RollRows::keyboard()
{
    return {};
}

RollRows RollRows::drumLanes (const std::vector<NoteEvent>& notes)
{
    RollRows rows;

    for (const auto& instrument : drumMap::instruments)
        rows.lanes.push_back ({ instrument.pitch, instrument.name });

    for (const auto& note : notes)
    {
        // Looks through the lanes added so far, those off the map included, so a pitch played many
        // times gets one lane.
        const auto known = std::any_of (rows.lanes.begin(), rows.lanes.end(), [&note] (const Lane& lane) { return lane.pitch == note.pitch; });
        if (! known)
            rows.lanes.push_back ({ note.pitch, juce::MidiMessage::getMidiNoteName (note.pitch, true, true, middleCOctave) });
    }

    // rowOf's binary search relies on this order.
    std::sort (rows.lanes.begin(), rows.lanes.end(), [] (const Lane& a, const Lane& b) { return a.pitch < b.pitch; });
    return rows;
}

int RollRows::size() const noexcept
{
    return areLanes() ? (int) lanes.size() : keyboardRows;
}

int RollRows::pitchOf (int row) const noexcept
{
    if (! areLanes())
        return row;

    return lanes[(size_t) juce::jlimit (0, (int) lanes.size() - 1, row)].pitch;
}

int RollRows::rowOf (int pitch) const noexcept
{
    if (! areLanes())
        return pitch;

    // The lanes ascend: the first at or above the pitch, or the one below where that is nearer.
    const auto above = std::lower_bound (lanes.begin(), lanes.end(), pitch, [] (const Lane& lane, int p) { return lane.pitch < p; });
    if (above == lanes.end())
        return (int) lanes.size() - 1;

    const auto row = (int) std::distance (lanes.begin(), above);
    // Row 0 has to leave here, since the comparison below reads the lane before it.
    if (above->pitch == pitch || row == 0)
        return row;

    // With lanes at 36 and 40, pitch 38 is 2 away from both and takes the lower, while 39 takes
    // the upper.
    return pitch - lanes[(size_t) row - 1].pitch <= above->pitch - pitch ? row - 1 : row;
}

juce::String RollRows::nameOf (int row) const
{
    if (! areLanes() || row < 0 || row >= (int) lanes.size())
        return {};

    return lanes[(size_t) row].name;
}

std::vector<NoteEvent> RollRows::inRows (const std::vector<NoteEvent>& notes) const
{
    // From here on the copies' pitch field holds a row. In lanes, a pitch without a lane of its
    // own comes back from inPitches as its nearest lane's pitch.
    auto result = notes;
    for (auto& note : result)
        note.pitch = rowOf (note.pitch);
    return result;
}

std::vector<NoteEvent> RollRows::inPitches (const std::vector<NoteEvent>& notesInRows) const
{
    auto result = notesInRows;
    for (auto& note : result)
        note.pitch = pitchOf (note.pitch);
    return result;
}

bool RollRows::operator== (const RollRows& other) const noexcept
{
    // Passing both ends makes lists of different lengths unequal; two keyboards, both empty, are
    // equal.
    return std::equal (lanes.begin(), lanes.end(), other.lanes.begin(), other.lanes.end(),
                       [] (const Lane& a, const Lane& b) { return a.pitch == b.pitch && a.name == b.name; });
}

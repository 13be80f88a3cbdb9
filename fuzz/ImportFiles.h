#pragma once

#include "CommandReader.h"

#include "model/MusicalState.h"

#include <cstdint>
#include <vector>

// MIDI files for the import command, made from the fuzzer's bytes: the current idea's
// parts as the MIDI file builder writes them (one part, another part, or the combined
// file), the same from a reshaped copy of the idea (another length, far-off or very
// long notes, dense chords, pitches and velocities out of range), files put together
// event by event (any tick rate, stacked and unfinished notes, huge times, named
// tracks), or plain bytes; any of them then possibly damaged (bytes changed, cut
// short, chunk lengths made huge, chunks repeated).
namespace importFiles
{
    std::vector<std::uint8_t> make (CommandReader& in, const MusicalState& current);
}

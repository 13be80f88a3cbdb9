#pragma once

#include "analysis/KeyEstimation.h"
#include "model/MusicalState.h"

#include <map>
#include <optional>
#include <vector>

// Reading a chords part from played notes: which notes sound together, the key they
// suggest and each chord's root.

struct ReadChords
{
    std::vector<ChordEvent> chords;   // tiling 0 .. totalSteps, roots within keyPitchOf (key) .. + 11
    EstimatedKey key;
};

// Notes that start on the same step form one chord, lasting until the next chord starts;
// a note held over from earlier belongs to it too (C E G, then C and E held while G moves
// to A, reads as C then Am). The first chord is stretched back to step 0 so that the
// chords tile the whole length. The key is `knownKey` when the file names one, else the
// one the chords suggest; a chord takes the root a chord-name marker on its step names
// (`namedRoots`: step -> pitch class), else the root recognised in that key.
// `notes` are in start order, each within 0 .. totalSteps.
ReadChords readChords (const std::vector<NoteEvent>& notes, std::int32_t totalSteps,
                       const std::map<std::int32_t, std::int32_t>& namedRoots,
                       const std::optional<EstimatedKey>& knownKey);

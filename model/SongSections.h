#pragma once

#include "model/Arrangement.h"
#include "model/MusicalState.h"

#include <vector>

// The song a state holds: its sections with their parts, the shown one's parts being the
// state's own fields (chords ... drums, locked, and bars as its length), so that every command
// on the parts acts on the section shown.

// The section the state's fields hold, as a section of this kind.
SectionParts sectionPartsOf (const MusicalState& state, SectionKind kind);

// Every section of the song in order, the shown one's parts taken from the state's fields; for
// a state without sections, one section "A": the state itself.
std::vector<SectionParts> songSections (const MusicalState& state);

// The kinds and lengths of the sections.
Arrangement arrangementOf (const std::vector<SectionParts>& sections);

// Puts a section's parts, locks and length into the state's fields.
void loadSectionParts (MusicalState& state, const SectionParts& section);

// The idea the song's sections are made from, with the state's settings and no sections: the
// first section of kind "A" as it stands, or the shown one when there is no "A", as long as
// its chords were written for.
MusicalState songIdea (const MusicalState& state);

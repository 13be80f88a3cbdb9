/*
 * Moves parts between a state's own fields and its list of sections. The fields hold the shown
 * section's current parts, so songSections lays them over that section's stored entry before
 * anything reads the list. songIdea builds on that list to pick the parts of its idea.
 */
#include "model/SongSections.h"

#include "model/PartLength.h"

SectionParts sectionPartsOf (const MusicalState& state, SectionKind kind)
{
    return { Section { kind, state.bars }, state.chords, state.melody, state.bass, state.arp, state.drums, state.locked };
}

std::vector<SectionParts> songSections (const MusicalState& state)
{
    if (state.sections.empty())
        return { sectionPartsOf (state, SectionKind::A) };

    auto sections = state.sections;
    if (state.shownSection >= 0 && state.shownSection < (std::int32_t) sections.size())
    {
        auto& shown = sections[(std::size_t) state.shownSection];
        // The kind is kept in the list entry alone, so it is passed on by value before the entry
        // is overwritten.
        shown = sectionPartsOf (state, shown.section.kind);
    }
    return sections;
}

Arrangement arrangementOf (const std::vector<SectionParts>& sections)
{
    Arrangement result;
    for (const auto& section : sections)
        result.push_back (section.section);
    return result;
}

void loadSectionParts (MusicalState& state, const SectionParts& section)
{
    state.bars = section.section.bars;
    state.chords = section.chords;
    state.melody = section.melody;
    state.bass = section.bass;
    state.arp = section.arp;
    state.drums = section.drums;
    state.locked = section.locked;
}

MusicalState songIdea (const MusicalState& state)
{
    // Starting from a copy leaves the shown parts in place when the loop finds no section "A".
    auto idea = state;
    idea.sections.clear();
    idea.shownSection = 0;

    for (const auto& section : songSections (state))
        if (section.section.kind == SectionKind::A)
        {
            loadSectionParts (idea, section);
            break;
        }

    // The length its chords were written for, which a later LENGTH setting may differ from.
    const auto written = chordsLength (idea.chords);
    // Chords ending at step 128 give 8 bars; an end inside a bar, such as 120, leaves the length
    // alone. Only the bar count changes here, the notes are neither cut nor repeated.
    if (written % MusicalState::stepsPerBar == 0 && arrangement::isSectionLength (written / MusicalState::stepsPerBar))
        idea.bars = written / MusicalState::stepsPerBar;
    return idea;
}

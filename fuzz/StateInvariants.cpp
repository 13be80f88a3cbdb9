/*
 * Tests a musical state against rules and reports the first one broken as text; an empty string
 * means all of them held. The basic check goes from settings to chord tiling to the notes of each
 * part, and the song check repeats it for every section by loading that section into a temporary
 * state. The remaining checks hold only at certain moments, such as right after an edit or a
 * generation, so the caller must choose when to run them. The states passed in are never changed.
 */
#include "StateInvariants.h"

#include "model/NoteOverlaps.h"
#include "model/PartLength.h"
#include "model/SongSections.h"

namespace stateInvariants
{
    namespace
    {
        constexpr int longestSpan = MusicalState::mostBars * MusicalState::stepsPerBar;

        // Reads only the last chord's end, so it is the length of the whole progression only if
        // the chords are in order without gaps. No chords give 0.
        int chordSpan (const MusicalState& state)
        {
            return state.chords.empty() ? 0 : state.chords.back().start + state.chords.back().length;
        }

        // Stops at the first bad note and names it by part and index. Order and overlaps are not
        // examined here.
        juce::String checkNotes (const std::vector<NoteEvent>& notes, const char* part, int span)
        {
            for (size_t i = 0; i < notes.size(); ++i)
            {
                const auto& n = notes[i];
                const auto where = juce::String (part) + " note " + juce::String ((int) i) + ": ";

                if (n.pitch < 0 || n.pitch > 127)
                    return where + "pitch " + juce::String (n.pitch);
                // Zero is refused because MIDI reads a note-on with velocity 0 as a note-off.
                if (n.velocity < 1 || n.velocity > 127)
                    return where + "velocity " + juce::String (n.velocity);
                if (n.length < 1)
                    return where + "length " + juce::String (n.length);
                // Only the start is bounded: with a span of 512, a note at 511 of length 8 passes
                // although it ends later.
                if (n.start < 0 || n.start >= span)
                    return where + "start " + juce::String (n.start) + " outside 0.." + juce::String (span);
            }
            return {};
        }
    }

    juce::String check (const MusicalState& state)
    {
        if (state.key < MusicalState::lowestKey || state.key > MusicalState::highestKey)
            return "key " + juce::String (state.key);
        if (state.bars < MusicalState::fewestBars || state.bars > MusicalState::mostBars)
            return "bars " + juce::String (state.bars);

        // Holds the end of the previous chord, which the next must start on exactly. After chords
        // of 16 and 8 steps the third must start at 24; 23 would overlap and 25 would leave a gap.
        int expectedStart = 0;
        for (size_t i = 0; i < state.chords.size(); ++i)
        {
            const auto& c = state.chords[i];
            const auto where = "chord " + juce::String ((int) i) + ": ";

            if (c.start != expectedStart)
                return where + "starts at " + juce::String (c.start) + ", expected " + juce::String (expectedStart);
            // Without this, a chord of length 0 would leave the expected start unmoved and let two
            // chords share one step.
            if (c.length < 1)
                return where + "length " + juce::String (c.length);
            if (c.pitches.empty())
                return where + "no pitches";
            for (const auto p : c.pitches)
                if (p < 0 || p > 127)
                    return where + "pitch " + juce::String (p);

            expectedStart += c.length;
        }

        const int span = chordSpan (state);
        // With 16 steps to a bar, 48 passes, 40 fails as a broken bar and 16 fails as too short.
        // The span is not compared with the state's own bar count, and a state without chords is
        // accepted.
        if (! state.chords.empty()
            && (span % MusicalState::stepsPerBar != 0 || span < 2 * MusicalState::stepsPerBar || span > longestSpan))
            return "chords end at step " + juce::String (span);

        // Notes are generated for the length of their own generation, which may differ
        // from the chords' after a setBars; none lies beyond the longest idea.
        for (const auto& [notes, name] : { std::pair (&state.melody, "melody"),
                                            std::pair (&state.bass, "bass"),
                                            std::pair (&state.arp, "arp"),
                                            std::pair (&state.drums, "drums") })
        {
            const auto problem = checkNotes (*notes, name, longestSpan);
            if (problem.isNotEmpty())
                return problem;
        }

        return {};
    }

    juce::String checkSong (const MusicalState& state)
    {
        // Without sections, the only index accepted is 0.
        if (state.sections.empty())
            return state.shownSection == 0 ? juce::String() : "shown section " + juce::String (state.shownSection) + " of none";
        if (state.shownSection < 0 || state.shownSection >= (int) state.sections.size())
            return "shown section " + juce::String (state.shownSection) + " of " + juce::String ((int) state.sections.size());

        const auto sections = songSections (state);
        if (! arrangement::isValid (arrangementOf (sections)))
            return "a song of " + juce::String ((int) sections.size()) + " sections, "
                 + juce::String (arrangement::totalBars (arrangementOf (sections))) + " bars";

        for (size_t i = 0; i < sections.size(); ++i)
        {
            // A new copy for each section keeps the parts loaded for one from being present when
            // the next is checked.
            auto section = state.withSettingsOnly();
            loadSectionParts (section, sections[i]);
            if (const auto problem = check (section); problem.isNotEmpty())
                return "section " + juce::String ((int) i) + ": " + problem;
        }
        return {};
    }

    juce::String checkPitchesSoundOnceAtATime (const MusicalState& state, Part part)
    {
        const auto* notes = noteListFor (state, part);
        // A part for which there is no note list passes.
        if (notes != nullptr && noteOverlaps::haveOverlapsOfOnePitch (*notes))
            return juce::String (partInfo (part).name) + ": two notes of one pitch overlap";
        return {};
    }

    juce::String checkChordsFillLength (const MusicalState& state)
    {
        // A state without chords has span 0, so it fails whenever the state has any steps.
        if (chordSpan (state) != state.totalSteps())
            return "chords end at step " + juce::String (chordSpan (state)) + " of " + juce::String (state.totalSteps());
        return {};
    }

    juce::String checkLockedPartsKept (const MusicalState& before, const MusicalState& after)
    {
        // The parts are first carried from the chords' length to the state's.
        auto carried = before;
        // Without chords there is no length to carry from, so the parts are then compared just as
        // they were.
        if (! carried.chords.empty())
            loopPartsToLength (carried, chordsLength (carried.chords));

        // Locks are read from the state before the command. Locked but empty chords may be filled
        // in; the other parts have no such exception.
        if (isLocked (before, Part::Chords) && ! before.chords.empty() && after.chords != carried.chords)
            return "locked chords were regenerated";
        if (isLocked (before, Part::Melody) && after.melody != carried.melody)
            return "a locked melody was regenerated";
        if (isLocked (before, Part::Bass) && after.bass != carried.bass)
            return "a locked bass was regenerated";
        if (isLocked (before, Part::Arp) && after.arp != carried.arp)
            return "a locked arp was regenerated";
        if (isLocked (before, Part::Drums) && after.drums != carried.drums)
            return "locked drums were regenerated";
        return {};
    }
}

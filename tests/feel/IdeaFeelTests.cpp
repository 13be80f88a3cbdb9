/*
 * Checks the small timing and velocity offsets that an idea's feel adds to its notes, using
 * generated ideas and a few hand-built ones. Most tests build a MusicalState, give it a Feel, ask
 * ideaFeel for one offset record per note and compare the result with expected ticks or general
 * rules. The general rules sit in expectFeelKeepsItsPromises, which rebuilds when a note sounds
 * from its step, the swing and its offsets. Offsets are matched to notes by index, so both lists
 * must keep the same order and size.
 */
#include "feel/IdeaFeel.h"

#include "../generation/PartInvariants.h"

#include "generation/IdeaGenerator.h"
#include "generation/StyleCatalogue.h"
#include "model/DrumMap.h"
#include "model/NoteOverlaps.h"
#include "model/Swing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int ticks = ideaFeel::ticksPerStep;

    // Repeatable: the same index gives the same arguments. The steps 5 and 7 share no factor with
    // 12 and 31, so neighbouring indices spread over 48 to 59 and 2 to 32; index 3 gives 51 and
    // 23. The feel is assigned only once the notes exist.
    MusicalState generated (int index, const Feel& feel)
    {
        const auto styles = styleNames();
        auto state = partInvariants::generateIdea (styles[index % styles.size()], static_cast<Mode> (index % modeCount),
                                                   48 + (index * 5) % 12, 2 + (index * 7) % 31, 1000 + index);
        state.feel = feel;
        return state;
    }

    // Fields not set here, such as humanizedParts, keep their defaults; a test that needs a part
    // switched off does so afterwards.
    Feel feelOf (int strum, StrumDirection direction, int timing, int velocity)
    {
        Feel feel;
        feel.strum = strum;
        feel.strumDirection = direction;
        feel.humanizeTiming = timing;
        feel.humanizeVelocity = velocity;
        return feel;
    }

    // A part's notes as the preview and the files play them, with the chord of each chord note.
    struct PlayedPart
    {
        std::vector<NoteEvent> notes;
        // Filled only for the chords; for other parts it stays empty and is passed on that way.
        std::vector<std::int32_t> chordOfEach;
    };

    // Chords have to be expanded into single notes first, while the other parts already are note
    // lists and only lose overlaps of one pitch. The chord case must come first, so that the
    // pointer from noteListFor is followed only for the other parts.
    PlayedPart played (const MusicalState& state, Part part)
    {
        PlayedPart result;
        if (part == Part::Chords)
            result.notes = ideaFeel::chordNotes (state, 60, result.chordOfEach);
        else
            result.notes = noteOverlaps::withoutOverlapsOfOnePitch (*noteListFor (state, part));
        return result;
    }

    // Every promise of the feel, for one part of one idea.
    void expectFeelKeepsItsPromises (const MusicalState& state, Part part)
    {
        const auto [notes, chordOfEach] = played (state, part);
        const auto feel = ideaFeel::feelOfNotes (state, part, notes, chordOfEach);
        // The loop below reads feel[i] beside notes[i], so a size mismatch has to stop here.
        // ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ (feel.size(), notes.size());

        const auto lastTick = (double) state.totalSteps() * ticks;
        const auto name = partInfo (part).name;

        // Where a step plays, in ticks: exactly as the preview times it, or rounded as the files do.
        const auto tickOf = [&state] (std::int64_t step, bool rounded)
        {
            const auto exact = swungStep (step, state.swing) * ticks;
            return rounded ? std::round (exact) : exact;
        };

        struct Sounding { std::int32_t pitch; double on, off; bool cut; };

        // Rounding can move a note's end and the next note's start by different fractions of a
        // tick, so the rules are checked under both timings.
        for (const bool rounded : { false, true })
        {
            std::vector<Sounding> sounding;
            for (std::size_t i = 0; i < notes.size(); ++i)
            {
                const auto& note = notes[i];
                const auto& f = feel[i];
                const auto on = tickOf (note.start, rounded) + f.startTicks;
                // The end is swung from its own step rather than from the start plus a length, so
                // swing may change how long a note sounds. Widening before the addition keeps
                // start plus length from overflowing 32 bits.
                const auto off = tickOf ((std::int64_t) note.start + note.length, rounded) + f.endTicks;

                EXPECT_GE (on, 0) << name;
                EXPECT_LE (off, lastTick) << name;
                EXPECT_GT (off, on) << name;
                // The limit is tested on the end because a chord's start may carry the strum delay
                // on top of its timing shift.
                EXPECT_LE (std::abs (f.endTicks), ideaFeel::mostTimingTicks) << name;
                EXPECT_LE (std::abs (f.velocityChange), ideaFeel::mostVelocityChange) << name;
                EXPECT_GE (f.velocityFrom (note.velocity), 1);
                EXPECT_LE (f.velocityFrom (note.velocity), 127);

                // The end moves with the start (a strum only delays the start), unless it is cut.
                const auto strum = part == Part::Chords ? f.startTicks - f.endTicks : 0;
                EXPECT_GE (strum, 0) << name;
                // Outside the chords, a start and end both moved by 5 count as uncut, while a
                // start moved by 5 with an end moved by 2 counts as cut. For chords that
                // difference is taken as strum, so cut is never set.
                sounding.push_back ({ note.pitch, on, off, f.endTicks != f.startTicks - strum });
            }

            // Ordering by pitch and then by start puts the next note of the same pitch directly
            // after each one, so comparing neighbours is enough.
            std::sort (sounding.begin(), sounding.end(), [] (const Sounding& a, const Sounding& b)
            {
                return std::tie (a.pitch, a.on) < std::tie (b.pitch, b.on);
            });
            for (std::size_t i = 0; i < sounding.size(); ++i)
            {
                const bool nextOfPitch = i + 1 < sounding.size() && sounding[i + 1].pitch == sounding[i].pitch;
                if (nextOfPitch)
                {
                    // Equality is allowed: a note may end exactly where the next one starts.
                    EXPECT_LE (sounding[i].off, sounding[i + 1].on) << name << ": pitch " << sounding[i].pitch << " overlaps itself";
                }

                // Only a note that would run into the next of its pitch is cut, and just there.
                if (sounding[i].cut && part != Part::Chords)
                {
                    // Together with the overlap check this leaves a narrow window: if the next
                    // note of the pitch starts at 480, a cut end must lie after 478 and no later
                    // than 480.
                    EXPECT_TRUE (nextOfPitch && sounding[i].off > sounding[i + 1].on - 2.0) << name;
                }
            }
        }
    }
}

TEST (IdeaFeel, AStraightFeelMovesNoNote)
{
    for (int index = 0; index < 40; ++index)
    {
        const auto state = generated (index, {});
        for (const auto part : allParts)
        {
            const auto [notes, chordOfEach] = played (state, part);
            for (const auto& f : ideaFeel::feelOfNotes (state, part, notes, chordOfEach))
                EXPECT_TRUE (f.isStraight());
        }
    }
}

TEST (IdeaFeel, StrumSpreadsEachChordFromItsFirstNoteAndKeepsEveryEnd)
{
    MusicalState state;
    state.bars = 2;
    state.chords = { { 48, { 48, 60, 52, 55 }, 0, 16 }, { 53, { 53, 57, 60, 65 }, 16, 16 } };

    struct Case { StrumDirection direction; std::vector<std::int32_t> first, second; };
    // Notes are strummed by pitch height, not by their order in the list. With a spread of 120
    // ticks over four notes the gap is 40, so upwards 48, 52, 55, 60 get 0, 40, 80, 120, which in
    // stored order reads 0, 120, 40, 80. Alternating strums the first chord up and the second
    // down.
    const std::vector<Case> cases {
        // Offsets in the order of each chord's pitches (48, 60, 52, 55 and 53, 57, 60, 65).
        { StrumDirection::Up,          { 0, 120, 40, 80 }, { 0, 40, 80, 120 } },
        { StrumDirection::Down,        { 120, 0, 80, 40 }, { 120, 80, 40, 0 } },
        { StrumDirection::Alternating, { 0, 120, 40, 80 }, { 120, 80, 40, 0 } },
    };

    for (const auto& c : cases)
    {
        state.feel = feelOf (100, c.direction, 0, 0);
        const auto feel = ideaFeel::feelOfChords (state);
        ASSERT_EQ (feel.size(), 2u);

        for (std::size_t chord = 0; chord < 2; ++chord)
        {
            const auto& expected = chord == 0 ? c.first : c.second;
            for (std::size_t i = 0; i < expected.size(); ++i)
            {
                EXPECT_EQ (feel[chord][i].startTicks, expected[i]) << strumDirectionName (c.direction) << " chord " << chord;
                EXPECT_EQ (feel[chord][i].endTicks, 0) << "every end is kept";
                EXPECT_EQ (feel[chord][i].velocityChange, 0);
            }
        }
    }

    // Half a sixteenth spreads half as far; a chord of one step spreads over a third of it at most.
    state.feel = feelOf (50, StrumDirection::Up, 0, 0);
    // The note read is 65, the top of the second chord and so the last one strummed: half of 120
    // is 60.
    EXPECT_EQ (ideaFeel::feelOfChords (state)[1][3].startTicks, 60);

    state.chords = { { 48, { 48, 52, 55 }, 0, 1 }, { 48, { 48, 52, 55 }, 1, 31 } };
    state.feel = feelOf (100, StrumDirection::Up, 0, 0);
    // Pitch 55 is strummed last and takes the whole spread: a third of the 120 ticks in one step
    // is 40. At full strum without that cap it would start 120 ticks late, just where the chord
    // ends.
    EXPECT_EQ (ideaFeel::feelOfChords (state)[0][2].startTicks, 40);

    // A chord of one note has nothing to strum.
    state.chords = { { 48, { 48 }, 0, 32 } };
    EXPECT_EQ (ideaFeel::feelOfChords (state)[0][0].startTicks, 0);
}

TEST (IdeaFeel, EveryNoteStaysInTheIdeaAndNoPitchOverlapsItselfAtAnyAmount)
{
    // The mix covers everything at full strength, a moderate blend, timing alone, and strum with
    // velocity but no timing shift.
    const std::vector<Feel> feels {
        feelOf (100, StrumDirection::Up, 100, 100),
        feelOf (35, StrumDirection::Alternating, 60, 10),
        feelOf (0, StrumDirection::Down, 100, 0),
        feelOf (100, StrumDirection::Down, 0, 100),
    };

    for (int index = 0; index < 240; ++index)
        for (const auto& feel : feels)
        {
            auto state = generated (index, feel);
            // Swing follows the index, so each of the four amounts is met by sixty ideas, and each
            // idea is tried with every feel.
            state.swing = std::array<int, 4> { 0, 17, 50, 75 }[(std::size_t) index % 4];
            for (const auto part : allParts)
                expectFeelKeepsItsPromises (state, part);
        }
}

TEST (IdeaFeel, NotesOfOnePitchBackToBackStayApartWithoutDriftingLate)
{
    // Sixteen closed hats a bar, each a step long: every hat ends where the next begins.
    MusicalState state;
    state.bars = 4;
    for (int step = 0; step < state.totalSteps(); ++step)
        state.drums.push_back ({ drumMap::closedHat, step, 1, 90 });
    // Strum and velocity are zero, which leaves timing as the only thing that can move a hat.
    state.feel = feelOf (0, StrumDirection::Up, 100, 0);

    double sum = 0.0;
    int moved = 0, count = 0;
    for (std::int64_t seed = 1; seed <= 50; ++seed)
    {
        // Only the seed changes between rounds, so the same 64 hats are shifted anew and the
        // average is taken over 3200 of them.
        state.seed = seed;
        expectFeelKeepsItsPromises (state, Part::Drums);
        for (const auto& f : ideaFeel::feelOfPart (state, Part::Drums))
        {
            sum += f.startTicks;
            moved += f.startTicks != 0 ? 1 : 0;
            ++count;
        }
    }

    // Each hat moves on its own, early or late, not pushed on by the one before.
    EXPECT_LT (std::abs (sum / count), 3.0);
    // Guards the average above, which would also be near zero if the hats hardly moved at all.
    EXPECT_GT (moved, count / 2);
}

TEST (IdeaFeel, IsAPureFunctionOfTheIdeaThatDrawsFromNoGenerator)
{
    const auto feel = feelOf (40, StrumDirection::Alternating, 70, 70);

    for (int index = 0; index < 20; ++index)
    {
        // The parts generated under a feel are the parts generated without one.
        auto straight = generated (index, {});
        auto felt = generated (index, feel);
        // The feel is part of the compared state, so it is cleared to let the equality judge the
        // rest, then put back for the checks below.
        felt.feel = {};
        EXPECT_EQ (felt, straight);
        felt.feel = feel;

        EXPECT_EQ (ideaFeel::feelOfChords (felt), ideaFeel::feelOfChords (generated (index, feel)));
        EXPECT_EQ (ideaFeel::feelOfPart (felt, Part::Melody), ideaFeel::feelOfPart (generated (index, feel), Part::Melody));

        // Another seed, another feel.
        auto reseeded = felt;
        // The notes stay identical, so a difference in the result can only come from the seed. One
        // changed drum note is enough to make the lists unequal.
        reseeded.seed += 1;
        EXPECT_NE (ideaFeel::feelOfPart (reseeded, Part::Drums), ideaFeel::feelOfPart (felt, Part::Drums));
    }
}

TEST (IdeaFeel, EditingANoteLeavesTheFeelOfNotesOfOtherPitchesAsItWas)
{
    auto state = generated (3, feelOf (0, StrumDirection::Up, 80, 80));
    // Note 1 is edited below, so it must exist, and there should be other notes left to compare.
    ASSERT_GE (state.melody.size(), 4u);
    const auto before = ideaFeel::feelOfPart (state, Part::Melody);

    // Saved before the edit overwrites it, because the loop needs the old pitch to know which
    // notes to skip.
    const auto changedPitch = state.melody[1].pitch;
    state.melody[1].pitch = 127;
    const auto after = ideaFeel::feelOfPart (state, Part::Melody);

    for (std::size_t i = 0; i < state.melody.size(); ++i)
    {
        // Notes of the old pitch are left out: their ends may be cut to make room for the next
        // note of that pitch, and removing one from the row can change that.
        if (i != 1 && state.melody[i].pitch != changedPitch)
        {
            EXPECT_EQ (after[i], before[i]) << "note " << i;
        }
    }
}

TEST (IdeaFeel, HumanizeReachesOnlyThePartsSwitchedOnAndKeepsTheDrumsAnchorBelowHalf)
{
    struct Case { int timing; bool anchorOnTime; };
    // The two amounts sit on either side of the switch: at 49 the anchor must stay put, at 50 it
    // must be able to move.
    for (const auto c : { Case { 49, true }, Case { 50, false } })
    {
        int anchorMoved = 0, othersMoved = 0;
        for (int index = 0; index < 30; ++index)
        {
            auto state = generated (index, feelOf (60, StrumDirection::Up, c.timing, 50));
            state.feel.humanizedParts[(std::size_t) partIndex (Part::Melody)] = false;
            state.feel.humanizedParts[(std::size_t) partIndex (Part::Chords)] = false;

            for (const auto& f : ideaFeel::feelOfPart (state, Part::Melody))
                EXPECT_TRUE (f.isStraight());
            // The start is not checked here, since strum still delays chord notes when humanizing
            // is off for the part.
            for (const auto& chord : ideaFeel::feelOfChords (state))
                for (const auto& f : chord)
                    EXPECT_TRUE (f.endTicks == 0 && f.velocityChange == 0) << "the chords are strummed only";

            const auto drums = ideaFeel::feelOfPart (state, Part::Drums);
            for (std::size_t i = 0; i < state.drums.size(); ++i)
            {
                const auto& note = state.drums[i];
                // A kick counts on any step, a snare only on steps divisible by four: a snare on
                // step 4 or 12 is anchor, one on step 6 is not.
                const bool anchor = note.pitch == drumMap::kick || (note.pitch == drumMap::snare && note.start % 4 == 0);
                (anchor ? anchorMoved : othersMoved) += drums[i].startTicks != 0 ? 1 : 0;
            }
        }

        // Shows that timing was at work at both amounts, so an anchor count of zero is not just
        // the result of a feel that moved nothing.
        EXPECT_GT (othersMoved, 0);
        if (c.anchorOnTime)
        {
            EXPECT_EQ (anchorMoved, 0) << "timing " << c.timing;
        }
        else
        {
            EXPECT_GT (anchorMoved, 0) << "timing " << c.timing;
        }
    }
}

/*
 * Checks two settings from the outside, by running the generators and reading what comes out. The
 * density tests compare profile fields at Normal and then note totals over many seeded ideas,
 * since a single idea proves little about a chance-driven part. The swing tests feed one tiny
 * hand-made state to both the file builder and the preview scheduler, then compare exact ticks and
 * sample times. Both outputs are expected to follow the same rule: even steps stay on the grid and
 * odd steps move later.
 */
#include "export/MidiFileBuilder.h"
#include "generation/DensityProfiles.h"
#include "generation/IdeaGenerator.h"
#include "generation/StyleCatalogue.h"
#include "preview/PreviewSchedule.h"

#include <gtest/gtest.h>

// Density moves each part's note count within its style; swing delays the off-beat
// sixteenths by the same amount in the preview's schedule and in exported files.

namespace
{
    struct Counts
    {
        long melody = 0, bass = 0, arp = 0;
    };

    // Totals one style's notes at one density over seeds 1 to the given count. The seed alone
    // decides key, mode and random source, so calls that differ only in density run over the same
    // set of ideas and their totals can be compared directly. Keys run from 48 to 59: seed 11
    // gives 59 and seed 12 is back at 48. Drums are not counted.
    Counts countNotes (const juce::String& style, PartDensity density, int seeds)
    {
        Counts counts;

        for (juce::int64 seed = 1; seed <= seeds; ++seed)
        {
            MusicalState state;
            state.style = style;
            state.bars = 8;
            state.key = 48 + (int) (seed % 12);
            setMode (state, seed % 2 == 0 ? Mode::Minor : Mode::Dorian);
            state.melodyDensity = state.bassDensity = state.arpDensity = density;

            juce::Random random (seed * 977);
            generateAllParts (state, random);

            counts.melody += (long) state.melody.size();
            counts.bass += (long) state.bass.size();
            counts.arp += (long) state.arp.size();
        }

        return counts;
    }
}

TEST (Density, NormalLeavesEveryStylesProfileAsItIs)
{
    for (const auto& name : styleNames())
    {
        const auto style = lookUpStyleProfile (name);
        // Compares with exact equality, so a Normal setting that scaled a chance and landed a
        // rounding error away would fail. Only the seven fields named here are covered.
        const auto same = [] (const StyleProfile& a, const StyleProfile& b)
        {
            return a.melodyRestChance == b.melodyRestChance && a.sparseRestChance == b.sparseRestChance
                && a.restChance == b.restChance && a.bassThinning == b.bassThinning
                && a.sustainedBassChance == b.sustainedBassChance && a.arpDensity == b.arpDensity
                && a.arpRestChance == b.arpRestChance;
        };

        EXPECT_TRUE (same (melodyProfileAt (style, PartDensity::Normal), style)) << name;
        EXPECT_TRUE (same (bassProfileAt (style, PartDensity::Normal), style)) << name;
        EXPECT_TRUE (same (arpProfileAt (style, PartDensity::Normal), style)) << name;
    }
}

TEST (Density, NoteCountsMoveTheRightWayInEveryStyle)
{
    constexpr int seeds = 60;

    for (const auto& style : styleNames())
    {
        const auto sparse = countNotes (style, PartDensity::Sparse, seeds);
        const auto normal = countNotes (style, PartDensity::Normal, seeds);
        const auto busy = countNotes (style, PartDensity::Busy, seeds);

        // The inequalities are strict but apply to the sums over 60 ideas, so a single idea may go
        // the other way without failing the test.
        EXPECT_LT (sparse.melody, normal.melody) << style;
        EXPECT_LT (normal.melody, busy.melody) << style;
        EXPECT_LT (sparse.bass, normal.bass) << style;
        EXPECT_LT (normal.bass, busy.bass) << style;
        EXPECT_LT (sparse.arp, normal.arp) << style;
        EXPECT_LT (normal.arp, busy.arp) << style;
    }
}

namespace
{
    // One note on each of the steps 0..3, a sixteenth long, in every part.
    MusicalState fourSixteenths (int swing)
    {
        MusicalState state;
        state.bars = 2;
        state.swing = swing;
        for (int step = 0; step < 4; ++step)
        {
            state.melody.push_back ({ 72 + step, step, 1, 100 });
            state.bass.push_back ({ 40 + step, step, 1, 100 });
            state.arp.push_back ({ 84 + step, step, 1, 80 });
            state.chords.push_back ({ 60, { 60 + step }, step, 1 });
            state.drums.push_back ({ 36 + step, step, 1, 100 });
        }
        return state;
    }

    // Keeps the sequence's own order and does not sort, so a note-on out of time order would show
    // up in the comparison.
    std::vector<double> noteOnTicks (const juce::MidiMessageSequence& sequence)
    {
        std::vector<double> ticks;
        for (int i = 0; i < sequence.getNumEvents(); ++i)
            if (sequence.getEventPointer (i)->message.isNoteOn())
                ticks.push_back (sequence.getEventPointer (i)->message.getTimeStamp());
        return ticks;
    }

    std::vector<double> noteOffTicks (const juce::MidiMessageSequence& sequence)
    {
        std::vector<double> ticks;
        for (int i = 0; i < sequence.getNumEvents(); ++i)
            if (sequence.getEventPointer (i)->message.isNoteOff())
                ticks.push_back (sequence.getEventPointer (i)->message.getTimeStamp());
        return ticks;
    }
}

TEST (Swing, DelaysEveryOffBeatSixteenthInTheFileByWholeTicks)
{
    // Ticks of steps 0, 1, 2, 3 and 4 at 120 ticks a step: the odd steps move by swing % of
    // a step, rounded to the nearest tick.
    struct Case { int swing; std::vector<double> steps; };
    const Case cases[] {
        { 0,   { 0, 120, 240, 360, 480 } },
        { 25,  { 0, 150, 240, 390, 480 } },
        { 33,  { 0, 160, 240, 400, 480 } },   // 159.6 rounds up
        { 50,  { 0, 180, 240, 420, 480 } },
        { 75,  { 0, 210, 240, 450, 480 } },
        { 90,  { 0, 210, 240, 450, 480 } },   // kept at 75 %
        { -10, { 0, 120, 240, 360, 480 } },   // kept at 0 %
    };

    for (const auto& c : cases)
    {
        const auto state = fourSixteenths (c.swing);
        // The first four positions are the starts and the last four the ends. At swing 50 the
        // starts are 0, 180, 240, 420 and the ends 180, 240, 420, 480, so the note on step 0 grows
        // to 180 ticks and the one on step 1 shrinks to 60.
        const std::vector<double> ons (c.steps.begin(), c.steps.begin() + 4);
        const std::vector<double> offs (c.steps.begin() + 1, c.steps.end());

        for (const auto* part : { "Chords", "Melody", "Bass", "Arp" })
        {
            const auto sequence = buildPartSequence (state, part);
            EXPECT_EQ (noteOnTicks (sequence), ons) << part << " at swing " << c.swing;
            EXPECT_EQ (noteOffTicks (sequence), offs) << part << " at swing " << c.swing;
        }
    }
}

TEST (Swing, DelaysEveryOffBeatSixteenthInThePreviewBySamples)
{
    const auto sps48k = PreviewTiming::samplesPerStep (48000.0);   // 4137.93... samples a step
    const auto sps44k = PreviewTiming::samplesPerStep (44100.0);   // 3801.72... samples a step

    std::vector<ScheduledNote> events;
    buildSchedule (fourSixteenths (50), TrackKind::All, sps48k, events);

    const auto onsOf = [] (const std::vector<ScheduledNote>& list, Part part)
    {
        std::vector<std::int64_t> times;
        for (const auto& e : list)
            if (e.isNoteOn && e.part == part)
                times.push_back (e.sampleTime);
        return times;
    };

    // llround of 0, 1.5, 2 and 3.5 steps.
    const std::vector<std::int64_t> swung48k { 0, 6207, 8276, 14483 };
    for (const auto part : allParts)
        EXPECT_EQ (onsOf (events, part), swung48k) << partIndex (part);

    // A note-off on an off-beat step is delayed as well: the note at step 0 ends at 1.5 steps.
    const auto firstOff = std::find_if (events.begin(), events.end(), [] (const ScheduledNote& e) { return ! e.isNoteOn; });
    ASSERT_NE (firstOff, events.end());
    EXPECT_EQ (firstOff->sampleTime, 6207);

    // A new sample rate keeps the swing.
    retimeSchedule (events, sps44k);
    EXPECT_EQ (onsOf (events, Part::Melody), (std::vector<std::int64_t> { 0, 5703, 7603, 13306 }));

    // No swing: the straight grid.
    buildSchedule (fourSixteenths (0), TrackKind::Melody, sps48k, events);
    EXPECT_EQ (onsOf (events, Part::Melody), (std::vector<std::int64_t> { 0, 4138, 8276, 12414 }));
}

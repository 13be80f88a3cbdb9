/*
 * Generates large numbers of seeded drum parts and judges them by statistics and by per-note
 * rules, because no single pattern is fixed. Ideas are built from a style and a running number,
 * cut into bars of sixteen steps, and tallied into figures per style that are computed on first
 * use and then shared. The style rules are thresholds on those figures, while the other tests look
 * at notes directly. The last part checks random state: the drums must be repeatable from a seed,
 * yet must not shift the draws that the chords, melody, bass and arp depend on.
 */
#include "generation/DrumGenerator.h"
#include "generation/DrumGrooves.h"
#include "generation/StyleCatalogue.h"
#include "model/DrumMap.h"
#include "PartInvariants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>

// The drum generator over thousands of seeded ideas: each style's groove rules measured
// bar by bar, the notes' promises, and the drums' random source kept apart from the idea's.

namespace
{
    // Length repeats after 31 ideas and density after 3, so 93 consecutive ideas pair each length
    // with each density; 120 covers all the pairs.
    constexpr int ideasPerStyle = 120;   // 2,400 ideas in all

    const char* const fourOnTheFloor[] = { "House", "Deep House", "Progressive House", "Trance", "Melodic Techno" };
    // Jungle is also listed under choppedBreaks and has to meet both rules. They don't conflict,
    // because the chopped count ignores snares on steps 4 and 12.
    const char* const twoStepDnb[] = { "Liquid DnB", "Melodic DnB", "Dancefloor DnB", "Neuro DnB", "Jungle" };
    const char* const garageSkip[] = { "UK Garage", "2-Step" };
    const char* const choppedBreaks[] = { "Jungle", "Breakbeat" };

    struct Idea
    {
        std::int32_t bars;
        PartDensity density;
        std::vector<NoteEvent> drums;
    };

    // The n-th idea of a style: 2..32 bars, the three densities in turn, drums from the
    // source derived from the idea's seed.
    Idea ideaOf (const juce::String& style, int n)
    {
        const auto seed = (juce::int64) (findStyleIndex (style) + 1) * 100003 + n;
        const juce::Random ideaRandom (seed);
        auto random = drumRandomFor (ideaRandom);

        Idea idea { 2 + (n * 7) % 31, partDensityFromIndex (n % partDensityCount), {} };
        idea.drums = generateDrums (style, idea.bars, idea.density, random);
        return idea;
    }

    // What one bar plays: per step, which instruments.
    struct Bar
    {
        // A set folds repeated hits of one instrument on a step into one and drops velocity and
        // length, so note totals are taken from the idea's own list instead.
        std::array<std::set<std::int32_t>, 16> steps;

        bool plays (std::int32_t step, std::int32_t pitch) const { return steps[(std::size_t) step].count (pitch) > 0; }
        // Steps 4 and 12 are beats two and four. Either a snare or a clap counts, so a style may
        // use one or the other.
        bool backbeat (std::int32_t step) const { return plays (step, drumMap::snare) || plays (step, drumMap::clap); }

        // Claps are left out here, unlike in backbeat. Snares on steps 2, 4, 7 and 10 count as
        // three, which is just enough for a bar to be tallied as chopped.
        int snaresOffTheBackbeat() const
        {
            int count = 0;
            for (std::int32_t step = 0; step < 16; ++step)
                count += step != 4 && step != 12 && plays (step, drumMap::snare) ? 1 : 0;
            return count;
        }
    };

    // A note starting at 37 lands in bar 2, step 5. Starts must lie from 0 up to bars x 16, since
    // the indexing is unchecked; NotesKeepTheirPromises tests that range.
    std::vector<Bar> barsOf (const Idea& idea)
    {
        std::vector<Bar> bars ((std::size_t) idea.bars);
        for (const auto& note : idea.drums)
            bars[(std::size_t) (note.start / 16)].steps[(std::size_t) (note.start % 16)].insert (note.pitch);
        return bars;
    }

    // Each style's figures over its ideas.
    struct StyleFigures
    {
        int bars = 0, notes = 0;
        int kickEveryBeat = 0;
        int barsOutsidePhraseEnds = 0, backbeatOutsidePhraseEnds = 0;
        int kickOnOne = 0;
        int noKickOnTwoAndFour = 0;
        int chopped = 0;

        // Returns 0 for an empty total instead of dividing by zero. With a phrase length of one
        // bar, for example, no bar lies outside a phrase end, and a minimum-share rule then fails
        // rather than passing on no data.
        double share (int count, int of) const { return of > 0 ? (double) count / of : 0.0; }
        double notesPerBar() const { return share (notes, bars); }
    };

    // Measured once for all the tests that read it.
    const std::array<StyleFigures, numStyles>& figuresOfAllStyles()
    {
        // The static is filled by the lambda on the first call, and later calls return the same
        // array, so the tests don't depend on which of them runs first.
        static const auto figures = []
        {
            std::array<StyleFigures, numStyles> all;
            for (int s = 0; s < numStyles; ++s)
            {
                const juce::String style (styleCatalogue[(std::size_t) s]);
                const auto phraseBars = drumGrooves::grooveFor (style).phraseBars;
                auto& f = all[(std::size_t) s];

                for (int n = 0; n < ideasPerStyle; ++n)
                {
                    const auto idea = ideaOf (style, n);
                    const auto bars = barsOf (idea);
                    f.notes += (int) idea.drums.size();

                    for (std::size_t b = 0; b < bars.size(); ++b)
                    {
                        const auto& bar = bars[b];
                        // Bars are counted from one for this, so with four-bar phrases the indices
                        // 3, 7 and 11 are phrase ends. A trailing incomplete phrase has no end
                        // bar: in a nine-bar idea the last bar still counts as outside.
                        const bool atPhraseEnd = ((int) b + 1) % phraseBars == 0;
                        ++f.bars;
                        f.kickEveryBeat += bar.plays (0, drumMap::kick) && bar.plays (4, drumMap::kick)
                                           && bar.plays (8, drumMap::kick) && bar.plays (12, drumMap::kick) ? 1 : 0;
                        f.barsOutsidePhraseEnds += atPhraseEnd ? 0 : 1;
                        // Uses the same phrase-end condition as the counter above it, which keeps
                        // this count a subset of that one and their share at or below 1.
                        f.backbeatOutsidePhraseEnds += ! atPhraseEnd && bar.backbeat (4) && bar.backbeat (12) ? 1 : 0;
                        f.kickOnOne += bar.plays (0, drumMap::kick) ? 1 : 0;
                        f.noKickOnTwoAndFour += ! bar.plays (4, drumMap::kick) && ! bar.plays (12, drumMap::kick) ? 1 : 0;
                        f.chopped += bar.snaresOffTheBackbeat() >= 3 ? 1 : 0;
                    }
                }
            }
            return all;
        }();
        return figures;
    }

    // The name must be in the catalogue, because its index goes straight into the array without a
    // check.
    const StyleFigures& figuresOf (const char* style)
    {
        return figuresOfAllStyles()[(std::size_t) findStyleIndex (style)];
    }

    // Pitch and start of every note: the rhythm without the velocities.
    std::vector<std::pair<std::int32_t, std::int32_t>> rhythmOf (const std::vector<NoteEvent>& notes)
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> rhythm;
        for (const auto& note : notes)
            rhythm.emplace_back (note.pitch, note.start);
        return rhythm;
    }
}

TEST (DrumGenerator, StyleRulesHoldBarByBar)
{
    const auto& all = figuresOfAllStyles();

    // The table is printed before any expectation runs, so the measured shares can be read even
    // when a threshold fails.
    std::printf ("[ drums ] %d ideas per style, 2..32 bars, sparse/normal/busy in turn\n", ideasPerStyle);
    std::printf ("[ drums ] %-18s %6s %7s %8s %8s %8s %8s %8s\n", "style", "bars", "notes/b", "4floor", "backbt", "kick@0",
                 "skip", "chopped");
    for (int s = 0; s < numStyles; ++s)
    {
        const auto& f = all[(std::size_t) s];
        std::printf ("[ drums ] %-18s %6d %7.2f %7.1f%% %7.1f%% %7.1f%% %7.1f%% %7.1f%%\n", styleCatalogue[(std::size_t) s],
                     f.bars, f.notesPerBar(), 100.0 * f.share (f.kickEveryBeat, f.bars),
                     100.0 * f.share (f.backbeatOutsidePhraseEnds, f.barsOutsidePhraseEnds),
                     100.0 * f.share (f.kickOnOne, f.bars), 100.0 * f.share (f.noKickOnTwoAndFour, f.bars),
                     100.0 * f.share (f.chopped, f.bars));
    }

    for (const auto* style : fourOnTheFloor)
    {
        const auto& f = figuresOf (style);
        EXPECT_GE (f.share (f.kickEveryBeat, f.bars), 0.95) << style;
    }

    // Fills come only in a phrase's last bar, so the bars before it are surely not fills.
    for (const auto* style : twoStepDnb)
    {
        // The backbeat is divided by the bars outside phrase ends only, while the kick on step 0
        // is held to its share of all bars, fills included.
        const auto& f = figuresOf (style);
        EXPECT_GE (f.share (f.backbeatOutsidePhraseEnds, f.barsOutsidePhraseEnds), 0.90) << style;
        EXPECT_GE (f.share (f.kickOnOne, f.bars), 0.90) << style;
    }

    for (const auto* style : garageSkip)
    {
        const auto& f = figuresOf (style);
        EXPECT_GE (f.share (f.noKickOnTwoAndFour, f.bars), 0.80) << style;
    }

    for (const auto* style : choppedBreaks)
    {
        const auto& f = figuresOf (style);
        EXPECT_GE (f.share (f.chopped, f.bars), 0.50) << style;
    }

    const auto& ambient = figuresOf ("Ambient");
    const auto ambientIndex = findStyleIndex ("Ambient");
    for (int s = 0; s < numStyles; ++s)
    {
        if (s != ambientIndex)
        {
            // Averages can be compared fairly because each style has the same lengths and
            // densities. Ambient itself is skipped, as it can't be below its own figure.
            EXPECT_LT (ambient.notesPerBar(), all[(std::size_t) s].notesPerBar()) << styleCatalogue[(std::size_t) s];
        }
    }
}

// Whatever the style (or a name outside the catalogue), length and density: notes inside
// the part on the drum map, one per instrument and step, in order, velocities 1..127, one
// step long but for the ringing open hat, ride and crash.
TEST (DrumGenerator, NotesKeepTheirPromises)
{
    auto styles = styleNames();
    // This name stands for a style outside the catalogue, which must still yield notes that keep
    // the same rules.
    styles.add ("Techno");

    for (const auto& style : styles)
    {
        for (int n = 0; n < 60; ++n)
        {
            const auto idea = ideaOf (style, n);
            const auto total = idea.bars * 16;
            SCOPED_TRACE (style + ", idea " + juce::String (n) + ", " + juce::String (idea.bars) + " bars");
            // An empty part would skip the note loop and pass unnoticed, so it ends the test here.
            ASSERT_FALSE (idea.drums.empty());

            for (std::size_t i = 0; i < idea.drums.size(); ++i)
            {
                const auto& note = idea.drums[i];
                EXPECT_TRUE (drumMap::isOnMap (note.pitch)) << note.pitch;
                EXPECT_GE (note.start, 0);
                EXPECT_GE (note.length, 1);
                // A note may end exactly at the part's end: in a two-bar idea a one-step note on
                // step 31 ends at 32 and passes.
                EXPECT_LE (note.start + note.length, total);
                EXPECT_GE (note.velocity, 1);
                EXPECT_LE (note.velocity, 127);

                const bool rings = note.pitch == drumMap::openHat || note.pitch == drumMap::ride || note.pitch == drumMap::crash;
                if (! rings)
                {
                    EXPECT_EQ (note.length, 1) << "pitch " << note.pitch << " at " << note.start;
                }

                if (i > 0)
                {
                    const auto& before = idea.drums[i - 1];
                    // Strict order by start and then pitch also rules out duplicates, since two
                    // notes with equal start and pitch would fail both halves of the condition.
                    EXPECT_TRUE (before.start < note.start || (before.start == note.start && before.pitch < note.pitch))
                        << "at " << note.start;
                }
            }
        }
    }
}

// An open hat rings until the next hi-hat; a crash until the next crash or the end.
TEST (DrumGenerator, RingingNotesStopAtTheNextOfTheirOwn)
{
    for (int n = 0; n < 200; ++n)
    {
        const auto idea = ideaOf ("House", n);
        for (std::size_t i = 0; i < idea.drums.size(); ++i)
        {
            const auto& note = idea.drums[i];
            if (note.length == 1)
                continue;

            // Stopping at the first start past the note's end relies on the notes being sorted by
            // start. An open hat at step 2 with length 4 covers steps 2 to 5, so a hat at 4 is an
            // error but one at 6 is not.
            for (std::size_t j = i + 1; j < idea.drums.size() && idea.drums[j].start < note.start + note.length; ++j)
            {
                const auto other = idea.drums[j].pitch;
                const bool cuts = other == note.pitch || (drumMap::isHiHat (note.pitch) && drumMap::isHiHat (other));
                // Notes on the same step are let through, so two hi-hat pitches may start
                // together; only a later start inside the ringing note counts as cutting it.
                EXPECT_FALSE (cuts && idea.drums[j].start > note.start) << "pitch " << note.pitch << " at " << note.start;
            }
        }
    }
}

// Sparse drums leave out the ghost notes and the hats between the eighths; busy drums add
// hats and ghost notes.
TEST (DrumGenerator, DensityThinsOrFillsTheGroove)
{
    for (const auto& style : styleNames())
    {
        SCOPED_TRACE (style);
        int notes[partDensityCount] {};

        for (int n = 0; n < 40; ++n)
        {
            for (int d = 0; d < partDensityCount; ++d)
            {
                // A fresh source with the same seed for each density starts all three from the
                // same random state, so the totals compare like with like.
                juce::Random random (n);
                const auto drums = generateDrums (style, 8, partDensityFromIndex (d), random);
                notes[d] += (int) drums.size();

                if (partDensityFromIndex (d) != PartDensity::Sparse)
                    continue;

                for (const auto& note : drums)
                {
                    // The limit sits 4 above the ghost velocity, so a note has to be clearly
                    // louder than a ghost to pass.
                    EXPECT_GT (note.velocity, drumGrooves::velocityOf ('g') + 4) << "a ghost note at " << note.start;
                    // Odd steps are the sixteenths between the eighths; a hat on step 6 is allowed
                    // in a sparse part, one on step 7 is not.
                    EXPECT_FALSE (drumMap::isHiHat (note.pitch) && note.start % 2 != 0) << "a hat at " << note.start;
                }
            }
        }

        // Equal totals are accepted between sparse and normal, whereas busy must add at least one
        // note over the 40 seeds.
        EXPECT_LE (notes[(int) PartDensity::Sparse], notes[(int) PartDensity::Normal]);
        EXPECT_GT (notes[(int) PartDensity::Busy], notes[(int) PartDensity::Normal]);
    }
}

// The same seed gives the same drums; other seeds give other drums in every style, and
// other rhythms too, not just other velocities.
TEST (DrumGenerator, ReproducibleFromTheSeedAndDifferentAcrossSeeds)
{
    for (const auto& style : styleNames())
    {
        SCOPED_TRACE (style);
        std::set<std::vector<std::pair<std::int32_t, std::int32_t>>> rhythms;
        std::vector<std::vector<NoteEvent>> seen;

        for (int seed = 0; seed < 20; ++seed)
        {
            juce::Random first (seed), second (seed);
            const auto drums = generateDrums (style, 8, PartDensity::Normal, first);
            // Two sources are needed because generating draws from the one it is given; reusing
            // the first would start the second run from a later state.
            EXPECT_EQ (drums, generateDrums (style, 8, PartDensity::Normal, second));

            // The search runs before the new part is stored, so it can't match itself. It compares
            // whole notes, velocities included, while the rhythm set below ignores velocity and
            // needs only five distinct entries from twenty seeds.
            EXPECT_EQ (std::find (seen.begin(), seen.end(), drums), seen.end()) << "seed " << seed << " repeats an earlier one";
            seen.push_back (drums);
            rhythms.insert (rhythmOf (drums));
        }

        EXPECT_GE (rhythms.size(), 5u);
    }
}

// Deriving the drums' source reads the idea's seed without drawing: the idea's random
// source goes on exactly as before, and generating drums from the derived source leaves
// every part of the idea as it was.
TEST (DrumGenerator, TheDrumsSourceLeavesTheIdeasSourceUntouched)
{
    for (juce::int64 seed : { (juce::int64) 0, (juce::int64) 1, (juce::int64) 174, (juce::int64) 0x7fffffffffffLL, (juce::int64) -5 })
    {
        SCOPED_TRACE (seed);
        juce::Random idea (seed), untouched (seed);

        auto drums = drumRandomFor (idea);
        auto again = drumRandomFor (idea);
        // In JUCE the seed is the generator's current state and moves with each draw, so equal
        // seeds prove that nothing was drawn. This has to be checked before the loop below, which
        // draws from the idea's source.
        EXPECT_EQ (idea.getSeed(), untouched.getSeed());
        EXPECT_EQ (drums.getSeed(), again.getSeed());

        int sameDraws = 0;
        for (int i = 0; i < 100; ++i)
        {
            const auto fromDrums = drums.nextInt();
            EXPECT_EQ (fromDrums, again.nextInt());
            sameDraws += fromDrums == idea.nextInt() ? 1 : 0;
        }
        // Up to two equal values at the same position are tolerated as coincidence; a drum source
        // that merely copied the idea's state would match all 100.
        EXPECT_LT (sameDraws, 3);   // the drums draw a sequence of their own
    }

    // Neighbouring seeds give unrelated drum sources.
    EXPECT_NE (drumRandomFor (juce::Random (1)).nextInt(), drumRandomFor (juce::Random (2)).nextInt());

    for (int seed = 0; seed < 200; ++seed)
    {
        const juce::String style (styleCatalogue[(std::size_t) (seed % numStyles)]);
        // The reference parts, to be matched by a run that makes drums in between. The state below
        // sets only style and length, so the match also relies on its defaults agreeing with the
        // other arguments given here.
        const auto expected = partInvariants::generateIdea (style, Mode::Minor, 54, 8, seed);

        MusicalState state;
        state.style = style;
        state.bars = 8;
        juce::Random random (seed);
        auto drumRandom = drumRandomFor (random);
        // The drums themselves are discarded; the call is there to use up the derived source
        // before the other parts are generated. If the two sources shared any state, the parts
        // below would come out different.
        generateDrums (style, state.bars, PartDensity::Busy, drumRandom);
        generateAllParts (state, random);

        EXPECT_TRUE (state.chords == expected.chords && state.melody == expected.melody
                     && state.bass == expected.bass && state.arp == expected.arp) << style << ", seed " << seed;
    }
}

TEST (DrumGenerator, NoBarsNoDrums)
{
    juce::Random random (3);
    for (const std::int32_t bars : { 0, -4 })
        EXPECT_TRUE (generateDrums ("House", bars, PartDensity::Busy, random).empty());
    // The source's state must be unchanged as well, so an empty request has to return before its
    // first draw and can't disturb whatever uses the source next.
    EXPECT_EQ (random.getSeed(), juce::Random (3).getSeed());
}

/*
 * Generates 500 seeded ideas, turns them into sections of each kind and compares these with the
 * idea looped to the same length. ideaOf makes an idea depend on its number alone, and looped
 * builds the reference the sections are held against; hitsPerBar, hasPitchBefore and hitsIn reduce
 * a drum list to counts or to pairs of step and pitch. Single sections from generateSection are
 * checked first, then generateSections, whose boundary fills and crashes show as differences from
 * the single ones, then joinSections, and last the limits on an arrangement.
 */
#include "generation/DrumGenerator.h"
#include "generation/DrumGrooves.h"
#include "generation/IdeaGenerator.h"
#include "generation/SectionGenerator.h"
#include "generation/StyleCatalogue.h"
#include "model/DrumMap.h"
#include "model/PartLength.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

// Sections over hundreds of seeded ideas in every style: "A" is the idea, each other kind
// keeps its promise (the figures are printed), the boundaries get their fills and crashes.

namespace
{
    constexpr int ideaCount = 500;
    constexpr std::int32_t steps = MusicalState::stepsPerBar;

    // The n-th idea: the styles in turn, lengths of 2..32 bars, the key and mode moving.
    MusicalState ideaOf (int n)
    {
        // Everything comes from n, the seed included, so a failing idea can be rebuilt from the
        // number in its trace. For n = 10 that is the third length, 2 bars, with key 58 and seed
        // 1010.
        static const auto styles = styleNames();
        static const std::int32_t lengths[] = { 4, 8, 2, 16, 3, 8, 32, 6 };
        MusicalState state;
        state.style = styles[n % styles.size()];
        state.bars = lengths[n % 8];
        state.key = 48 + n % 12;
        setMode (state, modeFromIndex (n % modeCount));
        juce::Random random (1000 + n);
        generateAllParts (state, random);
        return state;
    }

    MusicalState looped (const MusicalState& idea, std::int32_t bars)
    {
        // The new length is set before looping, while the old one is read from idea, whose bars
        // are untouched.
        auto state = idea;
        state.bars = bars;
        loopPartsToLength (state, idea.totalSteps());
        return state;
    }

    std::vector<int> hitsPerBar (const std::vector<NoteEvent>& drums, std::int32_t bars)
    {
        // The index is not checked, so starts must lie from 0 up to, but not at, bars * steps. A
        // hit at 2 * steps + 3 counts for bar 2, the third one.
        std::vector<int> counts ((std::size_t) bars, 0);
        for (const auto& note : drums)
            ++counts[(std::size_t) (note.start / steps)];
        return counts;
    }

    bool hasPitchBefore (const std::vector<NoteEvent>& drums, std::int32_t pitch, std::int32_t end)
    {
        // The end is exclusive, so passing totalSteps() covers the whole section.
        return std::any_of (drums.begin(), drums.end(), [=] (const NoteEvent& n) { return n.pitch == pitch && n.start < end; });
    }

    std::set<std::pair<std::int32_t, std::int32_t>> hitsIn (const std::vector<NoteEvent>& drums, std::int32_t from, std::int32_t to)
    {
        // Steps are counted from `from`, so the same bar in two sections gives equal sets wherever
        // it lies. Length and velocity are left out, and two hits of one pitch on one step become
        // one entry.
        std::set<std::pair<std::int32_t, std::int32_t>> hits;
        for (const auto& note : drums)
            if (note.start >= from && note.start < to)
                hits.insert ({ note.start - from, note.pitch });
        return hits;
    }
}

TEST (Sections, SectionAIsTheIdeaLoopedToItsLength)
{
    for (int n = 0; n < ideaCount; ++n)
    {
        const auto idea = ideaOf (n);
        // The position n % 16 varies while the expected state does not: an A section may not
        // depend on its place in the song. A length of 7 bars ends in the middle of a repeat of a
        // 4-bar idea.
        for (const std::int32_t bars : { idea.bars, 2, 7, 32 })
            ASSERT_EQ (generateSection (idea, { SectionKind::A, bars }, n % 16), looped (idea, bars)) << n << " " << bars;
    }
}

TEST (Sections, EachKindKeepsItsPromise)
{
    int bCount = 0, dropBusier = 0;
    // The minima start at the largest possible share and at a huge ratio, so measured values can
    // only lower them.
    double sharedSum = 0.0, changedSum = 0.0, sharedMin = 1.0, changedMin = 1.0, dropRatioMin = 1e9;

    for (int n = 0; n < ideaCount; ++n)
    {
        const auto idea = ideaOf (n);
        const auto bars = (std::int32_t) (4 + n % 5 * 2);   // 4..12
        const auto a = looped (idea, bars);
        SCOPED_TRACE (testing::Message() << "idea " << n << " " << idea.style << ", " << bars << " bars");

        // B: the same chords, the melody sharing onsets and changing pitches.
        const auto b = generateSection (idea, { SectionKind::B, bars }, 1);
        EXPECT_EQ (b.chords, a.chords);
        if (! a.melody.empty())
        {
            // Shares are counted over A's melody, not B's. With 8 notes in A, 6 of their starts
            // found in B and 3 of those on another pitch, the shares are 6/8 = 0.75 and 3/6 = 0.5,
            // and both pass.
            std::set<std::int32_t> bOnsets;
            for (const auto& note : b.melody)
                bOnsets.insert (note.start);
            int shared = 0, changed = 0;
            for (const auto& note : a.melody)
                if (bOnsets.count (note.start) != 0)
                {
                    ++shared;
                    // This search cannot come back empty, as the start was just found among B's
                    // onsets.
                    const auto other = std::find_if (b.melody.begin(), b.melody.end(), [&] (const NoteEvent& x) { return x.start == note.start; });
                    changed += other->pitch != note.pitch ? 1 : 0;
                }
            const auto sharedShare = (double) shared / (double) a.melody.size();
            // With no shared onset there is nothing to divide by; sharedShare is then 0 and fails
            // by itself.
            const auto changedShare = shared > 0 ? (double) changed / shared : 1.0;
            EXPECT_GE (sharedShare, 0.5);
            EXPECT_GE (changedShare, 0.5);
            sharedSum += sharedShare;
            changedSum += changedShare;
            sharedMin = std::min (sharedMin, sharedShare);
            changedMin = std::min (changedMin, changedShare);
            ++bCount;
        }
        EXPECT_NE (b.drums, a.drums);

        // Intro: no kick or snare in the first half, no melody.
        const auto intro = generateSection (idea, { SectionKind::Intro, bars }, 0);
        EXPECT_TRUE (intro.melody.empty());
        EXPECT_EQ (intro.chords, a.chords);
        EXPECT_FALSE (hasPitchBefore (intro.drums, drumMap::kick, intro.totalSteps() / 2));
        EXPECT_FALSE (hasPitchBefore (intro.drums, drumMap::snare, intro.totalSteps() / 2));

        // Breakdown: no kick, the melody, chords no shorter, a sparse bass at most.
        const auto breakdown = generateSection (idea, { SectionKind::Breakdown, bars }, 3);
        EXPECT_FALSE (hasPitchBefore (breakdown.drums, drumMap::kick, breakdown.totalSteps()));
        EXPECT_EQ (breakdown.melody, a.melody);
        // No more chords than A over the same total length means that, on average, they last at
        // least as long.
        EXPECT_LE (breakdown.chords.size(), a.chords.size());
        EXPECT_EQ (chordsLength (breakdown.chords), breakdown.totalSteps());

        // Build: more hits every bar, a snare on every step of the last, no melody.
        const auto build = generateSection (idea, { SectionKind::Build, bars }, 4);
        const auto rising = hitsPerBar (build.drums, bars);
        // The rise is strict: each bar needs at least one hit more than the bar before it.
        for (std::size_t bar = 1; bar < rising.size(); ++bar)
            EXPECT_GT (rising[bar], rising[bar - 1]) << "bar " << bar;
        // rising counts notes while hitsIn counts distinct pairs of step and pitch, so equal
        // numbers mean that no drum is struck twice on one step of the last bar.
        EXPECT_EQ (hitsIn (build.drums, (bars - 1) * steps, bars * steps).size(), (std::size_t) rising.back());
        for (std::int32_t step = 0; step < steps; ++step)
            EXPECT_EQ (hitsIn (build.drums, (bars - 1) * steps, bars * steps).count ({ step, drumMap::snare }), 1u) << step;
        EXPECT_TRUE (build.melody.empty());

        // Drop: every part, the drums at least as busy as the idea's.
        const auto drop = generateSection (idea, { SectionKind::Drop, bars }, 5);
        EXPECT_EQ (drop.melody, a.melody);
        EXPECT_EQ (drop.bass, a.bass);
        // The floor of 1 keeps an idea without drums from dividing by zero.
        const auto ratio = (double) drop.drums.size() / std::max<double> (1.0, (double) a.drums.size());
        dropRatioMin = std::min (dropRatioMin, ratio);
        dropBusier += drop.drums.size() >= a.drums.size() ? 1 : 0;
        EXPECT_GE (drop.drums.size(), a.drums.size());

        // Outro: drums and chords thinning out to the last bar.
        const auto outro = generateSection (idea, { SectionKind::Outro, bars }, 6);
        const auto thinning = hitsPerBar (outro.drums, bars);
        for (std::size_t bar = 1; bar < thinning.size(); ++bar)
            EXPECT_LE (thinning[bar], thinning[bar - 1]);
        // A first bar of 0 or 1 hits has little or no room to thin out, so the strict drop is
        // asked only of a fuller one.
        if (thinning.front() >= 2)
        {
            EXPECT_LT (thinning.back(), thinning.front());
        }
        // A later chord may keep its number of notes or lose some, but not gain any.
        for (std::size_t c = 1; c < outro.chords.size(); ++c)
            EXPECT_LE (outro.chords[c].pitches.size(), outro.chords[c - 1].pitches.size());
    }

    // The averages divide by bCount, the ideas that had a melody, since the others add nothing to
    // the sums.
    std::printf ("[ sections ] B over %d ideas: onsets shared with A %.1f %% on average (least %.1f %%), "
                 "pitches changed %.1f %% (least %.1f %%)\n",
                 bCount, 100.0 * sharedSum / bCount, 100.0 * sharedMin, 100.0 * changedSum / bCount, 100.0 * changedMin);
    std::printf ("[ sections ] Drop as busy as the idea or busier in %d of %d ideas; least ratio of hits %.2f\n",
                 dropBusier, ideaCount, dropRatioMin);
}

TEST (Sections, BoundariesGetAFillBeforeAndACrashOnTheirFirstStep)
{
    const Arrangement song { { SectionKind::Intro, 4 }, { SectionKind::A, 4 }, { SectionKind::B, 4 }, { SectionKind::Breakdown, 4 },
                             { SectionKind::Build, 4 }, { SectionKind::Drop, 4 }, { SectionKind::Outro, 4 } };
    int fills = 0;
    for (int n = 0; n < ideaCount; n += 2)
    {
        const auto idea = ideaOf (n);
        const auto sections = generateSections (idea, song);
        ASSERT_EQ (sections.size(), song.size());
        SCOPED_TRACE (testing::Message() << "idea " << n << " " << idea.style);

        const auto& groove = drumGrooves::grooveFor (idea.style);
        for (std::size_t i = 1; i < sections.size(); ++i)
        {
            const auto& before = sections[i - 1];
            const auto& after = sections[i];
            // The same section generated without its neighbours shows what the boundary changed.
            const auto plain = generateSection (idea, after.section, (int) i);
            const auto lastBar = before.state.totalSteps() - steps;
            const auto crashAtStart = hitsIn (after.state.drums, 0, 1).count ({ 0, drumMap::crash }) == 1;

            if (after.section.kind == SectionKind::Breakdown)
            {
                EXPECT_FALSE (crashAtStart) << i;
                // Nothing announces a Breakdown: the last bar before it must be the one that
                // section has when generated alone at its own position, i - 1.
                EXPECT_EQ (hitsIn (before.state.drums, lastBar, lastBar + steps),
                           hitsIn (generateSection (idea, before.section, (int) i - 1).drums, lastBar, lastBar + steps));
                continue;
            }

            EXPECT_TRUE (crashAtStart) << i;
            // Step 0 is left out because of the crash, and the last bar because the next boundary
            // may put a fill there. Between them the section must match the one generated alone.
            EXPECT_EQ (hitsIn (after.state.drums, 1, after.state.totalSteps() - steps), hitsIn (plain.drums, 1, plain.totalSteps() - steps)) << i;
            // A Build ends in its own roll of snares, so no fill is looked for after it.
            if (before.section.kind == SectionKind::Build)
                continue;

            bool isFill = false;
            for (const auto& fill : groove.fills)
            {
                // Any one of the groove's fills will do. Each is rendered at the density of the
                // section it closes and compared by step and pitch alone.
                juce::Random any (0);
                auto expected = drumPatternBar (fill, before.state.drumsDensity, any);
                // A Breakdown stays without a kick even in its fill, so the expected bar loses its
                // kicks before the comparison.
                if (before.section.kind == SectionKind::Breakdown)
                    expected.erase (std::remove_if (expected.begin(), expected.end(), [] (const NoteEvent& e) { return e.pitch == drumMap::kick; }), expected.end());
                isFill = isFill || hitsIn (expected, 0, steps) == hitsIn (before.state.drums, lastBar, lastBar + steps);
            }
            EXPECT_TRUE (isFill) << "the bar before section " << i;
            fills += isFill ? 1 : 0;
        }

        // The first section is the idea's own but for the fill at its end.
        EXPECT_EQ (sections[1].state.melody, looped (idea, 4).melody);
    }
    // Of the six boundaries in a song, the one into the Breakdown and the one after the Build are
    // skipped. That leaves four per song, so 1000 when every one is found.
    std::printf ("[ sections ] %d fills found before the boundaries of 250 seven-section songs\n", fills);
}

TEST (Sections, SongsAreDeterministicAndJoinTheirSectionsAtTheirBars)
{
    const Arrangement song { { SectionKind::A, 8 }, { SectionKind::B, 8 }, { SectionKind::Drop, 6 } };
    for (int n = 0; n < 40; ++n)
    {
        const auto idea = ideaOf (n);
        const auto sections = generateSections (idea, song);
        const auto again = generateSections (idea, song);
        const auto joined = joinSections (idea, sections);
        ASSERT_EQ (joined, joinSections (idea, again));
        // The lengths add up to 8 + 8 + 6 = 22 bars, and the third section starts after the first
        // two, at bar 16 counted from 0.
        EXPECT_EQ (joined.bars, 22);
        EXPECT_EQ (sections[2].startBar, 16);
        EXPECT_EQ (chordsLength (joined.chords), joined.totalSteps());

        std::size_t melodyNotes = 0;
        for (const auto& section : sections)
            melodyNotes += section.state.melody.size();
        // Joining may neither drop a melody note nor add one at the seams.
        EXPECT_EQ (joined.melody.size(), melodyNotes);

        // Two B sections in other places are not the same variation.
        if (! idea.melody.empty())
        {
            // Only the position differs between the two calls, so it must take part in choosing
            // the variation.
            EXPECT_NE (generateSection (idea, { SectionKind::B, 8 }, 1).melody, generateSection (idea, { SectionKind::B, 8 }, 2).melody);
        }
    }
}

TEST (Sections, ArrangementsAreCheckedAndClamped)
{
    EXPECT_EQ (parseSectionKind ("breakDOWN"), SectionKind::Breakdown);
    EXPECT_EQ (parseSectionKind ("Verse"), std::nullopt);
    for (const auto kind : allSectionKinds)
        EXPECT_EQ (parseSectionKind (sectionKindName (kind)), kind);

    EXPECT_TRUE (arrangement::isValid ({ { SectionKind::A, 2 }, { SectionKind::B, 32 } }));
    EXPECT_FALSE (arrangement::isValid ({}));
    EXPECT_FALSE (arrangement::isValid ({ { SectionKind::A, 1 } }));
    // 17 sections of 2 bars make only 34 bars, so it is their number that is refused here. The
    // next arrangement has just 9 sections, but 9 * 32 = 288 bars.
    EXPECT_FALSE (arrangement::isValid (Arrangement (17, Section { SectionKind::A, 2 })));
    EXPECT_FALSE (arrangement::isValid (Arrangement (9, Section { SectionKind::A, 32 })));

    // Nine sections of 40 bars break both the limit per section and the limit on the total; the
    // result has to be valid again, at 256 bars, the same as 8 * 32.
    const auto clamped = arrangement::clamped (Arrangement (9, Section { SectionKind::A, 40 }), 8);
    EXPECT_TRUE (arrangement::isValid (clamped));
    EXPECT_EQ (arrangement::totalBars (clamped), 256);
    // With no section to clamp, the second argument gives the length of the single section that
    // takes their place.
    EXPECT_EQ (arrangement::clamped ({}, 8), arrangement::single (8));
}

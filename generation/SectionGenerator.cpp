/*
 * Turns one idea into the sections of a song and joins sections into a single state. Each section
 * starts as the idea looped to the section's length, and its kind then decides which parts are
 * cleared, thinned or generated anew. Random numbers come from sources derived from the idea's
 * seed and the section's place, so a section can be generated alone with the same result.
 * Boundaries are marked only when all sections exist, because a fill changes the section before
 * and a crash the section after. Joining comes last and moves each section's events to its start
 * bar.
 */
#include "generation/SectionGenerator.h"

#include "generation/ArpGenerator.h"
#include "generation/BassGenerator.h"
#include "generation/DrumGenerator.h"
#include "generation/DrumGrooves.h"
#include "generation/MelodyGenerator.h"
#include "model/DrumMap.h"
#include "model/PartLength.h"

#include <algorithm>

namespace
{
    constexpr std::int32_t stepsPerBar = MusicalState::stepsPerBar;

    // The constants the sections' and the boundaries' sources are mixed with.
    constexpr std::uint64_t sectionsConstant = 0x53656374696f6e73ULL;
    // The two constants must differ. With one constant, a section and the boundary before it,
    // which share a place number, would draw the same random numbers.
    constexpr std::uint64_t boundariesConstant = 0x426f756e64617279ULL;

    juce::Random mixedRandom (std::int64_t seed, std::uint64_t constant, int place) noexcept
    {
        // This is the SplitMix64 mixing step, done in unsigned arithmetic so that overflow wraps.
        // It spreads neighbouring places to unrelated seeds, and place + 1 makes place 0 move the
        // seed as well. Changing any constant changes every generated section and boundary.
        auto x = ((std::uint64_t) seed ^ constant) + (std::uint64_t) (place + 1) * 0x9e3779b97f4a7c15ULL;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        x ^= x >> 31;
        return juce::Random ((juce::int64) x);
    }

    // Ascending start and, within a step, ascending pitch: the drum generator's order.
    void sortNotes (std::vector<NoteEvent>& notes)
    {
        // Notes equal in both step and pitch keep the order they had, so the result is the same on
        // every platform.
        std::stable_sort (notes.begin(), notes.end(), [] (const NoteEvent& a, const NoteEvent& b)
        {
            return a.start != b.start ? a.start < b.start : a.pitch < b.pitch;
        });
    }

    template <typename Keep>
    void keepNotes (std::vector<NoteEvent>& notes, Keep keep)
    {
        // The predicate names the notes that stay, and remove_if keeps them in their order, so a
        // sorted list needs no new sort.
        notes.erase (std::remove_if (notes.begin(), notes.end(), [&keep] (const NoteEvent& n) { return ! keep (n); }), notes.end());
    }

    bool isBackbeat (std::int32_t pitch) noexcept
    {
        // Counts the kick as well as the snare and clap: an intro holds back all three in its
        // first half, and an outro keeps them longest.
        return pitch == drumMap::kick || pitch == drumMap::snare || pitch == drumMap::clap;
    }

    // The idea repeated or cut to the section's length.
    MusicalState loopedIdea (const MusicalState& idea, std::int32_t bars)
    {
        auto state = idea;
        // A section's state has no sections of its own. The new bar count is set before looping,
        // since the parts are repeated or cut to the state's length; the idea's length is passed
        // as the one they were written for.
        state.sections.clear();
        state.shownSection = 0;
        state.bars = bars;
        loopPartsToLength (state, idea.totalSteps());
        return state;
    }

    // The pitch of the other part's note sounding at step (the last to start at or before
    // it, else its first); nothing when the other part has none.
    std::optional<std::int32_t> pitchAt (const std::vector<NoteEvent>& other, std::int32_t step)
    {
        if (other.empty())
            return std::nullopt;
        // Needs notes in ascending start order, as the last match wins. With notes at 4 and 8,
        // step 6 gives the note at 4, and so does step 2, which lies before both.
        const NoteEvent* found = &other.front();
        for (const auto& note : other)
            if (note.start <= step)
                found = &note;
        return found->pitch;
    }

    std::int32_t scaleStepAbove (std::int32_t pitch, const MusicalState& state) noexcept
    {
        // In C major 65 goes to 67, because 66 is outside the scale. The result is capped at 127,
        // so a pitch at the very top may stay where it is.
        for (auto candidate = pitch + 1; candidate <= pitch + 12; ++candidate)
            if (isInScale (candidate, state.key, modeOf (state)))
                return std::min (candidate, 127);
        return pitch;
    }

    bool isNewRhythmBar (std::int32_t step, std::int32_t bars) noexcept
    {
        // In eight bars these are bars 3 and 7, counted from 0. A section shorter than four bars
        // has none and keeps the idea's rhythm throughout.
        return bars >= 4 && (step / stepsPerBar) % 4 == 3;
    }

    // A variation of a part: the idea's rhythm with the new run's pitches, and in the last bar
    // of every four the new run's own notes. Where the run's pitch is the idea's and
    // mustChange, the variation goes a scale step up.
    std::vector<NoteEvent> variedInRhythm (const std::vector<NoteEvent>& idea, const std::vector<NoteEvent>& run,
                                           const MusicalState& state, bool mustChange)
    {
        std::vector<NoteEvent> varied;
        for (auto note : idea)
        {
            if (isNewRhythmBar (note.start, state.bars))
                continue;
            // The run's pitch is looked up by time, not by note number, since the two parts may
            // have different rhythms and note counts.
            if (const auto pitch = pitchAt (run, note.start))
                note.pitch = (*pitch == note.pitch && mustChange) ? scaleStepAbove (note.pitch, state) : *pitch;
            else if (mustChange)
                note.pitch = scaleStepAbove (note.pitch, state);

            // Ends where a bar of the run's rhythm begins.
            const auto barEnd = (note.start / stepsPerBar + 1) * stepsPerBar;
            // Only a note reaching into a bar of the run's rhythm is cut, since the run's own
            // notes would overlap it there. Across other bar lines it keeps its length.
            if (note.start + note.length > barEnd && isNewRhythmBar (barEnd, state.bars))
                note.length = barEnd - note.start;
            varied.push_back (note);
        }

        for (auto note : run)
        {
            if (! isNewRhythmBar (note.start, state.bars))
                continue;
            const auto barEnd = (note.start / stepsPerBar + 1) * stepsPerBar;
            // Cut at the bar line, because the next bar returns to the idea's rhythm.
            note.length = std::min (note.length, barEnd - note.start);
            varied.push_back (note);
        }

        // The run's bars were appended after all of the idea's, so in eight bars the notes of bar
        // 3 stand behind those of bars 4 to 6 until this sort.
        std::stable_sort (varied.begin(), varied.end(), [] (const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });
        return varied;
    }

    void makeB (MusicalState& state, const MusicalState& idea, juce::Random& random)
    {
        // The run shares the section's settings and chords, so its pitches fit the harmony that
        // stays. Bass, arpeggio, melody and then drums draw from one source, and changing that
        // order changes every B section.
        auto run = state.withSettingsOnly();
        run.chords = state.chords;
        generateBass (run, random);
        generateArp (run, random);
        generateMelody (run, random);

        // Only the melody has to differ from the idea note by note; the bass and arpeggio may land
        // on the same pitches again.
        state.melody = variedInRhythm (state.melody, run.melody, state, true);
        state.bass = variedInRhythm (state.bass, run.bass, state, false);
        state.arp = variedInRhythm (state.arp, run.arp, state, false);

        // Takes the pattern after the one the idea's seed chose, wrapping from the last to 0, so B
        // differs from the idea's pattern as long as a style has more than one.
        const auto groove = (ideaDrumPattern (idea.seed) + 1) % drumGrooves::patternsPerStyle;
        state.drums = generateDrumsInPattern (state.style, state.bars, state.drumsDensity, groove, random);
    }

    void makeIntro (MusicalState& state)
    {
        // The middle is counted in steps, so in an intro with an odd number of bars the parts
        // enter inside a bar. The chords play from the start.
        const auto half = state.totalSteps() / 2;
        state.melody.clear();
        state.bass.clear();
        keepNotes (state.arp, [half] (const NoteEvent& n) { return n.start >= half; });
        keepNotes (state.drums, [half] (const NoteEvent& n) { return n.start >= half || ! isBackbeat (n.pitch); });
    }

    // Chords held: each one that starts less than two bars after the held chord before it
    // joins that one.
    std::vector<ChordEvent> heldChords (const std::vector<ChordEvent>& chords)
    {
        std::vector<ChordEvent> held;
        for (const auto& chord : chords)
        {
            // The distance is measured from the held chord's start, not from the chord just
            // joined. With one-bar chords, bar 1 joins bar 0, and bar 2, exactly two bars on,
            // starts a new one. The held chord keeps its own pitches, and its length runs to the
            // end of the last chord joined.
            if (! held.empty() && chord.start - held.back().start < 2 * stepsPerBar)
                held.back().length = chord.start + chord.length - held.back().start;
            else
                held.push_back (chord);
        }
        return held;
    }

    void makeBreakdown (MusicalState& state, juce::Random& random)
    {
        state.chords = heldChords (state.chords);
        state.arp.clear();
        keepNotes (state.drums, [] (const NoteEvent& n) { return n.pitch != drumMap::kick; });

        // The chords are held before this copy, so the new bass follows the longer chords. The
        // sparse density is set on the run alone, and the section keeps the state's own setting.
        auto run = state.withSettingsOnly();
        run.chords = state.chords;
        run.bassDensity = PartDensity::Sparse;
        generateBass (run, random);
        state.bass = std::move (run.bass);
    }

    // The chords struck again on every beat.
    std::vector<ChordEvent> chordsOnBeats (const std::vector<ChordEvent>& chords)
    {
        constexpr std::int32_t beat = 4;
        std::vector<ChordEvent> struck;
        for (const auto& chord : chords)
        {
            for (auto start = chord.start; start < chord.start + chord.length;)
            {
                // A chord from step 2 with length 8 becomes pieces at 2, 4 and 8, with lengths 2,
                // 4 and 2. Pieces follow the beat grid rather than the chord's start, and each
                // step forward is at least 1, so the loop ends.
                const auto next = std::min ((start / beat + 1) * beat, chord.start + chord.length);
                auto piece = chord;
                piece.start = start;
                piece.length = next - start;
                struck.push_back (std::move (piece));
                start = next;
            }
        }
        return struck;
    }

    struct Hit
    {
        std::int32_t step;
        std::int32_t pitch;
    };

    // The hits a build adds bar by bar, in the order they come in; the last bar plays all of
    // them, the snare on every step.
    const std::vector<Hit>& buildHits()
    {
        // The order is what shapes the build, because each bar plays the first so many hits of
        // this list. No pair of step and pitch occurs twice, so no bar strikes the same drum twice
        // at once.
        static const std::vector<Hit> hits = []
        {
            std::vector<Hit> list;
            for (const auto step : { 0, 4, 8, 12 })  list.push_back ({ step, drumMap::kick });
            for (const auto step : { 4, 12, 0, 8 })  list.push_back ({ step, drumMap::snare });
            for (const auto step : { 2, 6, 10, 14, 0, 4, 8, 12 }) list.push_back ({ step, drumMap::closedHat });
            for (const auto step : { 2, 6, 10, 14 }) list.push_back ({ step, drumMap::snare });
            for (std::int32_t step = 1; step < stepsPerBar; step += 2) list.push_back ({ step, drumMap::closedHat });
            for (std::int32_t step = 1; step < stepsPerBar; step += 2) list.push_back ({ step, drumMap::snare });
            return list;
        }();
        return hits;
    }

    std::vector<NoteEvent> buildDrums (std::int32_t bars, juce::Random& random)
    {
        const auto& hits = buildHits();
        const auto all = (std::int32_t) hits.size();
        // With 36 hits and 8 bars, the first bar plays min (12, 29) = 12. Over 30 bars it plays 7,
        // which leaves 29 hits for the 29 bars that follow.
        const auto first = std::min<std::int32_t> (12, all + 1 - bars);   // rises by one a bar at least

        std::vector<NoteEvent> notes;
        for (std::int32_t bar = 0; bar < bars; ++bar)
        {
            // For 36 hits over 8 bars the counts run 12, 15, 18, 22 and so on up to 36. A single
            // bar plays the whole list, which also avoids dividing by zero.
            const auto count = bars == 1 ? all : first + (bar * (all - first)) / (bars - 1);
            // Rises from 70 in the first bar to 120 in the last, and each hit then varies by up to
            // 4 either way.
            const auto loudness = 70 + (50 * bar) / std::max (1, bars - 1);
            for (std::int32_t h = 0; h < count; ++h)
                notes.push_back ({ hits[(std::size_t) h].pitch, bar * stepsPerBar + hits[(std::size_t) h].step, 1,
                                   juce::jlimit (1, 127, loudness - 4 + random.nextInt (9)) });
        }
        sortNotes (notes);
        return notes;
    }

    void makeBuild (MusicalState& state, juce::Random& random)
    {
        // The arpeggio is the one part left as the idea has it, playing on over the repeated
        // chords.
        state.chords = chordsOnBeats (state.chords);
        state.melody.clear();
        state.bass.clear();
        state.drums = buildDrums (state.bars, random);
    }

    // The drums busy in the style's busiest pattern: the busiest of a few runs, and where even
    // that has fewer hits than the idea's own drums, the idea's hits it lacks added to it.
    void makeDrop (MusicalState& state, juce::Random& random)
    {
        constexpr int runs = 4;
        std::vector<NoteEvent> busiest;
        for (int run = 0; run < runs; ++run)
        {
            // The runs draw on from the same source, so they can differ. The first of equally
            // large runs is kept.
            auto drums = generateDrumsInPattern (state.style, state.bars, PartDensity::Busy, busiestPattern (state.style), random);
            if (run == 0 || drums.size() > busiest.size())
                busiest = std::move (drums);
        }

        if (busiest.size() < state.drums.size())
        {
            // Only hits with no match in step and pitch are added, so nothing is doubled, and the
            // drop ends up with every hit of the idea's drums.
            for (const auto& note : state.drums)
                if (std::none_of (busiest.begin(), busiest.end(), [&note] (const NoteEvent& n) { return n.start == note.start && n.pitch == note.pitch; }))
                    busiest.push_back (note);
            sortNotes (busiest);
        }
        state.drums = std::move (busiest);
    }

    // Which drum notes an outro keeps longest: the kick, snare and clap, then the crash,
    // then the rest; the louder first.
    int outroRank (const NoteEvent& note) noexcept
    {
        // The groups lie 1000 apart and velocity adds at most 127, so loudness only decides within
        // a group: a kick at velocity 40 ranks 87, ahead of a crash at 100 with 1027.
        return (isBackbeat (note.pitch) ? 0 : note.pitch == drumMap::crash ? 1000 : 2000) + (127 - note.velocity);
    }

    std::vector<NoteEvent> thinnedDrums (const std::vector<NoteEvent>& drums, std::int32_t bars)
    {
        std::vector<NoteEvent> kept;
        std::int32_t firstCount = 0, previous = 0;
        for (std::int32_t bar = 0; bar < bars; ++bar)
        {
            std::vector<NoteEvent> inBar;
            for (const auto& note : drums)
                if (note.start / stepsPerBar == bar)
                    inBar.push_back (note);

            if (bar == 0)
                previous = firstCount = (std::int32_t) inBar.size();

            // With 10 hits in the first bar and 4 bars, the targets are 10, 8, 5 and 3. Rounding
            // up leaves at least one hit as the target of the last bar.
            const auto target = (firstCount * (bars - bar) + bars - 1) / bars;   // rounded up
            // Limiting by the previous count means the drums never grow fuller again, even where
            // the idea has a busier bar. After an empty bar the rest stays silent.
            const auto count = std::min ({ (std::int32_t) inBar.size(), target, previous });
            std::stable_sort (inBar.begin(), inBar.end(), [] (const NoteEvent& a, const NoteEvent& b) { return outroRank (a) < outroRank (b); });
            kept.insert (kept.end(), inBar.begin(), inBar.begin() + count);
            previous = count;
        }
        // The notes were ordered by rank within each bar, so they are put back in time order.
        sortNotes (kept);
        return kept;
    }

    void makeOutro (MusicalState& state)
    {
        state.melody.clear();
        state.bass.clear();
        state.arp.clear();

        // The voices each chord keeps: fewer bar by bar from the fullest chord's, never more
        // than the chord before kept; the lowest stay.
        std::size_t fullest = 0;
        for (const auto& chord : state.chords)
            fullest = std::max (fullest, chord.pitches.size());
        auto previous = (std::int32_t) fullest;
        for (auto& chord : state.chords)
        {
            const auto size = (std::int32_t) chord.pitches.size();
            const auto bar = chord.start / stepsPerBar;
            // With 4 voices over 8 bars, the targets are 4, 4, 3, 3, 2, 2, 1 and 1, chosen by the
            // bar in which the chord starts.
            const auto target = std::max<std::int32_t> (1, (std::int32_t) fullest - ((std::int32_t) fullest * bar) / state.bars);
            const auto keep = std::min ({ size, target, previous });
            // Sorted first, so that the resize drops the highest voices.
            std::sort (chord.pitches.begin(), chord.pitches.end());
            chord.pitches.resize ((std::size_t) keep);
            previous = keep;
        }
        state.drums = thinnedDrums (state.drums, state.bars);
    }

    // The boundary before the section at place: a fill in the last bar of the one before
    // (unless that is a Build, whose roll leads in), a crash on the first step of this one.
    void markBoundary (GeneratedSection& before, GeneratedSection& after, std::int64_t seed, int place)
    {
        // A boundary has its own source, so its fill and crash take no draws from the sections on
        // either side.
        auto random = mixedRandom (seed, boundariesConstant, place);
        const auto& groove = drumGrooves::grooveFor (before.state.style);

        if (before.section.kind != SectionKind::Build)
        {
            const auto lastBar = before.state.totalSteps() - stepsPerBar;
            auto& drums = before.state.drums;
            // The last bar is emptied for the fill, and hits still ringing into it are shortened
            // to end at its start.
            keepNotes (drums, [lastBar] (const NoteEvent& n) { return n.start < lastBar; });
            for (auto& note : drums)
                note.length = std::min (note.length, lastBar - note.start);

            const auto& fill = groove.fills[(std::size_t) random.nextInt (drumGrooves::fillsPerStyle)];
            for (auto note : drumPatternBar (fill, before.state.drumsDensity, random))
            {
                // A breakdown has no kick, and its fill must not bring one back.
                if (before.section.kind == SectionKind::Breakdown && note.pitch == drumMap::kick)
                    continue;
                // The fill's steps count from the start of its own bar.
                note.start += lastBar;
                drums.push_back (note);
            }
            sortNotes (drums);
        }

        auto& drums = after.state.drums;
        // Hats and any crash on step 0 give way to the new crash; the other drums there, such as
        // the kick, stay.
        keepNotes (drums, [] (const NoteEvent& n) { return ! (n.start == 0 && (drumMap::isHiHat (n.pitch) || n.pitch == drumMap::crash)); });
        auto ring = std::min<std::int32_t> (stepsPerBar, after.state.totalSteps());
        // Relies on the drums being sorted: the first later crash found is the nearest, and the
        // new one rings no further than its start.
        for (const auto& note : drums)
            if (note.pitch == drumMap::crash && note.start > 0)
            {
                ring = std::min (ring, note.start);
                break;
            }
        // Varies by up to 6 either way around the velocity of an 'x' hit.
        drums.push_back ({ drumMap::crash, 0, ring, juce::jlimit (1, 127, drumGrooves::velocityOf ('x') - 6 + random.nextInt (13)) });
        sortNotes (drums);
    }
}

namespace
{
    // Every boundary after the first, unless the section after it is a Breakdown.
    void markBoundaries (std::vector<GeneratedSection>& generated, std::int64_t seed)
    {
        // The index goes into the seed, so skipping the boundary before a Breakdown leaves the
        // draws of later boundaries unchanged.
        for (std::size_t i = 1; i < generated.size(); ++i)
            if (generated[i].section.kind != SectionKind::Breakdown)
                markBoundary (generated[i - 1], generated[i], seed, (int) i);
    }
}

juce::Random sectionRandomFor (std::int64_t ideaSeed, int place) noexcept
{
    return mixedRandom (ideaSeed, sectionsConstant, place);
}

MusicalState generateSection (const MusicalState& idea, const Section& section, int place)
{
    auto state = loopedIdea (idea, arrangement::clampSectionBars (section.bars));
    auto random = sectionRandomFor (idea.seed, place);

    switch (section.kind)
    {
        // A is the looped idea itself. Like Intro and Outro it draws nothing, so these three come
        // out the same at any place; the other kinds vary with it.
        case SectionKind::A:         break;
        case SectionKind::B:         makeB (state, idea, random); break;
        case SectionKind::Intro:     makeIntro (state); break;
        case SectionKind::Breakdown: makeBreakdown (state, random); break;
        case SectionKind::Build:     makeBuild (state, random); break;
        case SectionKind::Drop:      makeDrop (state, random); break;
        case SectionKind::Outro:     makeOutro (state); break;
    }
    return state;
}

std::vector<GeneratedSection> generateSections (const MusicalState& idea, const Arrangement& sections)
{
    // Starts are worked out from the clamped sections, so both lists run in step and share the
    // index used below.
    const auto valid = arrangement::clamped (sections, idea.bars);
    const auto starts = arrangement::startBars (valid);

    std::vector<GeneratedSection> generated;
    for (std::size_t i = 0; i < valid.size(); ++i)
        generated.push_back ({ valid[i], starts[i], generateSection (idea, valid[i], (int) i) });

    // Runs after the loop, as each boundary edits two neighbouring sections.
    markBoundaries (generated, idea.seed);
    return generated;
}

// Works from stored section parts instead of generating them. The marks go into fresh copies, so
// the parts passed in stay without fills and crashes and can be marked again later.
std::vector<GeneratedSection> withBoundaries (const MusicalState& idea, const std::vector<SectionParts>& sections)
{
    auto settings = idea.withSettingsOnly();
    settings.sections.clear();
    settings.shownSection = 0;

    std::vector<GeneratedSection> generated;
    std::int32_t bar = 0;
    for (const auto& section : sections)
    {
        auto state = settings;
        loadSectionParts (state, section);
        generated.push_back ({ section.section, bar, std::move (state) });
        // The start bar is the running sum of the lengths before it: sections of 8, 4 and 8 bars
        // start at 0, 8 and 12.
        bar += section.section.bars;
    }

    markBoundaries (generated, idea.seed);
    return generated;
}

MusicalState joinedSong (const MusicalState& state)
{
    // Without sections the idea itself is the song, and no fills or crashes are added.
    if (state.sections.empty())
    {
        auto song = state;
        song.shownSection = 0;
        return song;
    }
    return joinSections (state, withBoundaries (state, songSections (state)));
}

MusicalState joinSections (const MusicalState& idea, const std::vector<GeneratedSection>& sections)
{
    // The song takes the idea's settings but none of its parts, which are all collected from the
    // sections.
    auto song = idea.withSettingsOnly();
    song.sections.clear();
    song.shownSection = 0;
    song.bars = 0;
    for (const auto& section : sections)
    {
        // Events count from their section's start, so they move by the section's start bar.
        // Sections given in time order therefore leave the song's lists in time order too.
        const auto offset = section.startBar * stepsPerBar;
        for (auto chord : section.state.chords)
        {
            chord.start += offset;
            song.chords.push_back (std::move (chord));
        }
        for (const auto part : { Part::Melody, Part::Bass, Part::Arp, Part::Drums })
            for (auto note : *noteListFor (section.state, part))
            {
                note.start += offset;
                noteListFor (song, part)->push_back (note);
            }
        // The song ends where its furthest section ends: one of 4 bars starting at bar 8 makes it
        // 12 bars long.
        song.bars = std::max (song.bars, section.startBar + section.state.bars);
    }
    return song;
}

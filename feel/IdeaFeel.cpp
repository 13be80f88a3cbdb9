#include "feel/IdeaFeel.h"

#include "model/DrumMap.h"
#include "model/NoteOverlaps.h"
#include "model/Swing.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
    // SplitMix64's step: nearby inputs give unrelated outputs.
    std::uint64_t mix (std::uint64_t x) noexcept
    {
        x += 0x9e3779b97f4a7c15ULL;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    }

    enum class Draw : std::uint64_t { Timing = 1, Velocity = 2 };

    // The feel's own random source: a draw in [-1, 1) for one note, keyed by the idea's seed,
    // the note's part, pitch and start and what is drawn, so no other note changes it.
    double drawFor (const MusicalState& state, Part part, const NoteEvent& note, Draw draw) noexcept
    {
        constexpr std::uint64_t feelConstant = 0x4665656c50617373ULL;

        auto x = mix ((std::uint64_t) state.seed ^ feelConstant);
        x = mix (x ^ (std::uint64_t) partIndex (part));
        x = mix (x ^ (std::uint64_t) (std::uint32_t) note.pitch);
        x = mix (x ^ (std::uint64_t) (std::uint32_t) note.start);
        x = mix (x ^ (std::uint64_t) draw);

        return (double) (x >> 11) * 0x1.0p-53 * 2.0 - 1.0;
    }

    // Whole ticks from one written step to another as the swing plays them, rounded down so
    // that they hold both unrounded (the preview) and with each step rounded to a tick (the
    // files). Without swing, exactly the steps between them.
    std::int64_t swungTicksBetween (std::int64_t from, std::int64_t to, std::int32_t swing) noexcept
    {
        return (std::int64_t) std::floor ((swungStep (to, swing) - swungStep (from, swing)) * ideaFeel::ticksPerStep + 1.0e-6);
    }

    std::int32_t scaled (double draw, std::int32_t most, std::int32_t percent) noexcept
    {
        return (std::int32_t) std::lround (draw * most * percent / 100.0);
    }

    // Below 50 % timing the drums' anchor stays on the grid: every kick, and the snares on a beat.
    bool staysOnTime (const Feel& feel, Part part, const NoteEvent& note) noexcept
    {
        if (part != Part::Drums || feel.humanizeTiming >= 50)
            return false;

        const bool kick = note.pitch == drumMap::kick || note.pitch == drumMap::kick - 1;
        const bool snare = note.pitch == drumMap::snare || note.pitch == drumMap::snare + 2;
        return kick || (snare && note.start % 4 == 0);
    }

    // The strum of chord notes, in ticks after their chord's start.
    std::vector<std::int32_t> strumOffsets (const MusicalState& state, const std::vector<NoteEvent>& notes,
                                            const std::vector<std::int32_t>& chordOfEach)
    {
        std::vector<std::int32_t> offsets (notes.size(), 0);
        if (state.feel.strum <= 0 || chordOfEach.size() != notes.size())
            return offsets;

        const auto wholeSpread = (std::int32_t) std::lround (state.feel.strum * ideaFeel::ticksPerStep / 100.0);

        // The notes of each chord, lowest first.
        std::vector<std::size_t> order (notes.size());
        std::iota (order.begin(), order.end(), std::size_t { 0 });
        std::stable_sort (order.begin(), order.end(), [&] (std::size_t a, std::size_t b)
        {
            if (chordOfEach[a] != chordOfEach[b])
                return chordOfEach[a] < chordOfEach[b];
            return notes[a].pitch < notes[b].pitch;
        });

        for (std::size_t first = 0; first < order.size();)
        {
            const auto chord = chordOfEach[order[first]];
            auto last = first;
            while (last < order.size() && chordOfEach[order[last]] == chord)
                ++last;

            const auto count = (std::int32_t) (last - first);
            const bool known = chord >= 0 && (std::size_t) chord < state.chords.size();
            const auto chordStart = known ? state.chords[(std::size_t) chord].start : notes[order[first]].start;
            const auto chordLength = known ? state.chords[(std::size_t) chord].length : notes[order[first]].length;

            // At most a third of the chord's length as it plays, swung.
            const auto playedTicks = swungTicksBetween (chordStart, (std::int64_t) chordStart + std::max (chordLength, 0), state.swing);
            const auto spread = (std::int32_t) std::min<std::int64_t> (wholeSpread, playedTicks / 3);

            const bool down = state.feel.strumDirection == StrumDirection::Down
                           || (state.feel.strumDirection == StrumDirection::Alternating && chord % 2 != 0);

            for (std::int32_t rank = 0; count > 1 && rank < count; ++rank)
            {
                const auto place = down ? count - 1 - rank : rank;
                offsets[order[first + (std::size_t) place]] = (std::int32_t) std::lround ((double) rank * spread / (count - 1));
            }

            first = last;
        }

        return offsets;
    }

    // The notes' indexes grouped by pitch, each group in start order, broken where two
    // notes already overlap (they are not this pass's to settle).
    std::vector<std::vector<std::size_t>> chainsOfOnePitch (const std::vector<NoteEvent>& notes)
    {
        std::vector<std::size_t> order (notes.size());
        std::iota (order.begin(), order.end(), std::size_t { 0 });
        std::stable_sort (order.begin(), order.end(), [&] (std::size_t a, std::size_t b)
        {
            if (notes[a].pitch != notes[b].pitch)
                return notes[a].pitch < notes[b].pitch;
            return notes[a].start < notes[b].start;
        });

        std::vector<std::vector<std::size_t>> chains;
        for (std::size_t k = 0; k < order.size(); ++k)
        {
            const auto& note = notes[order[k]];
            const bool continues = k > 0 && notes[order[k - 1]].pitch == note.pitch
                                && (std::int64_t) notes[order[k - 1]].start + notes[order[k - 1]].length <= note.start;
            if (! continues)
                chains.emplace_back();
            chains.back().push_back (order[k]);
        }
        return chains;
    }
}

namespace ideaFeel
{
    std::vector<NoteFeel> feelOfNotes (const MusicalState& state, Part part, const std::vector<NoteEvent>& notes,
                                       const std::vector<std::int32_t>& chordOfEach)
    {
        std::vector<NoteFeel> feel (notes.size());
        const auto& settings = state.feel;
        if (settings.isStraight() || notes.empty())
            return feel;

        const auto strum = part == Part::Chords ? strumOffsets (state, notes, chordOfEach)
                                                : std::vector<std::int32_t> (notes.size(), 0);

        const bool humanized = settings.humanizedParts[(std::size_t) partIndex (part)];
        const auto timing = humanized ? settings.humanizeTiming : 0;
        const auto velocity = humanized ? settings.humanizeVelocity : 0;

        std::vector<std::int32_t> shift (notes.size(), 0);
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            const auto& note = notes[i];
            if (timing > 0 && ! staysOnTime (settings, part, note))
            {
                // Within the idea: no earlier than step 0, no later than its last step.
                const auto end = (std::int64_t) note.start + note.length;
                const auto earliest = (std::int32_t) std::clamp<std::int64_t> (-swungTicksBetween (0, note.start, state.swing), -mostTimingTicks, 0);
                const auto latest = (std::int32_t) std::clamp<std::int64_t> (swungTicksBetween (end, state.totalSteps(), state.swing), 0, mostTimingTicks);
                shift[i] = std::clamp (scaled (drawFor (state, part, note, Draw::Timing), mostTimingTicks, timing), earliest, latest);
            }

            if (velocity > 0)
                feel[i].velocityChange = scaled (drawFor (state, part, note, Draw::Velocity), mostVelocityChange, velocity);
        }

        if (timing > 0)
        {
            const auto chains = chainsOfOnePitch (notes);

            // Notes of one pitch keep their order with room to spare: neither moves more than a
            // third of the way from its start to the other's, as they sound before the timing.
            for (const auto& chain : chains)
                for (std::size_t k = 0; k + 1 < chain.size(); ++k)
                {
                    const auto a = chain[k], b = chain[k + 1];
                    const auto apart = swungTicksBetween (notes[a].start, notes[b].start, state.swing) + strum[b] - strum[a];
                    const auto most = (std::int32_t) std::max<std::int64_t> (apart / 3, 0);
                    shift[a] = std::clamp (shift[a], -most, most);
                    shift[b] = std::clamp (shift[b], -most, most);
                }

            for (std::size_t i = 0; i < notes.size(); ++i)
            {
                feel[i].startTicks = strum[i] + shift[i];
                feel[i].endTicks = shift[i];
            }

            // A note that would now sound into the next one of its pitch ends where that one starts.
            for (const auto& chain : chains)
                for (std::size_t k = 0; k + 1 < chain.size(); ++k)
                {
                    const auto& a = notes[chain[k]];
                    const auto& b = notes[chain[k + 1]];
                    const auto room = swungTicksBetween ((std::int64_t) a.start + a.length, b.start, state.swing)
                                    + feel[chain[k + 1]].startTicks;
                    auto& end = feel[chain[k]].endTicks;
                    end = (std::int32_t) std::min<std::int64_t> (end, room);
                }
        }
        else
        {
            for (std::size_t i = 0; i < notes.size(); ++i)
                feel[i].startTicks = strum[i];
        }

        return feel;
    }

    std::vector<NoteEvent> chordNotes (const MusicalState& state, std::int32_t velocity, std::vector<std::int32_t>& chordOfEach)
    {
        std::vector<NoteEvent> notes;
        chordOfEach.clear();

        for (std::size_t c = 0; c < state.chords.size(); ++c)
        {
            const auto& chord = state.chords[c];
            for (const auto pitch : chord.pitches)
            {
                notes.push_back ({ pitch, chord.start, chord.length, velocity });
                chordOfEach.push_back ((std::int32_t) c);
            }
        }

        return notes;
    }

    std::vector<std::vector<NoteFeel>> feelOfChords (const MusicalState& state)
    {
        std::vector<std::vector<NoteFeel>> perChord (state.chords.size());
        std::vector<std::int32_t> chordOfEach;
        const auto notes = chordNotes (state, 0, chordOfEach);
        const auto feel = feelOfNotes (state, Part::Chords, notes, chordOfEach);

        for (std::size_t i = 0; i < notes.size(); ++i)
            perChord[(std::size_t) chordOfEach[i]].push_back (feel[i]);

        return perChord;
    }

    std::vector<NoteFeel> feelOfPart (const MusicalState& state, Part part)
    {
        const auto* notes = noteListFor (state, part);
        if (notes == nullptr)
            return {};

        if (! noteOverlaps::haveOverlapsOfOnePitch (*notes))
            return feelOfNotes (state, part, *notes);

        std::vector<int> placeOfEach;
        const auto settled = noteOverlaps::withoutOverlapsOfOnePitch (*notes, &placeOfEach);
        const auto settledFeel = feelOfNotes (state, part, settled);

        std::vector<NoteFeel> feel;
        feel.reserve (notes->size());
        for (const auto place : placeOfEach)
            feel.push_back (settledFeel[(std::size_t) place]);
        return feel;
    }
}

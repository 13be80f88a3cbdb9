#include "feel/IdeaFeel.h"

#include "model/DrumMap.h"
#include "model/NoteOverlaps.h"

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
            // At most half the chord's length as it plays, swung.
            const auto playedTicks = swungTicksBetween (chordStart, (std::int64_t) chordStart + std::max (chordLength, 0), state.swing);
            const auto spread = (std::int32_t) std::min<std::int64_t> (wholeSpread, playedTicks / 2);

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

    // Pool-adjacent-violators: the non-decreasing values nearest (least squares) to `values`.
    void makeNonDecreasing (std::vector<double>& values)
    {
        struct Block { double sum; std::size_t count; };
        std::vector<Block> blocks;

        for (const auto value : values)
        {
            blocks.push_back ({ value, 1 });
            while (blocks.size() > 1)
            {
                const auto& last = blocks.back();
                const auto& before = blocks[blocks.size() - 2];
                if (before.sum * (double) last.count <= last.sum * (double) before.count)
                    break;

                const Block merged { before.sum + last.sum, before.count + last.count };
                blocks.pop_back();
                blocks.back() = merged;
            }
        }

        std::size_t i = 0;
        for (const auto& block : blocks)
            for (std::size_t k = 0; k < block.count; ++k)
                values[i++] = block.sum / (double) block.count;
    }

    // Keeps the notes of one pitch, in start order, apart: note a's sounding end (its end
    // plus shift[a]) no later than the next one's sounding start (its start plus strum plus
    // shift), every shift within [low, high]. The shifts come out as near to the ones given
    // as that allows; low <= 0 <= high for every note, so there is always a way.
    void keepApart (const std::vector<NoteEvent>& notes, std::int32_t swing, const std::vector<std::size_t>& chain,
                    const std::vector<std::int32_t>& strum, const std::vector<std::int32_t>& low,
                    const std::vector<std::int32_t>& high, std::vector<std::int32_t>& shift)
    {
        if (chain.size() < 2)
            return;

        // How far each note may run later than the next: the gap between them in ticks, as swung.
        std::vector<std::int64_t> gap (chain.size() - 1);
        for (std::size_t k = 0; k + 1 < chain.size(); ++k)
        {
            const auto& a = notes[chain[k]];
            const auto& b = notes[chain[k + 1]];
            gap[k] = swungTicksBetween ((std::int64_t) a.start + a.length, b.start, swing) + strum[chain[k + 1]];
        }

        // With each shift less the gaps before it, the condition is that those rise.
        std::vector<double> lifted (chain.size());
        double sinceFirst = 0.0;
        for (std::size_t k = 0; k < chain.size(); ++k)
        {
            if (k > 0)
                sinceFirst += (double) gap[k - 1];
            lifted[k] = (double) shift[chain[k]] - sinceFirst;
        }

        makeNonDecreasing (lifted);

        sinceFirst = 0.0;
        for (std::size_t k = 0; k < chain.size(); ++k)
        {
            if (k > 0)
                sinceFirst += (double) gap[k - 1];
            const auto i = chain[k];
            shift[i] = std::clamp ((std::int32_t) std::lround (lifted[k] + sinceFirst), low[i], high[i]);
        }

        // What rounding and the bounds undid: push later notes on, then pull earlier ones back.
        for (std::size_t k = 0; k + 1 < chain.size(); ++k)
        {
            const auto a = chain[k], b = chain[k + 1];
            const auto least = (std::int64_t) shift[a] - gap[k];
            shift[b] = (std::int32_t) std::min<std::int64_t> (std::max<std::int64_t> (shift[b], least), high[b]);
        }
        for (std::size_t k = chain.size() - 1; k > 0; --k)
        {
            const auto a = chain[k - 1], b = chain[k];
            shift[a] = (std::int32_t) std::min<std::int64_t> (shift[a], (std::int64_t) shift[b] + gap[k - 1]);
        }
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

        const auto lastTick = (std::int64_t) state.totalSteps() * ticksPerStep;
        std::vector<std::int32_t> shift (notes.size(), 0), low (notes.size(), 0), high (notes.size(), 0);

        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            const auto& note = notes[i];
            if (timing > 0 && ! staysOnTime (settings, part, note))
            {
                const auto startTick = (std::int64_t) note.start * ticksPerStep;
                const auto endTick = ((std::int64_t) note.start + note.length) * ticksPerStep;
                low[i] = (std::int32_t) std::clamp<std::int64_t> (-startTick, -mostTimingTicks, 0);
                high[i] = (std::int32_t) std::clamp<std::int64_t> (lastTick - endTick, 0, mostTimingTicks);
                shift[i] = std::clamp (scaled (drawFor (state, part, note, Draw::Timing), mostTimingTicks, timing), low[i], high[i]);
            }

            if (velocity > 0)
                feel[i].velocityChange = scaled (drawFor (state, part, note, Draw::Velocity), mostVelocityChange, velocity);
        }

        if (timing > 0)
            for (const auto& chain : chainsOfOnePitch (notes))
                keepApart (notes, state.swing, chain, strum, low, high, shift);

        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            feel[i].startTicks = strum[i] + shift[i];
            feel[i].endTicks = shift[i];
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

/*
 * Builds drum parts bar by bar from a style's written grooves, varied by random draws. Each bar is
 * laid into a small step-by-instrument grid, changed there by variations, busy extra notes and a
 * phrase-opening crash, then read out in step and pitch order as notes with varied velocities.
 * Note lengths are set last, over the whole part, because a ring can cross a bar line and is cut
 * by a later note. The sequence of draws is part of the result: adding, dropping or reordering one
 * changes everything generated after it from the same seed.
 */
#include "generation/DrumGenerator.h"

#include "generation/DrumGrooves.h"
#include "model/DrumMap.h"

#include <algorithm>
#include <array>

namespace
{
    using drumGrooves::StyleGroove;
    using drumGrooves::stepsPerBar;

    constexpr float busyHatChance = 0.5f;
    constexpr float busyGhostChance = 0.6f;
    constexpr std::int32_t velocitySpread = 6;
    constexpr std::int32_t ghostVelocitySpread = 4;

    // Read from the groove letters, so a ghost note added here is as loud as a written 'g' and
    // falls under the ghost test in variedVelocity.
    const std::int32_t ghostVelocity = drumGrooves::velocityOf ('g');
    const std::int32_t softVelocity = drumGrooves::velocityOf ('o');
    const std::int32_t normalVelocity = drumGrooves::velocityOf ('x');

    constexpr auto numInstruments = drumMap::numInstruments;

    // Each MIDI pitch's place in drumMap::instruments (-1 for none), looked up without a search.
    constexpr std::array<std::int8_t, 128> instrumentOfPitch = []
    {
        // Built at compile time; the signed element type is what lets -1 stand for a pitch with no
        // instrument.
        std::array<std::int8_t, 128> table {};
        for (std::int32_t pitch = 0; pitch < 128; ++pitch)
            table[(std::size_t) pitch] = (std::int8_t) drumMap::instrumentIndex (pitch);
        return table;
    }();

    // Pitches come from the grooves and the generator's own constants, all on the map.
    int instrumentOf (std::int32_t pitch) noexcept { return instrumentOfPitch[(std::size_t) pitch]; }

    // One bar's notes while it is built: the groove's velocity of each instrument on each
    // step, 0 for none. Read step by step and, within a step, in the instruments' order,
    // which is ascending pitch.
    class BarHits
    {
    public:
        bool has (std::int32_t step, std::int32_t pitch) const noexcept
        {
            return at (step, instrumentOf (pitch)) > 0;
        }

        bool hasHatOrRide (std::int32_t step) const noexcept
        {
            return has (step, drumMap::closedHat) || has (step, drumMap::pedalHat)
                || has (step, drumMap::openHat) || has (step, drumMap::ride);
        }

        // Adds a note unless its instrument already plays on the step.
        void add (std::int32_t step, std::int32_t pitch, std::int32_t velocity) noexcept
        {
            // The pitch must be on the drum map, since an index of -1 would address outside this
            // step's row. The velocity must be above 0, because 0 in the grid means silence while
            // the bit set below would still produce a note.
            const auto instrument = instrumentOf (pitch);
            auto& v = at (step, instrument);
            // The first note on a step wins: an added ghost or kick never changes the velocity of
            // a hit the groove already wrote there.
            if (v == 0)
            {
                v = velocity;
                playing[(std::size_t) step] |= (std::uint16_t) (1u << instrument);
            }
        }

        void removeHiHats (std::int32_t step) noexcept
        {
            for (const auto pitch : { drumMap::closedHat, drumMap::pedalHat, drumMap::openHat })
            {
                // The velocity and the bit are cleared together; a bit left behind would be read
                // out as a note of velocity 0.
                const auto instrument = instrumentOf (pitch);
                at (step, instrument) = 0;
                playing[(std::size_t) step] &= (std::uint16_t) ~(1u << instrument);
            }
        }

        // One bit for each instrument that plays on the step, bit i for instruments[i].
        std::uint16_t instrumentsAt (std::int32_t step) const noexcept { return playing[(std::size_t) step]; }

        std::int32_t velocityAt (std::int32_t step, int instrument) const noexcept { return at (step, instrument); }

    private:
        std::int32_t& at (std::int32_t step, int instrument) noexcept
        {
            return velocities[(std::size_t) (step * numInstruments + instrument)];
        }

        std::int32_t at (std::int32_t step, int instrument) const noexcept
        {
            return velocities[(std::size_t) (step * numInstruments + instrument)];
        }

        // The same notes held twice: velocities in rows of numInstruments per step, and a bit mask
        // per step that lets the read-out visit just the instruments that play. A bit is set
        // exactly where the velocity is above 0, so every change must touch both.
        std::array<std::int32_t, stepsPerBar * numInstruments> velocities {};
        std::array<std::uint16_t, stepsPerBar> playing {};
    };

    static_assert (numInstruments <= 16, "a step's instruments are bits of 16");

    bool isOffEighth (std::int32_t step) noexcept { return step % 2 != 0; }

    void layPattern (BarHits& bar, const drumGrooves::Pattern& pattern, PartDensity density)
    {
        for (const auto& lane : pattern.lanes)
        {
            if (lane.pitch == 0)
                continue;

            // Counts steps rather than characters, since spaces take no step: in "x... x..." the
            // second 'x' is step 4. A string with fewer than sixteen steps leaves the rest of the
            // bar silent, and anything past sixteen is ignored.
            std::int32_t step = 0;
            for (const char* c = lane.steps; *c != 0 && step < stepsPerBar; ++c)
            {
                if (*c == ' ')
                    continue;

                // The step advances before the rest and density checks, so a skipped character
                // still takes up its time.
                const auto thisStep = step++;
                const auto velocity = drumGrooves::velocityOf (*c);

                if (velocity == 0)
                    continue;
                if (density == PartDensity::Sparse && (*c == 'g' || (drumMap::isHiHat (lane.pitch) && isOffEighth (thisStep))))
                    continue;

                bar.add (thisStep, lane.pitch, velocity);
            }
        }
    }

    std::int32_t randomOddStep (juce::Random& random) noexcept
    {
        // nextInt (8) gives 0..7, which maps to 1, 3, .. 15.
        return 2 * random.nextInt (8) + 1;
    }

    void addVariation (BarHits& bar, const StyleGroove& groove, PartDensity density, juce::Random& random)
    {
        switch (random.nextInt (3))
        {
            case 0:
            {
                // Drawn before the density is looked at, so sparse drums use up the same number of
                // draws here as the other densities.
                const auto step = randomOddStep (random);
                if (density != PartDensity::Sparse)
                    bar.add (step, groove.ghostPitch, ghostVelocity);
                break;
            }
            case 1:
                // A nonzero busyHatPitch serves as the sign that the style has hats; without it
                // this variation leaves the bar as it was.
                if (groove.busyHatPitch != 0)
                {
                    // The hats go first, so that no closed or pedal hat sounds with the open one
                    // and add does not keep an open hat already written there at another velocity.
                    bar.removeHiHats (14);
                    bar.add (14, drumMap::openHat, softVelocity);
                }
                break;
            default:
                bar.add (random.nextBool() ? 14 : 10, drumMap::kick, softVelocity);
                break;
        }
    }

    void addBusyNotes (BarHits& bar, const StyleGroove& groove, juce::Random& random)
    {
        // The hat test comes before the draw, so a step that already has a hat or ride draws
        // nothing. The number of draws therefore depends on the pattern and on any variation laid
        // before.
        if (groove.busyHatPitch != 0)
            for (std::int32_t step = 1; step < stepsPerBar; step += 2)
                if (! bar.hasHatOrRide (step) && random.nextFloat() < busyHatChance)
                    bar.add (step, groove.busyHatPitch, ghostVelocity);

        if (random.nextFloat() < busyGhostChance)
            bar.add (randomOddStep (random), groove.ghostPitch, ghostVelocity);
    }

    std::int32_t variedVelocity (std::int32_t velocity, juce::Random& random) noexcept
    {
        const auto spread = velocity <= ghostVelocity ? ghostVelocitySpread : velocitySpread;
        // The draw is centred on the groove's velocity: for a normal hit of 100, nextInt (13)
        // gives 0..12 and the result is 94..106; a ghost of 44 gives 40..48.
        const auto varied = velocity - spread + random.nextInt (2 * spread + 1);
        return juce::jlimit<std::int32_t> (1, 127, varied);
    }

    // How long an instrument rings, in steps, before the next note of its own cuts it.
    std::int32_t ringSteps (std::int32_t pitch) noexcept
    {
        switch (pitch)
        {
            case drumMap::openHat: return 2;
            case drumMap::ride:    return 4;
            case drumMap::crash:   return 16;
            default:               return 1;
        }
    }

    bool cutsTheOther (std::int32_t pitch, std::int32_t other) noexcept
    {
        return pitch == other || (drumMap::isHiHat (pitch) && drumMap::isHiHat (other));
    }

    // Lengths of notes in ascending start: the instrument's ring, cut at the next note of
    // its own and at the end.
    void setLengths (std::vector<NoteEvent>& notes, std::int32_t totalSteps)
    {
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            auto& note = notes[i];
            const auto ring = ringSteps (note.pitch);
            if (ring == 1)
                continue;   // already one step long

            // The end is exclusive. An open hat on the last step of a 16-step part has min (15 +
            // 2, 16) = 16, so its length is 1.
            auto end = std::min (note.start + ring, totalSteps);

            // Relies on ascending starts. The first cutting note lowers end to its own start,
            // which also ends the loop; notes on the same step never cut each other. An open hat
            // on step 4 with a closed hat on step 5 gets length 1 instead of 2.
            for (std::size_t j = i + 1; j < notes.size() && notes[j].start < end; ++j)
                if (notes[j].start > note.start && cutsTheOther (note.pitch, notes[j].pitch))
                    end = notes[j].start;

            note.length = std::max<std::int32_t> (1, end - note.start);
        }
    }
}

namespace
{
    // The drums from the main pattern on; changing it at phrases only when mayChange.
    std::vector<NoteEvent> drumsFrom (const juce::String& style, std::int32_t bars, PartDensity density,
                                      int mainPattern, bool mayChange, juce::Random& random)
{
    std::vector<NoteEvent> notes;
    if (bars < 1)
        return notes;

    const auto& groove = drumGrooves::grooveFor (style);
    notes.reserve ((std::size_t) bars * 32);

    for (std::int32_t barIndex = 0; barIndex < bars; ++barIndex)
    {
        // With phraseBars 4, bars 4 and 8 open a phrase and bars 3 and 7 end one; bar 0 is left
        // out, so a part never begins with a pattern change or a phrase crash.
        const bool opensPhrase = barIndex > 0 && barIndex % groove.phraseBars == 0;
        const bool endsPhrase = (barIndex + 1) % groove.phraseBars == 0;

        // Adding 1 or 2 modulo 3 always lands on a different pattern: from 2 it goes to 0 or 1.
        // The new pattern stays for the following phrases. When mayChange is false the test stops
        // before its draw.
        if (mayChange && opensPhrase && random.nextFloat() < groove.patternChangeChance)
            mainPattern = (mainPattern + 1 + random.nextInt (drumGrooves::patternsPerStyle - 1)) % drumGrooves::patternsPerStyle;

        const bool isFill = endsPhrase && random.nextFloat() < groove.fillChance;
        const auto& pattern = isFill ? groove.fills[(std::size_t) random.nextInt (drumGrooves::fillsPerStyle)]
                                     : groove.patterns[(std::size_t) mainPattern];

        BarHits bar;
        layPattern (bar, pattern, density);

        if (! isFill && random.nextFloat() < groove.variationChance)
            addVariation (bar, groove, density, random);

        if (density == PartDensity::Busy)
            addBusyNotes (bar, groove, random);

        // Runs after the variations and busy notes, so the hats it clears from step 0 cannot be
        // put back by them.
        if (opensPhrase && groove.crashOnPhrase)
        {
            bar.removeHiHats (0);
            bar.add (0, drumMap::crash, normalVelocity);
        }

        const auto barStart = barIndex * stepsPerBar;
        for (std::int32_t step = 0; step < stepsPerBar; ++step)
        {
            // Lowest bit first: the instruments' order, ascending pitch.
            for (unsigned int left = bar.instrumentsAt (step); left != 0; left &= left - 1)
            {
                // __builtin_ctz is undefined for 0, which the loop condition rules out. A mask of
                // 1010 in binary yields instrument 1, then 3, as left &= left - 1 drops the lowest
                // bit each time.
                const auto instrument = __builtin_ctz (left);
                auto& note = notes.emplace_back();
                note.pitch = drumMap::instruments[(std::size_t) instrument].pitch;
                note.start = barStart + step;
                note.length = 1;
                note.velocity = variedVelocity (bar.velocityAt (step, instrument), random);
            }
        }
    }

    setLengths (notes, bars * stepsPerBar);
    return notes;
}
}

std::vector<NoteEvent> generateDrums (const juce::String& style, std::int32_t bars,
                                      PartDensity density, juce::Random& random)
{
    // Returns before the draw, so an empty part leaves random untouched.
    if (bars < 1)
        return {};

    // Must stay the first draw: ideaDrumPattern repeats just this one to find the pattern a seed
    // starts with.
    const auto mainPattern = random.nextInt (drumGrooves::patternsPerStyle);
    return drumsFrom (style, bars, density, mainPattern, true, random);
}

std::vector<NoteEvent> generateDrumsInPattern (const juce::String& style, std::int32_t bars, PartDensity density,
                                               int pattern, juce::Random& random)
{
    // An index outside the range is clamped, so -1 plays pattern 0 and 7 plays pattern 2.
    return drumsFrom (style, bars, density, juce::jlimit (0, drumGrooves::patternsPerStyle - 1, pattern), false, random);
}

std::vector<NoteEvent> drumPatternBar (const drumGrooves::Pattern& pattern, PartDensity density, juce::Random& random)
{
    BarHits bar;
    layPattern (bar, pattern, density);

    std::vector<NoteEvent> notes;
    for (std::int32_t step = 0; step < stepsPerBar; ++step)
        for (unsigned int left = bar.instrumentsAt (step); left != 0; left &= left - 1)
        {
            const auto instrument = __builtin_ctz (left);
            notes.push_back ({ drumMap::instruments[(std::size_t) instrument].pitch, step, 1,
                               variedVelocity (bar.velocityAt (step, instrument), random) });
        }
    setLengths (notes, stepsPerBar);
    return notes;
}

int busiestPattern (const juce::String& style) noexcept
{
    const auto& groove = drumGrooves::grooveFor (style);
    // Starting from -1 with a strict comparison makes the earliest pattern win a tie, and gives
    // pattern 0 even if no pattern has a hit. Ghost notes count as much as accents.
    int busiest = 0, mostHits = -1;
    for (int p = 0; p < drumGrooves::patternsPerStyle; ++p)
    {
        int hits = 0;
        for (const auto& lane : groove.patterns[(std::size_t) p].lanes)
            for (const char* c = lane.pitch != 0 ? lane.steps : ""; *c != 0; ++c)
                hits += drumGrooves::velocityOf (*c) > 0 ? 1 : 0;
        if (hits > mostHits)
        {
            busiest = p;
            mostHits = hits;
        }
    }
    return busiest;
}

int ideaDrumPattern (std::int64_t ideaSeed) noexcept
{
    // Matches a part only if its drum source was derived while the idea's random still held this
    // seed, before any draw moved it on.
    auto drumRandom = drumRandomFor (juce::Random ((juce::int64) ideaSeed));
    return drumRandom.nextInt (drumGrooves::patternsPerStyle);
}

juce::Random drumRandomFor (const juce::Random& ideaRandom) noexcept
{
    // The seed with a constant of the drums' own, through SplitMix64's finaliser, so that
    // nearby seeds give unrelated drum sources.
    constexpr std::uint64_t drumsConstant = 0x44724d5370617274ULL;

    // getSeed reads the generator's current state, so calling this after the idea has drawn gives
    // a different drum source. The arithmetic is unsigned because the sums and products are meant
    // to wrap; each step is reversible, so two different seeds never end in the same x.
    auto x = (std::uint64_t) ideaRandom.getSeed() ^ drumsConstant;
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    x ^= x >> 31;

    return juce::Random ((juce::int64) x);
}

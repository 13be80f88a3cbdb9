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

    const std::int32_t ghostVelocity = drumGrooves::velocityOf ('g');
    const std::int32_t softVelocity = drumGrooves::velocityOf ('o');
    const std::int32_t normalVelocity = drumGrooves::velocityOf ('x');

    // One bar's notes while it is built: steps 0..15, the groove's velocity (0: removed).
    struct Hit
    {
        std::int32_t step;
        std::int32_t pitch;
        std::int32_t velocity;
    };

    class BarHits
    {
    public:
        bool has (std::int32_t step, std::int32_t pitch) const noexcept
        {
            return std::any_of (begin(), end(), [=] (const Hit& h) { return h.step == step && h.pitch == pitch && h.velocity > 0; });
        }

        bool hasHatOrRide (std::int32_t step) const noexcept
        {
            return std::any_of (begin(), end(), [=] (const Hit& h)
            {
                return h.step == step && h.velocity > 0 && (drumMap::isHiHat (h.pitch) || h.pitch == drumMap::ride);
            });
        }

        // Adds a note unless its instrument already plays on the step.
        void add (std::int32_t step, std::int32_t pitch, std::int32_t velocity) noexcept
        {
            if (count < (int) hits.size() && ! has (step, pitch))
                hits[(std::size_t) count++] = { step, pitch, velocity };
        }

        void removeHiHats (std::int32_t step) noexcept
        {
            for (auto* h = begin(); h != end(); ++h)
                if (h->step == step && drumMap::isHiHat (h->pitch))
                    h->velocity = 0;
        }

        void sortByStepAndPitch() noexcept
        {
            std::sort (begin(), end(), [] (const Hit& a, const Hit& b)
            {
                return a.step != b.step ? a.step < b.step : a.pitch < b.pitch;
            });
        }

        Hit* begin() noexcept              { return hits.data(); }
        Hit* end() noexcept                { return hits.data() + count; }
        const Hit* begin() const noexcept  { return hits.data(); }
        const Hit* end() const noexcept    { return hits.data() + count; }

    private:
        // Six lanes of sixteen steps and what a bar can add to them.
        std::array<Hit, drumGrooves::maxLanes * stepsPerBar + 32> hits {};
        int count = 0;
    };

    bool isOffEighth (std::int32_t step) noexcept { return step % 2 != 0; }

    void layPattern (BarHits& bar, const drumGrooves::Pattern& pattern, PartDensity density)
    {
        for (const auto& lane : pattern.lanes)
        {
            if (lane.pitch == 0)
                continue;

            for (std::int32_t step = 0; step < stepsPerBar; ++step)
            {
                const char c = drumGrooves::stepAt (lane.steps, step);
                const auto velocity = drumGrooves::velocityOf (c);

                if (velocity == 0)
                    continue;
                if (density == PartDensity::Sparse && (c == 'g' || (drumMap::isHiHat (lane.pitch) && isOffEighth (step))))
                    continue;

                bar.add (step, lane.pitch, velocity);
            }
        }
    }

    std::int32_t randomOddStep (juce::Random& random) noexcept
    {
        return 2 * random.nextInt (8) + 1;
    }

    void addVariation (BarHits& bar, const StyleGroove& groove, PartDensity density, juce::Random& random)
    {
        switch (random.nextInt (3))
        {
            case 0:
            {
                const auto step = randomOddStep (random);
                if (density != PartDensity::Sparse)
                    bar.add (step, groove.ghostPitch, ghostVelocity);
                break;
            }
            case 1:
                if (groove.busyHatPitch != 0)
                {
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
            auto end = std::min (note.start + ringSteps (note.pitch), totalSteps);

            for (std::size_t j = i + 1; j < notes.size() && notes[j].start < end; ++j)
                if (notes[j].start > note.start && cutsTheOther (note.pitch, notes[j].pitch))
                    end = notes[j].start;

            note.length = std::max<std::int32_t> (1, end - note.start);
        }
    }
}

std::vector<NoteEvent> generateDrums (const juce::String& style, std::int32_t bars,
                                      PartDensity density, juce::Random& random)
{
    std::vector<NoteEvent> notes;
    if (bars < 1)
        return notes;

    const auto& groove = drumGrooves::grooveFor (style);
    notes.reserve ((std::size_t) bars * 32);

    auto mainPattern = random.nextInt (drumGrooves::patternsPerStyle);

    for (std::int32_t barIndex = 0; barIndex < bars; ++barIndex)
    {
        const bool opensPhrase = barIndex > 0 && barIndex % groove.phraseBars == 0;
        const bool endsPhrase = (barIndex + 1) % groove.phraseBars == 0;

        if (opensPhrase && random.nextFloat() < groove.patternChangeChance)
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

        if (opensPhrase && groove.crashOnPhrase)
        {
            bar.removeHiHats (0);
            bar.add (0, drumMap::crash, normalVelocity);
        }

        bar.sortByStepAndPitch();

        const auto barStart = barIndex * stepsPerBar;
        for (const auto& hit : bar)
            if (hit.velocity > 0)
                notes.push_back ({ hit.pitch, barStart + hit.step, 1, variedVelocity (hit.velocity, random) });
    }

    setLengths (notes, bars * stepsPerBar);
    return notes;
}

juce::Random drumRandomFor (const juce::Random& ideaRandom) noexcept
{
    // The seed with a constant of the drums' own, through SplitMix64's finaliser, so that
    // nearby seeds give unrelated drum sources.
    constexpr std::uint64_t drumsConstant = 0x44724d5370617274ULL;

    auto x = (std::uint64_t) ideaRandom.getSeed() ^ drumsConstant;
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    x ^= x >> 31;

    return juce::Random ((juce::int64) x);
}

#include "generation/ArpGenerator.h"

#include "generation/DensityProfiles.h"

#include <algorithm>

// Every chord is broken into a run of short notes on a fixed step length, walking its
// pitches in the family's order and switched on and off by the style's gate pattern.
// A handful of per-run draws make the whole arpeggio denser or sparser, and rotate or
// keep the gate pattern; every chord starts its run at the same running index.

const std::array<ArpOrder, 4> arpOrders {{
    { "Pulse", 4, { 0, 1, 2, 1 } },
    { "Trance", 8, { 0, 1, 2, 1, 2, 3, 2, 1 } },
    { "Sparse", 4, { 0, 2, 1, 3 } },
    { "Broken", 8, { 0, 2, 1, 2, 0, 1, 3, 2 } }
}};

namespace
{
    constexpr std::int32_t maxGateLength = 8;

    const ArpOrder& arpOrderFor (const juce::String& arpMode) noexcept
    {
        for (const auto& order : arpOrders)
            if (arpMode == order.name)
                return order;

        return arpOrders.back();
    }

    struct ArpRun
    {
        bool dense;
        float intensity;
        bool hold;
        std::int32_t phase;        // added to the running index when the gate pattern is read
        std::int32_t firstIndex;   // running index at which every chord begins
    };

    // Whether the gate lets step j (running index i) of a chord sound, before any rest.
    bool stepSounds (bool gateOn, bool flip, std::int32_t j, const ArpRun& run, DrawSource& draws)
    {
        bool sounds = false;

        if (gateOn)
            sounds = run.dense || draws.nextFloat() <= std::clamp (run.intensity, 0.55f, 1.0f);
        else
            sounds = run.dense && draws.nextFloat() < std::clamp (run.intensity * 0.34f, 0.0f, 0.75f);

        if (flip && j > 0 && draws.nextFloat() < 0.16f)
            sounds = ! sounds;

        return sounds;
    }
}

std::vector<std::int32_t> arpPitchList (const std::vector<std::int32_t>& chordPitches)
{
    std::vector<std::int32_t> list (chordPitches);
    if (list.empty())
        return list;

    while (list.size() < 4)
        list.push_back (list.back() + 12);

    return list;
}

void generateArp (MusicalState& state, juce::Random& random)
{
    JuceDrawSource draws (random);
    generateArp (state, draws, arpProfileAt (lookUpStyleProfile (state.style), state.arpDensity),
                 lookUpHarmonyProfile (state.style));
}

void generateArp (MusicalState& state, DrawSource& draws,
                  const StyleProfile& style, const HarmonyProfile& harmony)
{
    auto& arp = state.arp;
    arp.clear();

    if (state.chords.empty())
        return;

    // The gate pattern holds eight entries; a length outside 1..8 reads only those.
    const auto gateLength = std::clamp (style.arpGateLength, 1, maxGateLength);

    ArpRun run {};
    run.dense = draws.nextFloat() < std::clamp (style.arpDensity, 0.1f, 0.9f);
    const auto spread = draws.nextFloat();
    run.intensity = std::clamp (style.arpDensity + 0.72f + (spread - 0.5f) * style.arpDensityJitter, 0.55f, 1.45f);
    run.hold = draws.nextFloat() < style.arpPatternHold;
    run.phase = run.hold ? 0 : draws.nextInt (gateLength);
    run.firstIndex = draws.nextInt (4);

    const auto& order = arpOrderFor (style.arpMode);
    const bool broken = style.arpMode == "Broken";
    const bool wide = style.arpMode == "Wide";
    const auto low = harmony.melodyLow - 12;
    const auto high = harmony.melodyHigh;
    const auto mode = modeOf (state);
    const bool keepsToScale = ! isPlainMode (mode);   // Minor and Major keep their register edges as they are

    for (const auto& chord : state.chords)
    {
        const auto skipChance = style.arpRestChance * (run.dense ? 0.25f : 0.65f);
        if (draws.nextFloat() < skipChance && chord.length <= 8)
            continue;

        const auto list = arpPitchList (chord.pitches);
        if (list.empty())
            continue;

        auto rate = style.arpStepLength;
        if (rate <= 1)
        {
            if (draws.nextFloat() < 0.2f)
                rate = 2;
        }
        else if (rate >= 4)
        {
            if (draws.nextFloat() < 0.35f)
                rate = 2;
        }

        const auto step = std::max (1, rate);
        const auto count = std::max (1, (chord.length - 1 + step) / step);
        const bool flip = run.hold ? false : draws.nextFloat() < 0.55f;
        const auto chordEnd = chord.start + chord.length;

        for (std::int32_t j = 0; j < count; ++j)
        {
            const auto i = run.firstIndex + j;
            const auto pos = chord.start + j * step;
            if (pos >= chordEnd)
                break;

            const bool gateOn = style.arpGatePattern[static_cast<std::size_t> ((run.phase + i) % gateLength)] != 0;
            if (! stepSounds (gateOn, flip, j, run, draws))
                continue;

            // The first step of a chord is never rested, though its draw is still made.
            if (draws.nextFloat() < style.arpRestChance * 0.45f && j > 0)
                continue;

            auto index = order.indexes[static_cast<std::size_t> (i % order.size)];
            if (broken && draws.nextFloat() < 0.07f)
                index = draws.nextBool() ? index + 1 : std::max (0, index - 1);

            auto pitch = list[static_cast<std::size_t> (index) % list.size()];

            if (wide || (broken && i % 12 == 7))
                pitch += 12;
            if (harmony.arpOctaveMode == 3 && i % 8 == 5)
                pitch += 12;
            else if (harmony.arpOctaveMode == 0 && i % 4 == 0)
                pitch -= 12;

            pitch = std::clamp (pitch, MusicalState::lowestKey, MusicalState::highestKey);   // within the range of keys
            pitch = pitch < low ? low : (pitch > high ? high : pitch);
            if (keepsToScale)
                pitch = nearestScalePitch (pitch, state.key, mode, low, high);

            auto length = step;
            if (style.sustain > 0.5f && draws.nextFloat() < 0.22f)
                length = std::min (2 * step, chord.length - j * step);   // doubled, never past the chord
            else if (run.dense && draws.nextFloat() < 0.12f)
                length = std::max (1, step / 2);

            if (length < 1)
                continue;

            // Generated chords last a whole number of steps; imported ones may end mid-step.
            length = std::min (length, chordEnd - pos);

            arp.push_back ({ pitch, pos, length, 72 + 6 * (i % 4) });
        }
    }
}

#pragma once

#include "generation/DrawSource.h"
#include "generation/HarmonyProfile.h"
#include "generation/StyleProfile.h"
#include "model/MusicalState.h"

#include <algorithm>
#include <deque>

// A draw source that hands out queued values first and then a fixed value, so that a test
// can fix the choices a generator makes. It counts every draw.
class ScriptedDraws final : public DrawSource
{
public:
    explicit ScriptedDraws (float defaultFloatToUse = 0.5f, int defaultIntToUse = 0, bool defaultBoolToUse = false)
        : defaultFloat (defaultFloatToUse), defaultInt (defaultIntToUse), defaultBool (defaultBoolToUse) {}

    std::deque<float> floats;
    std::deque<int> ints;
    int draws = 0;

    float nextFloat() override
    {
        ++draws;
        return take (floats, defaultFloat);
    }

    int nextInt (int n) override
    {
        ++draws;
        return std::clamp (take (ints, defaultInt), 0, n - 1);
    }

    bool nextBool() override
    {
        ++draws;
        return defaultBool;
    }

private:
    template <typename T>
    static T take (std::deque<T>& queue, T fallback)
    {
        if (queue.empty())
            return fallback;
        const auto value = queue.front();
        queue.pop_front();
        return value;
    }

    float defaultFloat;
    int defaultInt;
    bool defaultBool;
};

// The chord 66 69 73 76 80 over F# (root 54), the first tonic chord of an F# minor idea.
inline ChordEvent fSharpMinorNinth (int start, int length)
{
    return { 54, { 66, 69, 73, 76, 80 }, start, length };
}

// An F# minor state of `bars` bars holding the given chords, for a generator to work on.
inline MusicalState fSharpMinor (int bars, std::vector<ChordEvent> chords)
{
    MusicalState state;
    state.key = 54;
    state.isMinor = true;
    state.bars = bars;
    state.chords = std::move (chords);
    return state;
}

// The Liquid DnB register: chord-tone snaps within 62..92, the arpeggio an octave lower
// at most, and the arpeggio's octave moves of `arpOctaveMode`.
inline HarmonyProfile liquidRegister (int arpOctaveMode = 1)
{
    HarmonyProfile harmony;
    harmony.arpOctaveMode = arpOctaveMode;
    harmony.melodyLow = 62;
    harmony.melodyHigh = 92;
    return harmony;
}

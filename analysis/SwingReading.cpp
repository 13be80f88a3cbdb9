#include "analysis/SwingReading.h"

#include <algorithm>
#include <cmath>

namespace
{
    // An onset this close to a step counts as on it (a human's or a rounding's error).
    constexpr double onBeatTolerance = 0.1;
    constexpr double delayTolerance = 0.06;

    // Off-beat onsets needed to read a swing from the onsets alone; with fewer, the notes'
    // ends help, and one off-beat time will do (everything else lies on even steps, which
    // undoing the swing leaves where they are). The share of them that must agree on one
    // delay.
    constexpr int fewestOffBeatOnsets = 4, fewestOffBeatTimes = 1;
    constexpr double agreeingShare = 0.8;

    constexpr double mostSwing = 0.9, delayResolution = 0.01;

    // Where in its pair of steps an onset falls: 0 .. 2.
    double phaseOf (double position) noexcept
    {
        return position - 2.0 * std::floor (position / 2.0);
    }

    void addOffBeats (const std::vector<double>& times, std::vector<double>& offBeat)
    {
        for (const auto time : times)
        {
            const auto phase = phaseOf (time);
            if (phase > onBeatTolerance && phase < 2.0 - onBeatTolerance)
                offBeat.push_back (phase);
        }
    }
}

double readSwing (const std::vector<double>& onsetsInSteps, const std::vector<double>& endsInSteps)
{
    std::vector<double> offBeat;   // phases of the times not on an even step
    addOffBeats (onsetsInSteps, offBeat);
    if ((int) offBeat.size() < fewestOffBeatOnsets)
        addOffBeats (endsInSteps, offBeat);

    if ((int) offBeat.size() < fewestOffBeatTimes)
        return 0.0;

    const auto agreeing = [&offBeat] (double delay)
    {
        return std::count_if (offBeat.begin(), offBeat.end(), [delay] (double phase) { return std::abs (phase - 1.0 - delay) <= delayTolerance; });
    };

    // Straight wins a tie: a delay must explain more onsets than no delay does.
    double bestDelay = 0.0;
    auto bestCount = agreeing (0.0);
    for (double delay = delayResolution; delay <= mostSwing + 1.0e-9; delay += delayResolution)
    {
        const auto count = agreeing (delay);
        if (count > bestCount)
        {
            bestCount = count;
            bestDelay = delay;
        }
    }

    if ((double) bestCount < agreeingShare * (double) offBeat.size())
        return 0.0;

    // The mean delay of the agreeing onsets, finer than the search's resolution.
    double sum = 0.0;
    int count = 0;
    for (const auto phase : offBeat)
        if (std::abs (phase - 1.0 - bestDelay) <= delayTolerance)
        {
            sum += phase - 1.0;
            ++count;
        }

    const auto delay = count > 0 ? sum / count : bestDelay;
    return delay > delayTolerance ? std::min (delay, mostSwing) : 0.0;
}

double unswung (double positionInSteps, double swing) noexcept
{
    if (swing <= 0.0)
        return positionInSteps;

    const auto pairStart = positionInSteps - phaseOf (positionInSteps);
    const auto phase = positionInSteps - pairStart;
    const auto swungOffBeat = 1.0 + swing;
    const auto straight = phase <= swungOffBeat ? phase / swungOffBeat
                                                : 1.0 + (phase - swungOffBeat) / (2.0 - swungOffBeat);
    return pairStart + straight;
}

/*
 * Reduces a track's notes to one entry per bar in which notes start, holding the furthest step
 * those notes reach; the methods work from that sorted list. windowFrom picks a starting bar and
 * measures how many bars to read, successiveWindows repeats it along the track, and describe
 * merges entries into readable stretches. Bars count from 1, steps from 0, and a step end is
 * exclusive.
 */
#include "export/ImportWindow.h"

#include <algorithm>
#include <map>

namespace
{
    constexpr std::int32_t stepsPerBar = MusicalState::stepsPerBar;

    // A gap of this many silent bars or more parts two stretches of a track.
    constexpr std::int32_t stretchGapBars = 4;

    // The bar (1 for the first) a step at or after its start lies in, and the last bar a
    // note ending at `endStep` sounds in.
    std::int32_t barOfStep (std::int32_t step) noexcept { return step / stepsPerBar + 1; }
    // The end is exclusive: a note ending at step 16 stays in bar 1, (16 + 15) / 16, while one
    // ending at 17 reaches bar 2.
    std::int32_t lastBarBefore (std::int32_t endStep) noexcept { return (endStep + stepsPerBar - 1) / stepsPerBar; }
}

juce::String describeBars (std::int32_t firstBar, std::int32_t lastBar)
{
    if (lastBar <= firstBar)
        return "bar " + juce::String (firstBar);
    return "bars " + juce::String (firstBar) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93")) + juce::String (lastBar);
}

TrackBars::TrackBars (const std::vector<NoteEvent>& notesOnSteps, bool fromTheFirstBar)
    : loop (fromTheFirstBar)
{
    // The map keeps bars ascending, which firstBar and the forward walks over starts depend on.
    std::map<std::int32_t, std::int32_t> reachOfBar;
    for (const auto& note : notesOnSteps)
    {
        // A start before step 0 counts in bar 1. A new bar's reach begins at 0, so it is never
        // negative and cannot be mistaken for windowFrom's -1.
        auto& reach = reachOfBar[barOfStep (std::max (note.start, 0))];
        reach = std::max (reach, note.start + std::max (note.length, 1));
    }

    starts.reserve (reachOfBar.size());
    for (const auto& [bar, reach] : reachOfBar)
        starts.push_back ({ bar, reach });
}

std::int32_t TrackBars::firstBar() const noexcept
{
    return starts.empty() ? 0 : starts.front().bar;
}

std::int32_t TrackBars::lastBar() const noexcept
{
    std::int32_t reach = 0;
    // The furthest reach may belong to an early bar, when a long note outlasts those that start
    // later.
    for (const auto& start : starts)
        reach = std::max (reach, start.reach);
    return starts.empty() ? 0 : lastBarBefore (reach);
}

ImportWindow TrackBars::windowFrom (std::optional<std::int32_t> chosenFirstBar) const
{
    ImportWindow window;
    window.firstBar = std::max<std::int32_t> (1, chosenFirstBar.value_or (loop ? 1 : firstBar()));

    std::int64_t reach = -1;
    // Subtracting, once the bar is known not to lie before the window, avoids the overflow that
    // adding mostBars to a huge chosen bar could cause.
    for (const auto& start : starts)
        if (start.bar >= window.firstBar && start.bar - window.firstBar < MusicalState::mostBars)
            reach = std::max<std::int64_t> (reach, start.reach);

    if (reach < 0)
        return window;

    // Notes start in the window, so its first bar is one of theirs and its steps fit.
    const auto longestEnd = (std::int64_t) window.firstStep() + MusicalState::mostBars * stepsPerBar;
    // Rounds up to whole bars: from bar 5 (step 64), a reach of 100 gives (100 - 64 + 15) / 16 =
    // 3.
    const auto filled = (std::int32_t) ((std::min (reach, longestEnd) - window.firstStep() + stepsPerBar - 1) / stepsPerBar);
    window.bars = MusicalState::clampBars (filled);

    const auto end = window.endStep();
    // Notes that start before the window do not count as cut, even if they sound into it.
    window.cut = std::any_of (starts.begin(), starts.end(), [&window, end] (const BarStart& start)
    {
        return (start.bar >= window.firstBar && start.reach > end) || start.bar > window.lastBar();
    });
    return window;
}

std::vector<ImportWindow> TrackBars::successiveWindows (std::size_t most) const
{
    std::vector<ImportWindow> windows;
    auto next = starts.begin();
    while (next != starts.end() && windows.size() < most)
    {
        const auto window = windowFrom (windows.empty() ? std::nullopt : std::optional<std::int32_t> (next->bar));
        windows.push_back (window);
        // A window begun at next->bar covers that bar, so the search moves on each time and the
        // loop ends.
        next = std::find_if (next, starts.end(), [&window] (const BarStart& start) { return start.bar > window.lastBar(); });
    }
    return windows;
}

juce::String TrackBars::describe() const
{
    // Stretches of bars in which notes sound, from the bars they start in to the last bar
    // their notes reach.
    std::vector<std::pair<std::int32_t, std::int32_t>> stretches;
    for (const auto& start : starts)
    {
        // The max matters when notes lie wholly before step 0: their reach stays 0, which would
        // give bar 0.
        const auto last = std::max (start.bar, lastBarBefore (start.reach));
        // After a stretch ending in bar 4, a start in bar 8 (three silent bars) joins it, while
        // one in bar 9 (four) opens a new one.
        if (! stretches.empty() && start.bar - stretches.back().second <= stretchGapBars)
            stretches.back().second = std::max (stretches.back().second, last);
        else
            stretches.emplace_back (start.bar, last);
    }

    if (stretches.empty())
        return {};

    constexpr std::size_t named = 3;
    juce::StringArray texts;
    // Dropping the text up to the first space leaves only the numbers, so the word is said once
    // for the whole list.
    for (std::size_t i = 0; i < std::min (named, stretches.size()); ++i)
        texts.add (describeBars (stretches[i].first, stretches[i].second).fromFirstOccurrenceOf (" ", false, false));

    const auto barsWord = stretches.size() == 1 && stretches.front().first == stretches.front().second ? "bar " : "bars ";
    if (stretches.size() > named)
    {
        const auto more = (int) (stretches.size() - named);
        return barsWord + texts.joinIntoString (", ") + " and " + juce::String (more)
             + (more == 1 ? " more stretch" : " more stretches") + " up to bar " + juce::String (stretches.back().second);
    }

    if (texts.size() == 1)
        return barsWord + texts[0];

    const auto last = texts[texts.size() - 1];
    texts.remove (texts.size() - 1);
    return barsWord + texts.joinIntoString (", ") + " and " + last;
}

/*
 * Keeps a bounded list of stored states and a cursor, currentIndex, marking the one in use. store
 * cuts off what follows the cursor, appends and trims; previous and next both go through restore,
 * which moves the cursor and leaves the list alone, so later entries stay reachable until the next
 * store.
 */
#include "session/StateHistory.h"

#include "session/SavedIdeaRules.h"

void StateHistory::store (const MusicalState& state, const juce::String& label)
{
    // A redo branch is discarded once new material is stored.
    if (currentIndex + 1 < size())
        entries.erase (entries.begin() + (currentIndex + 1), entries.end());

    entries.push_back ({ state, SavedIdeaRules::limitedName (label) });
    currentIndex = size() - 1;

    // Each call adds one entry, so one erase is enough: a 31st entry gets index 30, the oldest
    // goes, and the index drops to 29, still the newest.
    if (size() > maximumEntries)
    {
        entries.erase (entries.begin());
        --currentIndex;
    }
}

bool StateHistory::replaceNewest (const MusicalState& state, const juce::String& label)
{
    // Labels are cut when stored, so the incoming one is cut too; an overlong label would
    // otherwise never match.
    if (entries.empty() || currentIndex != size() - 1 || entries.back().label != SavedIdeaRules::limitedName (label))
        return false;

    entries.back().state = state;
    return true;
}

const MusicalState* StateHistory::restore (int index)
{
    if (index < 0 || index >= size())
        return nullptr;

    currentIndex = index;
    // Points into the vector, so it must not be kept across a later store, clear or replace.
    return &entries[(size_t) index].state;
}

const MusicalState* StateHistory::previous()
{
    return canGoBack() ? restore (currentIndex - 1) : nullptr;
}

const MusicalState* StateHistory::next()
{
    return canGoForward() ? restore (currentIndex + 1) : nullptr;
}

juce::StringArray StateHistory::labels() const
{
    juce::StringArray lines;

    for (size_t i = 0; i < entries.size(); ++i)
        lines.add (juce::String ((int) i + 1) + ". " + entries[i].label);

    return lines;
}

void StateHistory::clear() noexcept
{
    entries.clear();
    currentIndex = -1;
}

void StateHistory::replace (std::vector<HistoryEntry> newEntries, int newIndex)
{
    jassert (! newEntries.empty() && (int) newEntries.size() <= maximumEntries);
    jassert (newIndex >= 0 && newIndex < (int) newEntries.size());

    entries = std::move (newEntries);
    currentIndex = newIndex;
}

#pragma once

#include "model/MusicalState.h"

#include <optional>
#include <vector>

// The history of generated states: the newest 30 entries, oldest first, and the
// position of the entry the current state was last stored to or restored from.
// Storing after a restore discards the entries after the restored one.
// Message thread only.
class StateHistory
{
public:
    static constexpr int maximumEntries = 30;

    // Appends a copy of state under label (cut to SavedIdeaRules::longestName characters)
    // and makes it the current entry.
    void store (const MusicalState& state, const juce::String& label);

    // Replaces the state of the current entry when it is the newest and carries label
    // (as store keeps it), so that a run of small changes stays one entry; false, and
    // nothing changes, otherwise.
    bool replaceNewest (const MusicalState& state, const juce::String& label);

    // Makes the entry at index current and returns its state; nothing for a position outside the list.
    const MusicalState* restore (int index);

    // The state one entry back or forward, which becomes current; nullptr at either end.
    const MusicalState* previous();
    const MusicalState* next();

    bool canGoBack() const noexcept     { return currentIndex > 0; }
    bool canGoForward() const noexcept  { return currentIndex + 1 < size(); }

    // "1. Initial hook", "2. Generate All", ...
    juce::StringArray labels() const;

    void clear() noexcept;

    // Replaces the whole history, e.g. by a saved one. The caller passes 1 to 30
    // entries and a position among them.
    void replace (std::vector<HistoryEntry> newEntries, int newIndex);

    int size() const noexcept           { return (int) entries.size(); }
    int index() const noexcept          { return currentIndex; }
    const HistoryEntry& operator[] (int i) const { return entries[(size_t) i]; }

private:
    std::vector<HistoryEntry> entries;
    int currentIndex = -1;   // -1 only while the history is empty
};

#pragma once

#include <algorithm>

// What the history must look like after each command: its length and the current
// position, followed alongside the processor and compared after every command.
struct HistoryModel
{
    static constexpr int maximumEntries = 30;

    int size = 1;    // a new processor holds "Initial hook" only
    int index = 0;

    void store()
    {
        // Entries after the current one are dropped, the new one appended, the oldest
        // dropped beyond 30; the new entry is current.
        size = std::min (index + 2, maximumEntries);
        index = size - 1;
    }

    bool accepts (int position) const { return position >= 0 && position < size; }
    void previous() { if (index > 0) --index; }
    void next()     { if (index + 1 < size) ++index; }
};

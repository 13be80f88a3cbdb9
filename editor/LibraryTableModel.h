#pragma once

#include "session/IdeaLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The rows of the library browser's table: the entries listed, those the filter keeps, in
// the order of the column sorted by (newest first until a header is clicked). A damaged
// entry is greyed, its folder's name in the name column and its reason written across the
// other columns. Rows are the shown rows, top to bottom. Message thread only.
class LibraryTableModel final : public juce::TableListBoxModel
{
public:
    enum Column { nameColumn = 1, keyColumn, modeColumn, styleColumn, barsColumn, dateColumn, tagsColumn };

    // Adds the columns to the table's header, sorted by date, newest first.
    void attachTo (juce::TableListBox& table);

    void setEntries (std::vector<LibraryEntry> listed);
    // Words separated by spaces; an entry is shown when each word is part of its name,
    // key, mode, style or one of its tags, in any case (a damaged entry: of its name).
    void setFilter (const juce::String& words);
    const juce::String& getFilter() const noexcept { return filter; }
    void sortBy (int columnId, bool forwards);

    // Whether the entry holds every word of the filter.
    static bool matches (const LibraryEntry& entry, const juce::String& filter);

    const LibraryEntry* entryAt (int row) const;
    int rowOf (const juce::File& folder) const;   // -1 when it is not shown
    int getNumListed() const noexcept { return (int) entries.size(); }
    int getNumGood() const noexcept;

    // "2027-01-04 18:30", in the user's time zone.
    static juce::String dateText (juce::Time date);
    static juce::String tagsText (const juce::StringArray& tags);

    // The cells' text: bold for a good entry's name; indented on both sides.
    static juce::Font cellFont (bool name);
    static constexpr int cellIndent = 6;

    // The entry the mouse is over, highlighted; none for an empty folder.
    void setHoveredFolder (const juce::File& folder);

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void sortOrderChanged (int columnId, bool forwards) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;
    void deleteKeyPressed (int row) override;
    void selectedRowsChanged (int row) override;

    // What the table's gestures ask for, by shown row.
    std::function<void (int row)> onOpen, onDelete, onSelectionChanged;

private:
    // The shown rows anew; the selection stays on the entry in `selected`, or is cleared.
    void update (const juce::File& selected);
    juce::File selectedFolder() const;

    juce::TableListBox* table = nullptr;
    std::vector<LibraryEntry> entries;   // as listed: newest first
    std::vector<int> shown;              // indexes into entries, in the shown order
    juce::String filter;
    int sortColumn = dateColumn;
    bool sortForwards = false;
    juce::File hoveredFolder;
};

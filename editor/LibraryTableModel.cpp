/*
 * Filters, sorts and paints the browser's rows. The listed entries stay in one vector in the order
 * they came, and shown holds indexes into it, so filtering and sorting never move an entry. A new
 * list, filter or sort order takes the same path: note the selected entry's folder, replace the
 * state, then let update rebuild shown, tell the table and select that folder's row again. Row
 * numbers from the table go through entryAt when painting, or straight to the callbacks for
 * opening, deleting and selecting.
 */
#include "editor/LibraryTableModel.h"

#include "editor/Theme.h"

#include <algorithm>

namespace
{
    const juce::Colour damagedText { 0xff6b7388 };
    const juce::Colour rowLine { 0xff1b2238 };

    struct ColumnInfo
    {
        int id;
        const char* title;
        int width, minimumWidth, maximumWidth;
    };

    // Widths at the smallest window, where a date just fits; wider windows give the rest to the
    // name, the style and the tags most. The narrowest width leaves the title its room and the
    // arrow of the column sorted by.
    constexpr ColumnInfo columns[] = {
        { LibraryTableModel::nameColumn, "NAME", 150, 60, -1 },     { LibraryTableModel::keyColumn, "KEY", 48, 48, 64 },
        { LibraryTableModel::modeColumn, "SCALE", 90, 62, 140 },    { LibraryTableModel::styleColumn, "STYLE", 110, 62, -1 },
        { LibraryTableModel::barsColumn, "BARS", 54, 54, 64 },      { LibraryTableModel::dateColumn, "DATE", 122, 122, 150 },
        { LibraryTableModel::tagsColumn, "TAGS", 90, 56, -1 },
    };

    // A key's place in the octave, C first: "F#" 6, "Bb" 10; names that are no key go last.
    int pitchClassOf (const juce::String& key)
    {
        // The index of a letter in this string is its semitone above C: D is at 2, E at 4, F at 5,
        // B at 11, with spaces holding the places of the notes between.
        static const juce::String letters { "C D EF G A B" };
        const int natural = key.isEmpty() ? -1 : letters.indexOfChar (juce::CharacterFunctions::toUpperCase (key[0]));
        // The spaces in letters would be found too, so a key that starts with one is turned away
        // here; 12 sorts after B's 11.
        if (natural < 0 || key[0] == ' ')
            return 12;
        int pitch = natural;
        for (int i = 1; i < key.length(); ++i)
            pitch += key[i] == '#' ? 1 : (key[i] == 'b' ? -1 : 0);
        // Brings the ends round into 0 to 11: "Cb" is -1 and becomes 11, "B#" is 12 and becomes 0.
        return (pitch + 12) % 12;
    }

    // Less than zero when a sorts before b in the column, ascending.
    int compareBy (int column, const LibraryEntry& a, const LibraryEntry& b)
    {
        // Natural order reads runs of digits as numbers, so "Idea 2" comes before "Idea 10"; false
        // ignores case.
        const auto text = [] (const juce::String& x, const juce::String& y) { return x.compareNatural (y, false); };
        switch (column)
        {
            case LibraryTableModel::keyColumn:   return pitchClassOf (a.key) - pitchClassOf (b.key);
            case LibraryTableModel::modeColumn:  return text (a.mode, b.mode);
            case LibraryTableModel::styleColumn: return text (a.style, b.style);
            case LibraryTableModel::barsColumn:  return a.bars - b.bars;
            case LibraryTableModel::dateColumn:  return a.date < b.date ? -1 : (b.date < a.date ? 1 : 0);
            case LibraryTableModel::tagsColumn:  return text (LibraryTableModel::tagsText (a.tags), LibraryTableModel::tagsText (b.tags));
            default:                             break;
        }
        return text (a.name, b.name);
    }

    juce::String cellText (const LibraryEntry& entry, int column)
    {
        switch (column)
        {
            case LibraryTableModel::nameColumn:  return entry.name;
            case LibraryTableModel::keyColumn:   return entry.key;
            case LibraryTableModel::modeColumn:  return entry.mode;
            case LibraryTableModel::styleColumn: return entry.style;
            case LibraryTableModel::barsColumn:  return juce::String (entry.bars);
            case LibraryTableModel::dateColumn:  return LibraryTableModel::dateText (entry.date);
            case LibraryTableModel::tagsColumn:  return LibraryTableModel::tagsText (entry.tags);
            default:                             break;
        }
        return {};
    }

    constexpr float cellFontHeight = 13.0f;
}

juce::Font LibraryTableModel::cellFont (bool name)
{
    return juce::Font (cellFontHeight, name ? juce::Font::bold : juce::Font::plain);
}

void LibraryTableModel::attachTo (juce::TableListBox& listBox)
{
    // Kept as a bare pointer and not owned; update, setHoveredFolder and paintRowBackground use
    // it, so the table must outlive those calls.
    table = &listBox;
    auto& header = listBox.getHeader();
    // Without the draggable flag the columns keep this order, which paintRowBackground needs: it
    // writes a damaged entry's reason from KEY to the right edge.
    for (const auto& c : columns)
        header.addColumn (c.title, c.id, c.width, c.minimumWidth, c.maximumWidth,
                          juce::TableHeaderComponent::defaultFlags & ~juce::TableHeaderComponent::draggable);
    header.setStretchToFitActive (true);
    header.setSortColumnId (sortColumn, sortForwards);
    listBox.setModel (this);
}

void LibraryTableModel::setEntries (std::vector<LibraryEntry> listed)
{
    // Taken before the list is replaced: selectedFolder goes through shown, whose indexes belong
    // to the old entries and could point past the end of the new ones.
    const auto selected = selectedFolder();
    entries = std::move (listed);
    update (selected);
}

void LibraryTableModel::setFilter (const juce::String& words)
{
    const auto selected = selectedFolder();
    filter = words;
    update (selected);
}

void LibraryTableModel::sortBy (int columnId, bool forwards)
{
    const auto selected = selectedFolder();
    sortColumn = columnId;
    sortForwards = forwards;
    update (selected);
}

juce::File LibraryTableModel::selectedFolder() const
{
    const auto* entry = table != nullptr ? entryAt (table->getSelectedRow()) : nullptr;
    return entry != nullptr ? entry->folder : juce::File();
}

// Each word must turn up somewhere, but different words may match different fields, as "minor sad"
// does with a mode and a tag. An empty filter has no word to fail on and keeps the entry.
bool LibraryTableModel::matches (const LibraryEntry& entry, const juce::String& words)
{
    for (const auto& word : juce::StringArray::fromTokens (words, " ", ""))
    {
        // Two spaces in a row make an empty token, which asks for nothing.
        if (word.isEmpty())
            continue;
        auto found = entry.name.containsIgnoreCase (word);
        if (! entry.isDamaged())
        {
            found = found || entry.key.containsIgnoreCase (word) || entry.mode.containsIgnoreCase (word)
                 || entry.style.containsIgnoreCase (word);
            for (const auto& tag : entry.tags)
                found = found || tag.containsIgnoreCase (word);
        }
        if (! found)
            return false;
    }
    return true;
}

// Rebuilds shown from nothing, in list order, before sorting. The selection has to be found again
// by folder, since an entry's row, and after setEntries its index too, can change.
void LibraryTableModel::update (const juce::File& selected)
{
    shown.clear();
    for (int i = 0; i < (int) entries.size(); ++i)
        if (matches (entries[(size_t) i], filter))
            shown.push_back (i);

    // Damaged entries have only a name: sorted by another column, they go last either way.
    // Equal rows keep the list's order, newest first.
    std::stable_sort (shown.begin(), shown.end(), [this] (int x, int y)
    {
        const auto& a = entries[(size_t) x];
        const auto& b = entries[(size_t) y];
        if (sortColumn != nameColumn && a.isDamaged() != b.isDamaged())
            return b.isDamaged();
        if (sortColumn != nameColumn && a.isDamaged())
            return false;
        const int order = compareBy (sortColumn, a, b);
        // Descending asks for order > 0 instead of negating the ascending answer: equal rows must
        // give false both ways, or the comparison would break the strict ordering std::stable_sort
        // requires.
        return sortForwards ? order < 0 : order > 0;
    });

    if (table == nullptr)
        return;

    // The table has to learn the new row count before a row is selected, as it ignores rows beyond
    // the count it knows.
    table->updateContent();
    if (const auto row = rowOf (selected); row >= 0)
        table->selectRow (row, true, true);
    else
        table->deselectAllRows();
    table->repaint();
    // The row may be the same while its entry is another one.
    if (onSelectionChanged)
        onSelectionChanged (table->getSelectedRow());
}

// The pointer leads into entries and is good only until the next setEntries. Rows outside the
// shown ones, -1 included, give nullptr.
const LibraryEntry* LibraryTableModel::entryAt (int row) const
{
    return juce::isPositiveAndBelow (row, (int) shown.size()) ? &entries[(size_t) shown[(size_t) row]] : nullptr;
}

int LibraryTableModel::rowOf (const juce::File& folder) const
{
    for (int row = 0; row < (int) shown.size(); ++row)
        if (entries[(size_t) shown[(size_t) row]].folder == folder)
            return row;
    return -1;
}

// Counts over the whole list, whatever the filter hides.
int LibraryTableModel::getNumGood() const noexcept
{
    return (int) std::count_if (entries.begin(), entries.end(), [] (const LibraryEntry& e) { return ! e.isDamaged(); });
}

juce::String LibraryTableModel::dateText (juce::Time date)
{
    return date.formatted ("%Y-%m-%d %H:%M");
}

// Also what the TAGS column sorts by, so the order follows the text in the cells.
juce::String LibraryTableModel::tagsText (const juce::StringArray& tags)
{
    return tags.joinIntoString (", ");
}

void LibraryTableModel::setHoveredFolder (const juce::File& folder)
{
    if (folder == hoveredFolder)
        return;
    hoveredFolder = folder;
    if (table != nullptr)
        table->repaint();
}

int LibraryTableModel::getNumRows()
{
    return (int) shown.size();
}

void LibraryTableModel::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    const auto* entry = entryAt (row);
    if (entry == nullptr)
        return;

    // The selection's tint wins over the hover's, and is half as strong on a damaged entry.
    if (selected)
        g.fillAll (Theme::withAlpha (Theme::cyan, entry->isDamaged() ? 0.14f : 0.28f));
    else if (entry->folder == hoveredFolder && hoveredFolder != juce::File())
        g.fillAll (Theme::withAlpha (Theme::cyan, 0.1f));
    g.setColour (rowLine);
    g.fillRect (0, height - 1, width, 1);

    // A damaged entry's reason, across the columns after the name.
    if (entry->isDamaged() && table != nullptr)
    {
        // Written here because a cell's painting is clipped to its own column. x is KEY's left
        // edge, and paintCell leaves those columns empty.
        const auto& header = table->getHeader();
        const int x = header.getColumnPosition (header.getIndexOfColumnId (keyColumn, true)).getX();
        g.setColour (damagedText);
        g.setFont (juce::Font (cellFontHeight, juce::Font::italic));
        g.drawText ("Damaged: " + entry->damage, x + cellIndent, 0, width - x - 2 * cellIndent, height,
                    juce::Justification::centredLeft, true);
    }
}

void LibraryTableModel::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    const auto* entry = entryAt (row);
    if (entry == nullptr || (entry->isDamaged() && columnId != nameColumn))
        return;

    g.setColour (entry->isDamaged() ? damagedText : (columnId == nameColumn ? Theme::text : Theme::textMuted));
    g.setFont (cellFont (columnId == nameColumn && ! entry->isDamaged()));
    const auto justification = columnId == barsColumn ? juce::Justification::centredRight : juce::Justification::centredLeft;
    g.drawText (cellText (*entry, columnId), cellIndent, 0, width - 2 * cellIndent, height, justification, true);
}

void LibraryTableModel::sortOrderChanged (int columnId, bool forwards)
{
    sortBy (columnId, forwards);
}

void LibraryTableModel::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    if (onOpen)
        onOpen (row);
}

void LibraryTableModel::returnKeyPressed (int row)
{
    if (onOpen)
        onOpen (row);
}

void LibraryTableModel::deleteKeyPressed (int row)
{
    if (onDelete)
        onDelete (row);
}

// Runs on the table's own changes of selection; update also calls the callback itself, so a
// listener can hear of the same row twice.
void LibraryTableModel::selectedRowsChanged (int row)
{
    if (onSelectionChanged)
        onSelectionChanged (row);
}

// STAR and LIBRARY: the library's browser over the piano rolls, on a library of its own in the
// test's temporary folder (never the user's): its layout from the smallest to the largest
// window (pictures written for review), filter and sort, what STAR keeps, entries kept
// elsewhere, OPEN, RENAME and TAGS, DELETE and EMPTY TRASH, and the audition.

#include "EditorTestSupport.h"

#include "../support/TestTempFolder.h"
#include "editor/EditorLayout.h"
#include "editor/LibraryBrowser.h"

#include <gtest/gtest.h>

#include <algorithm>

// Reaches the browser's controls, so that tests can use them as the user does.
struct LibraryBrowserTestAccess
{
    static juce::TableListBox& table (LibraryBrowser& b)     { return b.table; }
    static LibraryTableModel& model (LibraryBrowser& b)      { return b.model; }
    static juce::TextEditor& filter (LibraryBrowser& b)      { return b.filterField; }
    static juce::TextEditor& editField (LibraryBrowser& b)   { return b.editField; }
    static juce::Label& count (LibraryBrowser& b)            { return b.countLabel; }
    static juce::TextButton& open (LibraryBrowser& b)        { return b.openButton; }
    static juce::TextButton& rename (LibraryBrowser& b)      { return b.renameButton; }
    static juce::TextButton& tags (LibraryBrowser& b)        { return b.tagsButton; }
    static juce::TextButton& remove (LibraryBrowser& b)      { return b.deleteButton; }
    static juce::TextButton& emptyTrash (LibraryBrowser& b)  { return b.emptyTrashButton; }
    static juce::TextButton& keep (LibraryBrowser& b)        { return b.keepButton; }
    static juce::TextButton& cancel (LibraryBrowser& b)      { return b.cancelButton; }
    static juce::TextButton& close (LibraryBrowser& b)       { return b.closeButton; }

    // The mouse moving to a point of the table, and the timers' ticks.
    static void moveMouse (LibraryBrowser& b, juce::Point<int> inTable)
    {
        b.hoverWatcher.mouseMove (mouseEvent (b.table, inTable.toFloat(), inTable.toFloat(), {}));
    }
    static bool hoverWaits (LibraryBrowser& b)    { return b.isTimerRunning (LibraryBrowser::hoverTimer); }
    static void hoverDelayEnds (LibraryBrowser& b) { b.timerCallback (LibraryBrowser::hoverTimer); }
    static bool watches (LibraryBrowser& b)       { return b.isTimerRunning (LibraryBrowser::refreshTimer); }
    static void refreshTick (LibraryBrowser& b)   { b.timerCallback (LibraryBrowser::refreshTimer); }
};

namespace
{
    using Access = EditorTestAccess;
    using Browser = LibraryBrowserTestAccess;

    juce::File freshLibrary (const juce::String& name)
    {
        auto root = testTempFolder().getChildFile ("library-browser-" + name);
        root.deleteRecursively();
        return root;
    }

    const juce::Time firstDay { 2026, 10, 3, 18, 30 };   // local time; the others an hour apart

    // An idea made as GENERATE ALL makes it, kept in the library at `root`.
    LibraryEntry keep (const juce::File& root, const juce::String& name, int key, Mode mode, const juce::String& style, int bars,
                       juce::Time when, const juce::StringArray& tags = {})
    {
        SorvelAudioProcessor p;
        p.setKey (key);
        p.setMode (mode);
        p.setStyle (style);
        p.setBars (bars);
        p.generateAll();

        const IdeaLibrary library (root);
        juce::String error;
        const auto entry = library.add (p.getState(), name, when, error);
        EXPECT_TRUE (entry.has_value()) << error;
        if (! tags.isEmpty())
        {
            EXPECT_TRUE (library.setTags (*entry, tags, error)) << error;
        }
        return *entry;
    }

    // Three ideas and a damaged entry: the newest first, A minor, C major and D dorian.
    void keepThreeAndADamagedOne (const juce::File& root)
    {
        keep (root, "Deep Cut", 50, Mode::Dorian, "Deep House", 16, firstDay);
        keep (root, "Sunrise", 48, Mode::Major, "House", 4, firstDay + juce::RelativeTime::hours (1), { "bright" });
        keep (root, "Night Drive", 57, Mode::Minor, "Liquid DnB", 8, firstDay + juce::RelativeTime::hours (2), { "dark", "Keeper" });
        const auto damaged = root.getChildFile ("broken-entry");
        damaged.createDirectory();
        damaged.getChildFile ("idea.json").replaceWithText ("{ \"name\": ");
    }

    // The names in the rows, top to bottom: "Night Drive | Sunrise".
    juce::String shownNames (LibraryBrowser& b)
    {
        juce::StringArray names;
        auto& model = Browser::model (b);
        for (int row = 0; row < model.getNumRows(); ++row)
            names.add (model.entryAt (row)->name);
        return names.joinIntoString (" | ");
    }

    // Typing into FILTER: the field announces its change on the message loop.
    void typeFilter (LibraryBrowser& b, const juce::String& words)
    {
        LibraryBrowserTestAccess::filter (b).setText (words);
        pumpMessages();
    }

    bool selectNamed (LibraryBrowser& b, const juce::String& name)
    {
        auto& model = Browser::model (b);
        for (int row = 0; row < model.getNumRows(); ++row)
            if (model.entryAt (row)->name == name)
                return b.selectFolder (model.entryAt (row)->folder);
        return false;
    }

    // A window whose processor keeps its library at `root`, with the browser open.
    struct Window
    {
        explicit Window (const juce::File& root)
        {
            processor.setLibraryRoot (root);
            editor = std::make_unique<SorvelAudioProcessorEditor> (processor);
            pumpMessages();
        }

        ~Window() { editor.reset(); }

        LibraryBrowser& openBrowser()
        {
            if (! browser().isVisible())
                click (Access::library (*editor));
            return browser();
        }

        LibraryBrowser& browser() { return Access::libraryBrowser (*editor); }
        juce::String status() { return Access::status (*editor).getText(); }

        SorvelAudioProcessor processor;
        std::unique_ptr<SorvelAudioProcessorEditor> editor;
    };

    // The width a button's text needs at the font the look gives it, with the look's indents.
    float neededWidth (juce::TextButton& button)
    {
        const auto font = button.getLookAndFeel().getTextButtonFont (button, button.getHeight());
        return font.getStringWidthFloat (button.getButtonText()) + (float) (2 * juce::roundToInt (font.getHeight() * 0.6f));
    }
}

// The browser covers the piano-roll panel alone; its controls lie apart inside it, every
// text fits, every column shows and every row of a short library is in view.
TEST (LibraryBrowser, FitsFromTheSmallestToTheLargestWindowAndWritesPictures)
{
    const auto root = freshLibrary ("layout");
    keepThreeAndADamagedOne (root);
    Window window (root);
    auto& editor = *window.editor;
    click (Access::generateAll (editor));
    auto& browser = window.openBrowser();
    ASSERT_TRUE (browser.isVisible());
    ASSERT_TRUE (selectNamed (browser, "Sunrise"));

    // The pictures' sizes, then the folded and unfolded windows' edges and a sweep of sizes
    // without pictures, the footer's buttons and then its field for the tags.
    struct Size { int w, h; bool editing; juce::String picture; };
    std::vector<Size> sizes { { 700, 500, false, "library-700x500.png" }, { 850, 600, false, "library-850x600.png" },
                              { 1600, 1200, false, "library-1600x1200.png" } };
    for (const bool editing : { false, true })
        for (int w = 700; w <= 1600; w += 150)
            for (int h : { 500, 649, 650, 899, 900, 1200 })
                sizes.push_back ({ w, h, editing, {} });
    sizes.push_back ({ 700, 500, true, "library-700x500-tags.png" });

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (juce::String (size.w) + " x " + juce::String (size.h) + (size.editing ? ", TAGS" : ""));
        if (size.editing && ! Browser::editField (browser).isVisible())
            click (Browser::tags (browser));
        editor.setSize (size.w, size.h);
        const auto layout = computeEditorLayout (size.w, size.h, (int) Access::shownRolls (editor).size());
        EXPECT_EQ (browser.getBounds(), layout.pianoRollPanel);

        // Only what lies in the piano-roll panel is under the browser.
        for (auto* child : editor.getChildren())
        {
            if (child != &browser && child->isVisible() && dynamic_cast<juce::TooltipWindow*> (child) == nullptr
                && child->getBounds().intersects (browser.getBounds()))
            {
                EXPECT_TRUE (layout.pianoRollPanel.contains (child->getBounds())) << child->getName();
            }
        }

        std::vector<juce::Component*> shown;
        for (auto* child : browser.getChildren())
            if (child->isVisible())
                shown.push_back (child);
        for (size_t a = 0; a < shown.size(); ++a)
        {
            EXPECT_TRUE (browser.getLocalBounds().reduced (4).contains (shown[a]->getBounds())) << shown[a]->getName();
            for (size_t b = a + 1; b < shown.size(); ++b)
            {
                EXPECT_FALSE (shown[a]->getBounds().intersects (shown[b]->getBounds()))
                    << shown[a]->getBounds().toString() << " and " << shown[b]->getBounds().toString();
            }
            if (auto* button = dynamic_cast<juce::TextButton*> (shown[a]))
            {
                EXPECT_LE (neededWidth (*button), (float) button->getWidth()) << button->getButtonText();
                EXPECT_GE (button->getHeight(), 17);
            }
            if (auto* label = dynamic_cast<juce::Label*> (shown[a]))
            {
                EXPECT_LE (label->getFont().getStringWidthFloat (label->getText()) + (float) label->getBorderSize().getLeftAndRight(),
                           (float) label->getWidth()) << label->getText();
            }
        }
        EXPECT_EQ (Browser::editField (browser).isVisible(), size.editing);
        EXPECT_EQ (Browser::open (browser).isVisible(), ! size.editing);

        // Every column and every row in view, the header's titles whole.
        auto& table = Browser::table (browser);
        auto& header = table.getHeader();
        EXPECT_LE (header.getTotalWidth(), table.getViewport()->getViewWidth());
        // The look's header: its title at half the header's height, 4 pixels each side and, in the
        // column sorted by, the arrow.
        const juce::Font titleFont ((float) header.getHeight() * 0.5f, juce::Font::bold);
        for (int i = 0; i < header.getNumColumns (true); ++i)
        {
            const auto id = header.getColumnIdOfIndex (i, true);
            EXPECT_LE (titleFont.getStringWidthFloat (header.getColumnName (id)) + 8.0f + (float) header.getHeight() * 0.5f,
                       (float) header.getColumnWidth (id)) << header.getColumnName (id);
        }
        EXPECT_LE (LibraryTableModel::cellFont (false).getStringWidthFloat (LibraryTableModel::dateText (firstDay)) + 2.0f * LibraryTableModel::cellIndent,
                   (float) header.getColumnWidth (LibraryTableModel::dateColumn));
        ASSERT_EQ (table.getNumRows(), 4);
        EXPECT_LE (table.getRowPosition (3, true).getBottom(), table.getViewport()->getBottom());

        if (size.picture.isNotEmpty())
        {
            EXPECT_TRUE (writePng (editor.createComponentSnapshot (editor.getLocalBounds()), snapshotFile (size.picture))) << size.picture;
        }
    }
}

// The filter keeps the entries holding every word typed, in their name, key, scale, style or
// tags, in any case; a damaged entry answers to its name alone.
TEST (LibraryBrowser, TheFilterKeepsTheEntriesHoldingEveryWord)
{
    const auto root = freshLibrary ("filter");
    keepThreeAndADamagedOne (root);
    Window window (root);
    auto& browser = window.openBrowser();

    struct Case { const char* words; juce::StringArray names; const char* count; };
    const Case cases[] = {
        { "",           { "Night Drive", "Sunrise", "Deep Cut", "broken-entry" }, "4 ideas" },
        { "HOUSE",      { "Sunrise", "Deep Cut" },                                "2 of 4 shown" },
        { "deep house", { "Deep Cut" },                                           "1 of 4 shown" },
        { "house sun",  { "Sunrise" },                                            "1 of 4 shown" },
        { "keep",       { "Night Drive" },                                        "1 of 4 shown" },   // a tag's part
        { "liquid",     { "Night Drive" },                                        "1 of 4 shown" },   // style
        { "minor",      { "Night Drive" },                                        "1 of 4 shown" },   // scale
        { "c",          { "Sunrise", "Deep Cut" },                                "2 of 4 shown" },   // the key C, a name's letter
        { "broken",     { "broken-entry" },                                       "1 of 4 shown" },
        { "json",       {},                                                       "0 of 4 shown" },   // not the damage's reason
        { "  ",         { "Night Drive", "Sunrise", "Deep Cut", "broken-entry" }, "4 ideas" },
    };
    for (const auto& c : cases)
    {
        typeFilter (browser, c.words);
        EXPECT_EQ (shownNames (browser), c.names.joinIntoString (" | ")) << "\"" << c.words << "\"";
        EXPECT_EQ (Browser::count (browser).getText(), c.count) << "\"" << c.words << "\"";
    }

    // A letter typed over the table goes on in the field.
    typeFilter (browser, "hous");
    browser.keyPressed (juce::KeyPress ('e', {}, 'e'));
    pumpMessages();
    EXPECT_EQ (Browser::filter (browser).getText(), "house");
    EXPECT_EQ (shownNames (browser), "Sunrise | Deep Cut");

    // The selection stays on its entry while the filter keeps it, and goes when it does not.
    typeFilter (browser, "");
    ASSERT_TRUE (selectNamed (browser, "Deep Cut"));
    typeFilter (browser, "house");
    ASSERT_NE (browser.selectedEntry(), nullptr);
    EXPECT_EQ (browser.selectedEntry()->name, "Deep Cut");
    typeFilter (browser, "night");
    EXPECT_EQ (browser.selectedEntry(), nullptr);
    EXPECT_FALSE (Browser::open (browser).isEnabled());
}

// A click on a column's header sorts by it, a second one the other way; damaged entries go
// last but by name, and the selection stays on its entry.
TEST (LibraryBrowser, SortsByTheColumnWhoseHeaderWasClicked)
{
    const auto root = freshLibrary ("sort");
    keepThreeAndADamagedOne (root);
    Window window (root);
    auto& browser = window.openBrowser();
    auto& header = Browser::table (browser).getHeader();
    using Model = LibraryTableModel;

    EXPECT_EQ (header.getSortColumnId(), Model::dateColumn);
    EXPECT_FALSE (header.isSortedForwards());
    ASSERT_TRUE (selectNamed (browser, "Sunrise"));

    struct Case { int column; bool forwards; juce::StringArray names; };
    const Case cases[] = {
        { Model::nameColumn,  true,  { "broken-entry", "Deep Cut", "Night Drive", "Sunrise" } },
        { Model::nameColumn,  false, { "Sunrise", "Night Drive", "Deep Cut", "broken-entry" } },
        { Model::keyColumn,   true,  { "Sunrise", "Deep Cut", "Night Drive", "broken-entry" } },   // C, D, A: the octave from C
        { Model::modeColumn,  true,  { "Deep Cut", "Sunrise", "Night Drive", "broken-entry" } },   // Dorian, Major, Minor
        { Model::styleColumn, true,  { "Deep Cut", "Sunrise", "Night Drive", "broken-entry" } },
        { Model::barsColumn,  false, { "Deep Cut", "Night Drive", "Sunrise", "broken-entry" } },   // 16, 8, 4
        { Model::dateColumn,  true,  { "Deep Cut", "Sunrise", "Night Drive", "broken-entry" } },
        { Model::tagsColumn,  true,  { "Deep Cut", "Sunrise", "Night Drive", "broken-entry" } },   // none, "bright", "dark, Keeper"
    };
    for (const auto& c : cases)
    {
        header.setSortColumnId (c.column, c.forwards);   // what a click on the header does, sorting on the message loop
        pumpMessages();
        EXPECT_EQ (shownNames (browser), c.names.joinIntoString (" | ")) << header.getColumnName (c.column) << (c.forwards ? " up" : " down");
        ASSERT_NE (browser.selectedEntry(), nullptr);
        EXPECT_EQ (browser.selectedEntry()->name, "Sunrise");
    }
}

// STAR keeps the idea under its default name and says so; the browser lists it at once when
// it shows. A library that cannot be written says why in the status line.
TEST (LibraryBrowser, StarKeepsTheIdeaAndTheBrowserListsIt)
{
    const auto root = freshLibrary ("star");
    Window window (root);
    auto& editor = *window.editor;
    click (Access::generateAll (editor));

    // An empty library says how to fill it.
    window.openBrowser();
    EXPECT_EQ (window.status(), "No ideas kept yet: STAR keeps the one you hear");
    EXPECT_EQ (Browser::count (window.browser()).getText(), "0 ideas");
    click (Access::library (editor));

    click (Access::star (editor));
    const auto kept = IdeaLibrary (root).list();
    ASSERT_EQ (kept.size(), 1u);
    EXPECT_EQ (window.status(), "Kept in the library: " + kept[0].name);

    auto& browser = window.openBrowser();
    EXPECT_TRUE (Access::library (editor).getToggleState());
    EXPECT_EQ (shownNames (browser), kept[0].name);

    // With the browser open, a second STAR shows at the top at once.
    click (Access::generateAll (editor));
    click (Access::star (editor));
    ASSERT_EQ (Browser::model (browser).getNumRows(), 2);
    EXPECT_EQ (Browser::model (browser).entryAt (0)->folder, IdeaLibrary (root).list().front().folder);

    // A root under a file cannot be made.
    const auto file = freshLibrary ("star-file");
    file.replaceWithText ("not a folder");
    window.processor.setLibraryRoot (file.getChildFile ("library"));
    click (Access::star (editor));
    EXPECT_TRUE (window.status().startsWith ("Not kept in the library: ")) << window.status();
    EXPECT_GT (window.status().length(), juce::String ("Not kept in the library: ").length());
}

// While the browser shows, its timer lists what another instance keeps, renames or trashes,
// the selection staying on its entry's folder; a hidden browser watches nothing.
TEST (LibraryBrowser, ListsWhatAnotherInstanceChangesAfterItsTimer)
{
    const auto root = freshLibrary ("elsewhere");
    keepThreeAndADamagedOne (root);
    Window window (root);
    auto& browser = window.openBrowser();
    EXPECT_TRUE (Browser::watches (browser));
    ASSERT_TRUE (selectNamed (browser, "Sunrise"));
    const auto sunrise = browser.selectedEntry()->folder;

    const auto added = keep (root, "From Elsewhere", 55, Mode::Minor, "Trance", 8, juce::Time::getCurrentTime());
    EXPECT_EQ (Browser::model (browser).rowOf (added.folder), -1);   // not before the timer
    Browser::refreshTick (browser);
    EXPECT_EQ (Browser::model (browser).rowOf (added.folder), 0);   // the newest
    ASSERT_NE (browser.selectedEntry(), nullptr);
    EXPECT_EQ (browser.selectedEntry()->folder, sunrise);

    juce::String error;
    const IdeaLibrary elsewhere (root);
    ASSERT_TRUE (elsewhere.rename (*browser.selectedEntry(), "Sunrise Renamed", error)) << error;   // within the same second
    Browser::refreshTick (browser);
    ASSERT_NE (browser.selectedEntry(), nullptr);
    EXPECT_EQ (browser.selectedEntry()->name, "Sunrise Renamed");

    ASSERT_TRUE (elsewhere.moveToTrash (*browser.selectedEntry(), error)) << error;
    Browser::refreshTick (browser);
    EXPECT_EQ (browser.selectedEntry(), nullptr);
    EXPECT_EQ (Browser::model (browser).rowOf (sunrise), -1);
    EXPECT_EQ (Browser::emptyTrash (browser).getButtonText(), "EMPTY TRASH (1)");

    click (Browser::close (browser));
    EXPECT_FALSE (browser.isVisible());
    EXPECT_FALSE (Browser::watches (browser));
    EXPECT_FALSE (Access::library (*window.editor).getToggleState());
}

// OPEN, a double-click and Enter each make the entry's idea the instance's, as a history entry
// "From Library", and close the browser; a damaged entry is opened by none of them.
TEST (LibraryBrowser, OpenPutsTheIdeaIntoTheInstanceAsFromLibrary)
{
    const auto root = freshLibrary ("open");
    keepThreeAndADamagedOne (root);

    enum class Way { button, doubleClick, enter };
    for (const auto way : { Way::button, Way::doubleClick, Way::enter })
    {
        SCOPED_TRACE ((int) way);
        Window window (root);
        click (Access::generateAll (*window.editor));
        auto& browser = window.openBrowser();
        ASSERT_TRUE (selectNamed (browser, "Deep Cut"));
        const auto entry = *browser.selectedEntry();
        const auto row = Browser::table (browser).getSelectedRow();

        if (way == Way::button)
            click (Browser::open (browser));
        else if (way == Way::doubleClick)
            Browser::model (browser).cellDoubleClicked (row, LibraryTableModel::styleColumn, mouseEvent (browser, {}, {}));
        else
            Browser::table (browser).keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

        juce::String error;
        const auto kept = IdeaLibrary (root).load (entry, error);
        ASSERT_TRUE (kept.has_value()) << error;
        EXPECT_EQ (window.processor.getState().style, "Deep House");
        EXPECT_EQ (window.processor.getState().chords, kept->chords);
        EXPECT_EQ (window.processor.getHistoryLabels()[window.processor.getHistoryIndex()],
                   juce::String (window.processor.getHistoryIndex() + 1) + ". From Library");
        EXPECT_EQ (Access::styleBox (*window.editor).getText(), "Deep House");
        EXPECT_EQ (window.status(), "Opened from the library: Deep Cut");
        EXPECT_FALSE (browser.isVisible());
        EXPECT_FALSE (Access::library (*window.editor).getToggleState());
    }

    Window window (root);
    click (Access::generateAll (*window.editor));
    const auto before = window.processor.getState();
    const auto entries = window.processor.getHistoryLabels().size();
    auto& browser = window.openBrowser();
    ASSERT_TRUE (selectNamed (browser, "broken-entry"));
    EXPECT_FALSE (Browser::open (browser).isEnabled());
    EXPECT_FALSE (Browser::rename (browser).isEnabled());
    EXPECT_TRUE (Browser::remove (browser).isEnabled());
    Browser::table (browser).keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (window.status().startsWith ("A damaged entry cannot be opened: idea.json")) << window.status();
    EXPECT_EQ (window.processor.getState().chords, before.chords);
    EXPECT_EQ (window.processor.getHistoryLabels().size(), entries);
    EXPECT_TRUE (browser.isVisible());
}

// RENAME and TAGS edit in the field under the table: Enter or KEEP writes the entry,
// Escape or CANCEL leaves it as it was.
TEST (LibraryBrowser, RenamesAndTagsTheSelectedEntry)
{
    const auto root = freshLibrary ("rename");
    keepThreeAndADamagedOne (root);
    Window window (root);
    auto& browser = window.openBrowser();
    auto& field = Browser::editField (browser);
    ASSERT_TRUE (selectNamed (browser, "Sunrise"));
    const auto folder = browser.selectedEntry()->folder;
    const auto keptAs = [&]
    {
        const auto listed = IdeaLibrary (root).list();
        return *std::find_if (listed.begin(), listed.end(), [&] (const LibraryEntry& e) { return e.folder == folder; });
    };

    click (Browser::rename (browser));
    ASSERT_TRUE (field.isVisible());
    EXPECT_EQ (field.getText(), "Sunrise");
    field.setText ("  Sunrise Over Berlin ");
    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages();
    EXPECT_FALSE (field.isVisible());
    EXPECT_EQ (browser.selectedEntry()->name, "Sunrise Over Berlin");
    EXPECT_EQ (window.status(), "Renamed to Sunrise Over Berlin");

    click (Browser::tags (browser));
    EXPECT_EQ (field.getText(), "bright");
    field.setText ("bright, , warm ,pads");
    click (Browser::keep (browser));
    EXPECT_EQ (browser.selectedEntry()->tags.joinIntoString (" | "), "bright | warm | pads");
    EXPECT_EQ (window.status(), "Tagged bright, warm, pads");

    // Escape and CANCEL write nothing.
    click (Browser::rename (browser));
    field.setText ("Never Kept");
    field.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessages();
    EXPECT_FALSE (field.isVisible());
    EXPECT_TRUE (browser.isVisible());   // Escape in the field ends the edit, not the browser
    click (Browser::tags (browser));
    field.setText ("");
    click (Browser::cancel (browser));
    EXPECT_EQ (keptAs().name, "Sunrise Over Berlin");
    EXPECT_EQ (keptAs().tags.joinIntoString (" | "), "bright | warm | pads");

    // An empty name is refused.
    click (Browser::rename (browser));
    field.setText ("   ");
    click (Browser::keep (browser));
    EXPECT_EQ (window.status(), "A name cannot be empty");
    EXPECT_EQ (keptAs().name, "Sunrise Over Berlin");
}

// DELETE moves the selected entry to the trash, damaged or not; EMPTY TRASH (n) says how many
// the trash holds and deletes them.
TEST (LibraryBrowser, DeleteMovesToTheTrashAndEmptyTrashEmptiesIt)
{
    const auto root = freshLibrary ("delete");
    keepThreeAndADamagedOne (root);
    Window window (root);
    auto& browser = window.openBrowser();
    auto& emptyTrash = Browser::emptyTrash (browser);
    EXPECT_EQ (emptyTrash.getButtonText(), "EMPTY TRASH (0)");
    EXPECT_FALSE (emptyTrash.isEnabled());
    EXPECT_FALSE (Browser::remove (browser).isEnabled());   // nothing selected

    ASSERT_TRUE (selectNamed (browser, "Night Drive"));
    click (Browser::remove (browser));
    EXPECT_EQ (window.status(), "Moved to the library's trash: Night Drive");
    EXPECT_EQ (shownNames (browser), "Sunrise | Deep Cut | broken-entry");
    EXPECT_EQ (IdeaLibrary (root).trashCount(), 1);

    ASSERT_TRUE (selectNamed (browser, "broken-entry"));
    Browser::table (browser).keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (shownNames (browser), "Sunrise | Deep Cut");
    EXPECT_EQ (emptyTrash.getButtonText(), "EMPTY TRASH (2)");
    EXPECT_TRUE (emptyTrash.isEnabled());

    click (emptyTrash);
    EXPECT_EQ (IdeaLibrary (root).trashCount(), 0);
    EXPECT_EQ (window.status(), "Emptied the library's trash: 2 ideas deleted");
    EXPECT_EQ (emptyTrash.getButtonText(), "EMPTY TRASH (0)");
    EXPECT_FALSE (emptyTrash.isEnabled());
    EXPECT_EQ (IdeaLibrary (root).list().size(), 2u);
}

// A row hovered for the delay auditions its idea; another row, the header or leaving the table
// stops it; Space auditions the selected row and stops it again; closing the browser stops it.
// A damaged entry is never auditioned.
TEST (LibraryBrowser, HoverAndSpaceAuditionTheEntry)
{
    const auto root = freshLibrary ("audition");
    keepThreeAndADamagedOne (root);
    Window window (root);
    auto& p = window.processor;
    p.prepareToPlay (44100.0, 512);
    auto& browser = window.openBrowser();
    auto& table = Browser::table (browser);
    const auto rowCentre = [&] (int row) { return table.getRowPosition (row, true).getCentre(); };
    const auto damagedRow = Browser::model (browser).getNumRows() - 1;
    ASSERT_TRUE (Browser::model (browser).entryAt (damagedRow)->isDamaged());

    Browser::moveMouse (browser, rowCentre (1));
    EXPECT_TRUE (Browser::hoverWaits (browser));
    EXPECT_FALSE (p.isAuditioningLibrary());   // not before the delay
    Browser::hoverDelayEnds (browser);
    EXPECT_TRUE (p.isAuditioningLibrary());

    Browser::moveMouse (browser, rowCentre (1) + juce::Point<int> (30, 2));   // the same row
    EXPECT_TRUE (p.isAuditioningLibrary());
    Browser::moveMouse (browser, rowCentre (0));                             // another row
    EXPECT_FALSE (p.isAuditioningLibrary());
    Browser::hoverDelayEnds (browser);
    EXPECT_TRUE (p.isAuditioningLibrary());
    Browser::moveMouse (browser, { 20, 4 });                                 // the header
    EXPECT_FALSE (p.isAuditioningLibrary());
    EXPECT_FALSE (Browser::hoverWaits (browser));

    Browser::moveMouse (browser, rowCentre (damagedRow));
    EXPECT_FALSE (Browser::hoverWaits (browser));
    Browser::moveMouse (browser, { table.getWidth() / 2, table.getHeight() + 20 });   // out of the table
    EXPECT_FALSE (Browser::hoverWaits (browser));

    ASSERT_TRUE (selectNamed (browser, "Sunrise"));
    browser.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (p.isAuditioningLibrary());
    browser.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_FALSE (p.isAuditioningLibrary());
    browser.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    ASSERT_TRUE (p.isAuditioningLibrary());
    ASSERT_TRUE (selectNamed (browser, "Deep Cut"));   // the selection moves on
    EXPECT_FALSE (p.isAuditioningLibrary());

    // An audition the preview ended (a stop) is not one for Space to stop: Space plays again.
    browser.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    ASSERT_TRUE (p.isAuditioningLibrary());
    p.stopPlayback();
    ASSERT_FALSE (p.isAuditioningLibrary());
    Browser::refreshTick (browser);
    browser.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (p.isAuditioningLibrary());
    browser.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_FALSE (p.isAuditioningLibrary());

    ASSERT_TRUE (selectNamed (browser, "broken-entry"));
    browser.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_FALSE (p.isAuditioningLibrary());
    EXPECT_TRUE (window.status().startsWith ("A damaged entry cannot be auditioned")) << window.status();

    ASSERT_TRUE (selectNamed (browser, "Sunrise"));
    browser.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    ASSERT_TRUE (p.isAuditioningLibrary());
    browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));   // closes the browser
    EXPECT_FALSE (browser.isVisible());
    EXPECT_FALSE (p.isAuditioningLibrary());

    // LIBRARY opens it again and closes it as CLOSE does.
    click (Access::library (*window.editor));
    EXPECT_TRUE (browser.isVisible());
    click (Access::library (*window.editor));
    EXPECT_FALSE (browser.isVisible());
}

// STAR and LIBRARY end the header's top band, the status line making way; the narrowest
// windows give LIBRARY and the status line's text less room, the line's longest sentences
// still fitting.
TEST (LibraryBrowser, StarAndLibraryEndTheHeadersTopBand)
{
    struct Case { int w, h, libraryW; float statusFont; };
    const Case cases[] = {
        { 700,  500,  48, 11.0f },   // the compact ARRANGE button shares the top band
        { 750,  500,  48, 13.0f },
        { 800,  500,  59, 15.0f },   // the line just long enough at 15 points
        { 850,  500,  64, 15.0f },
        { 700,  650,  64, 15.0f },
        { 1000, 899,  64, 15.0f },   // folded, with the left strip
        { 700,  900,  64, 15.0f },
        { 900,  900,  48, 13.0f },   // WEBSITE and the idea code's CODE in the top band
        { 1600, 1200, 64, 15.0f },
    };
    for (const auto& c : cases)
    {
        const auto l = computeEditorLayout (c.w, c.h, 1);
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        EXPECT_EQ (l.library.getWidth(), c.libraryW);
        EXPECT_EQ (l.statusFontHeight, c.statusFont);
        for (const auto& r : { l.star, l.library })
            EXPECT_EQ (r.getY(), l.status.getY());
        EXPECT_EQ (l.status.getRight() + 8, l.star.getX());
        EXPECT_EQ (l.star.getRight() + 8, l.library.getX());
        EXPECT_EQ (l.star.getWidth(), 24);
        EXPECT_LE (l.library.getRight(), l.headerFrame.getRight() - 8);
    }
}

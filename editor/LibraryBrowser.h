#pragma once

#include "editor/LibraryTableModel.h"
#include "session/IdeaLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The library's browser, over the piano rolls: the ideas kept, in a table of their name,
// key, scale, style, bars, date and tags, sorted by the column whose header was clicked and
// filtered by the words typed into FILTER.
//
// Hovering a row for hoverDelayMs, or Space on the selected row, auditions its idea; leaving
// the row, moving the selection, closing the browser or Space again stops it. OPEN,
// a double-click or Enter opens the selected idea and closes the browser; RENAME and TAGS
// edit its name or its comma-separated tags in a field under the table (Enter keeps,
// Escape drops the edit); DELETE (or the Delete key) moves it to the library's trash and
// EMPTY TRASH (n) deletes what the trash holds. Damaged entries are listed greyed with their
// reason and can be neither opened nor auditioned. CLOSE or Escape asks to be closed.
//
// While it shows, it looks at the library's folder every refreshIntervalMs and lists it again
// when an entry folder came, went or changed (their names, their JSON files' identities and
// their modification times), so that it follows what other instances and the tool keep; the
// selection stays on its entry's folder.
//
// Everything runs on the message thread; the list comes from the library's files.
class LibraryBrowser final : public juce::Component, private juce::MultiTimer
{
public:
    // What the browser asks of the window that holds it.
    struct Actions
    {
        std::function<IdeaLibrary()> library;                                     // the library to list
        std::function<bool (const LibraryEntry&, juce::String& error)> open;      // puts the idea into the instance
        std::function<bool (const LibraryEntry&)> audition;                       // plays it in the preview
        std::function<void()> stopAudition;
        std::function<bool()> isAuditioning;                                      // the audition still plays
        std::function<void (const juce::String&)> status;                         // a sentence for the status line
        std::function<void()> close;                                              // asks to be closed
    };

    explicit LibraryBrowser (Actions actions);
    ~LibraryBrowser() override;

    static constexpr int refreshIntervalMs = 1000;
    static constexpr int hoverDelayMs = 300;

    // Lists the library anew, keeping the selection on its entry's folder.
    void refresh();
    // Lists it anew when its entry folders changed since the last listing: what the timer does.
    void refreshIfChanged();

    // The entry selected, or nullptr.
    const LibraryEntry* selectedEntry() const;
    // Selects the entry in that folder; false when it is not shown.
    bool selectFolder (const juce::File& folder);

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    friend struct LibraryBrowserTestAccess;

    // The names and modification times of the folders in the library's root, trash included,
    // and of each one's idea.json its identity, time and size.
    static juce::String folderSignature (const juce::File& root);

    void timerCallback (int timerId) override;

    void openRow (int row);
    void openSelected();
    void deleteSelected();
    void emptyTrash();
    void toggleAudition();
    void startAudition (const LibraryEntry& entry);
    void stopAudition();

    // The row under a point of the table (its own coordinates); -1 outside the rows.
    int rowAt (juce::Point<int> positionInTable) const;
    void hoverRow (int row);

    enum class Editing { none, name, tags };
    void startEditing (Editing what);
    void keepEdit();
    void stopEditing();

    void selectionChanged();
    void updateButtons();
    void say (const juce::String& sentence) const;

    // Follows the mouse over the table's rows.
    struct HoverWatcher final : juce::MouseListener
    {
        explicit HoverWatcher (LibraryBrowser& b) : browser (b) {}
        void mouseMove (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        LibraryBrowser& browser;
    };

    enum TimerId { refreshTimer = 1, hoverTimer };

    Actions actions;
    LibraryTableModel model;

    juce::Label titleLabel { {}, "LIBRARY" };
    juce::TextEditor filterField;
    juce::Label countLabel;
    juce::TextButton closeButton { "CLOSE" };
    juce::TableListBox table { "library table" };

    juce::TextButton openButton { "OPEN" };
    juce::TextButton renameButton { "RENAME" };
    juce::TextButton tagsButton { "TAGS" };
    juce::TextButton deleteButton { "DELETE" };
    juce::TextButton emptyTrashButton { "EMPTY TRASH (0)" };

    // RENAME and TAGS: the field takes the footer's place while it is edited.
    Editing editing = Editing::none;
    juce::File editedFolder;
    juce::Label editCaption;
    juce::TextEditor editField;
    juce::TextButton keepButton { "KEEP" };
    juce::TextButton cancelButton { "CANCEL" };

    HoverWatcher hoverWatcher { *this };
    juce::File hoveredFolder;      // the row under the mouse, while it waits or plays
    juce::File auditionedFolder;   // the entry the preview auditions
    juce::String shownSignature;   // folderSignature at the last listing
    int trashCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryBrowser)
};

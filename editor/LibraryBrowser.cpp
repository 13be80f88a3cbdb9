/*
 * Lists a library's ideas in a filtered table and opens, renames, tags, trashes and auditions
 * them, with the owner's callbacks in actions doing the work outside the browser. refresh() loads
 * the library into the model; while the browser is visible a timer repeats this when the signature
 * of the folders has changed. Since rows can move at a refresh, the hovered, auditioned and edited
 * ideas are remembered by folder, not by row. Hovering and the space key start auditions; moving
 * to another idea, opening one or hiding the browser ends them. The editing state decides what the
 * footer shows, so resized() follows each change of it.
 */
#include "editor/LibraryBrowser.h"

#include "editor/Theme.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int margin = 8;
    constexpr int rowH = 24;          // the top row and the footer
    constexpr int gap = 8;
    constexpr int tableRowH = 24;
    constexpr int headerH = 24;
    constexpr int titleW = 76;
    constexpr int countW = 112;       // "12 of 120 shown"
    constexpr int closeW = 68;
    constexpr int openW = 64, renameW = 78, tagsW = 60, deleteW = 72, emptyTrashW = 150;   // "EMPTY TRASH (999)"
    constexpr int keepW = 60, cancelW = 76;

    const juce::Colour fill { 0xff0f1526 };
    const juce::Colour headerFill { 0xff18213a };

    void styleButton (juce::TextButton& button, juce::Colour accent)
    {
        button.setColour (juce::TextButton::buttonColourId, Theme::button);
        button.setColour (juce::TextButton::buttonOnColourId, Theme::withAlpha (accent, 0.85f));
        button.setColour (juce::TextButton::textColourOffId, Theme::text);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }

    void styleField (juce::TextEditor& field)
    {
        field.setColour (juce::TextEditor::backgroundColourId, Theme::button);
        field.setColour (juce::TextEditor::textColourId, Theme::text);
        field.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff36415e));
        field.setColour (juce::TextEditor::focusedOutlineColourId, Theme::withAlpha (Theme::cyan, 0.7f));
        field.setColour (juce::TextEditor::highlightColourId, Theme::withAlpha (Theme::cyan, 0.35f));
        field.setColour (juce::CaretComponent::caretColourId, Theme::cyan);
        field.setFont (juce::Font (14.0f));
        field.setIndents (6, 4);
    }

    juce::String ideasText (int count)
    {
        return juce::String (count) + (count == 1 ? " idea" : " ideas");
    }
}

//==============================================================================
void LibraryBrowser::HoverWatcher::mouseMove (const juce::MouseEvent& e)
{
    // The event may come from a row or cell inside the table, with positions relative to that
    // child, so it is converted to the table's coordinates before the row is looked up.
    browser.hoverRow (browser.rowAt (e.getEventRelativeTo (&browser.table).getPosition()));
}

void LibraryBrowser::HoverWatcher::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void LibraryBrowser::HoverWatcher::mouseExit (const juce::MouseEvent& e)
{
    // Also sent on passing from one row to the next: the point says where the mouse is now.
    mouseMove (e);
}

//==============================================================================
LibraryBrowser::LibraryBrowser (Actions browserActions) : actions (std::move (browserActions))
{
    setOpaque (true);
    setWantsKeyboardFocus (true);

    titleLabel.setFont (juce::Font (15.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, Theme::text);
    addAndMakeVisible (titleLabel);

    styleField (filterField);
    filterField.setTextToShowWhenEmpty ("Filter: name, key, style, tags", Theme::textMuted);
    filterField.setTitle ("FILTER");
    // The count and the enabled buttons depend on the rows the filter leaves, so they are brought
    // up to date with it.
    filterField.onTextChange = [this] { model.setFilter (filterField.getText()); updateButtons(); };
    // Enter opens the selection or, without one, the first row, so typing a filter and pressing
    // Enter is enough. With no rows left nothing gets selected, and openRow() returns.
    filterField.onReturnKey = [this]
    {
        if (selectedEntry() == nullptr)
            table.selectRow (0);
        openSelected();
    };
    filterField.onEscapeKey = [this] { if (actions.close) actions.close(); };
    addAndMakeVisible (filterField);

    countLabel.setFont (juce::Font (13.0f));
    countLabel.setColour (juce::Label::textColourId, Theme::textMuted);
    countLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (countLabel);

    styleButton (closeButton, Theme::cyan);
    closeButton.onClick = [this] { if (actions.close) actions.close(); };
    addAndMakeVisible (closeButton);

    table.setColour (juce::ListBox::backgroundColourId, fill);
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff36415e));
    table.setOutlineThickness (1);
    table.setRowHeight (tableRowH);
    table.setHeaderHeight (headerH);
    table.getHeader().setColour (juce::TableHeaderComponent::backgroundColourId, headerFill);
    table.getHeader().setColour (juce::TableHeaderComponent::textColourId, Theme::textMuted);
    table.getHeader().setColour (juce::TableHeaderComponent::outlineColourId, juce::Colour (0xff36415e));
    table.getHeader().setColour (juce::TableHeaderComponent::highlightColourId, Theme::withAlpha (Theme::cyan, 0.2f));
    table.getViewport()->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, Theme::withAlpha (Theme::cyan, 0.4f));
    table.getViewport()->getHorizontalScrollBar().setColour (juce::ScrollBar::thumbColourId, Theme::withAlpha (Theme::cyan, 0.4f));
    model.attachTo (table);
    model.onOpen = [this] (int row) { openRow (row); };
    // deleteSelected() works on the selection and not on the row passed in, so a request for any
    // other row is ignored instead of removing the wrong idea.
    model.onDelete = [this] (int row) { if (row == table.getSelectedRow()) deleteSelected(); };
    model.onSelectionChanged = [this] (int) { selectionChanged(); };
    // The true asks for the events of nested children as well: the rows cover the table, and
    // without it moves over them would not be heard.
    table.addMouseListener (&hoverWatcher, true);
    addAndMakeVisible (table);

    for (auto* button : { &openButton, &renameButton, &tagsButton, &deleteButton, &emptyTrashButton })
    {
        styleButton (*button, Theme::cyan);
        addAndMakeVisible (*button);
    }
    openButton.setTooltip ("Open the selected idea in this instance (double-click or Enter)");
    renameButton.setTooltip ("Rename the selected idea");
    tagsButton.setTooltip ("Tag the selected idea: words separated by commas");
    deleteButton.setTooltip ("Move the selected idea to the library's trash");
    emptyTrashButton.setTooltip ("Delete the ideas in the library's trash for good");
    openButton.onClick = [this] { openSelected(); };
    renameButton.onClick = [this] { startEditing (Editing::name); };
    tagsButton.onClick = [this] { startEditing (Editing::tags); };
    deleteButton.onClick = [this] { deleteSelected(); };
    emptyTrashButton.onClick = [this] { emptyTrash(); };

    editCaption.setFont (juce::Font (12.0f, juce::Font::bold));
    editCaption.setColour (juce::Label::textColourId, Theme::textMuted);
    // The caption, field and buttons of the edit are added hidden; resized() swaps them with the
    // ordinary buttons while editing is set.
    addChildComponent (editCaption);
    styleField (editField);
    editField.onReturnKey = [this] { keepEdit(); };
    editField.onEscapeKey = [this] { stopEditing(); };
    addChildComponent (editField);
    styleButton (keepButton, Theme::cyan);
    keepButton.onClick = [this] { keepEdit(); };
    addChildComponent (keepButton);
    styleButton (cancelButton, Theme::cyan);
    cancelButton.onClick = [this] { stopEditing(); };
    addChildComponent (cancelButton);

    updateButtons();
}

LibraryBrowser::~LibraryBrowser()
{
    // Listener and timers are taken off first, so that no mouse event or tick arrives while the
    // browser is being destroyed.
    table.removeMouseListener (&hoverWatcher);
    stopTimer (refreshTimer);
    stopTimer (hoverTimer);
}

//==============================================================================
juce::String LibraryBrowser::folderSignature (const juce::File& root)
{
    auto folders = root.findChildFiles (juce::File::findDirectories, false);
    // The order in which a directory is read is not guaranteed. Sorted, the same contents give the
    // same text; otherwise refreshIfChanged() could reload with nothing changed.
    std::sort (folders.begin(), folders.end(), [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });

    // Modification times may count whole seconds: an entry's idea.json, replaced whole by a
    // rename or new tags, is told by its file's identity as well.
    juce::String signature;
    for (const auto& folder : folders)
    {
        // A folder without an idea.json gives zeros for the file's values, so the file's arrival
        // or loss changes the signature too.
        const auto json = folder.getChildFile ("idea.json");
        signature << folder.getFileName() << ' ' << folder.getLastModificationTime().toMilliseconds() << ' '
                  << (juce::int64) json.getFileIdentifier() << ' ' << json.getLastModificationTime().toMilliseconds() << ' '
                  << json.getSize() << '\n';
    }
    return signature;
}

void LibraryBrowser::refresh()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto library = actions.library();
    // Taken before the list is read: a change that falls between the two leaves an old signature,
    // and the next tick reads again. In the other order that change would count as shown and be
    // missed.
    shownSignature = folderSignature (library.getRoot());
    model.setEntries (library.list());
    trashCount = library.trashCount();
    // The entries were just replaced, so the model is told again which idea is under the mouse.
    model.setHoveredFolder (hoveredFolder);
    updateButtons();
}

void LibraryBrowser::refreshIfChanged()
{
    // Only file names, times, sizes and identities are read here; the ideas themselves are listed
    // again only when one of these differs.
    if (folderSignature (actions.library().getRoot()) != shownSignature)
        refresh();
}

// The result is null without a selection. It is good only until the model's entries are replaced,
// so a method that goes on to change the library copies the entry first.
const LibraryEntry* LibraryBrowser::selectedEntry() const
{
    return model.entryAt (table.getSelectedRow());
}

bool LibraryBrowser::selectFolder (const juce::File& folder)
{
    const auto row = model.rowOf (folder);
    // With no row for the folder, the selection stays as it was.
    if (row < 0)
        return false;
    table.selectRow (row);
    return true;
}

//==============================================================================
void LibraryBrowser::timerCallback (int timerId)
{
    if (timerId == hoverTimer)
    {
        // These timers repeat until stopped, and one rest of the mouse should start one audition.
        stopTimer (hoverTimer);
        // The row is looked up again from the folder, as the list may have been refreshed during
        // the delay. An idea that has gone gives no entry, and nothing starts.
        if (const auto* entry = model.entryAt (model.rowOf (hoveredFolder)); entry != nullptr && ! entry->isDamaged())
            startAudition (*entry);
        return;
    }

    // An audition that ended by itself is one no longer to stop.
    if (auditionedFolder != juce::File() && actions.isAuditioning && ! actions.isAuditioning())
        auditionedFolder = juce::File();
    refreshIfChanged();
}

void LibraryBrowser::visibilityChanged()
{
    if (isVisible())
    {
        // The refresh timer does not run while the browser is hidden, so the list may be out of
        // date when it appears.
        refresh();
        if (model.getNumListed() == 0)
            say ("No ideas kept yet: STAR keeps the one you hear");
        startTimer (refreshTimer, refreshIntervalMs);
        // A component can be visible while a parent is not, and focus can only be taken by one
        // that is really on screen.
        if (isShowing())
            table.grabKeyboardFocus();
        return;
    }

    stopTimer (refreshTimer);
    // Forgets the hovered idea and its pending delay, so that no audition starts after the browser
    // is hidden.
    hoverRow (-1);
    // The line above ends an audition only if the mouse was on an idea; this one also ends an
    // audition started from the keyboard.
    stopAudition();
    if (editing != Editing::none)
        stopEditing();
}

bool LibraryBrowser::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        // Escape goes back one step at a time: the first press leaves the edit, the next closes
        // the browser.
        if (editing != Editing::none)
            stopEditing();
        else if (actions.close)
            actions.close();
        return true;
    }
    if (key == juce::KeyPress::spaceKey)
    {
        toggleAudition();
        return true;
    }

    // A letter typed over the table goes on in the filter.
    const auto c = key.getTextCharacter();
    // Keys without a character give 0, so arrows and function keys fail the test, as do control
    // characters and the space handled above. Command and Alt combinations are left alone.
    if (c > ' ' && ! key.getModifiers().isCommandDown() && ! key.getModifiers().isAltDown())
    {
        filterField.grabKeyboardFocus();
        // Moving the caret also drops any selection, which the inserted letter would otherwise
        // replace: with "pi" in the filter, typing "a" gives "pia".
        filterField.moveCaretToEnd();
        filterField.insertTextAtCaret (juce::String::charToString (c));
        return true;
    }

    // The table's keys (arrows, Enter, Delete) also where the browser itself has the focus.
    return table.keyPressed (key);
}

//==============================================================================
void LibraryBrowser::openRow (int row)
{
    const auto* shown = model.entryAt (row);
    if (shown == nullptr)
        return;

    const auto entry = *shown;   // the list may change under the call
    if (entry.isDamaged())
    {
        say ("A damaged entry cannot be opened: " + entry.damage);
        return;
    }

    // Done before the open call, so the audition has ended whether or not the idea can be opened.
    stopAudition();
    juce::String error;
    // A refusal returns here and leaves the browser up with the reason in the status, so another
    // idea can be tried; only success goes on to close it.
    if (! actions.open (entry, error))
    {
        say ("Not opened: " + error);
        return;
    }
    say ("Opened from the library: " + entry.name);
    // Kept last, since what closing does to the browser is up to the owner.
    if (actions.close)
        actions.close();
}

void LibraryBrowser::openSelected()
{
    openRow (table.getSelectedRow());
}

void LibraryBrowser::deleteSelected()
{
    const auto* selected = selectedEntry();
    if (selected == nullptr)
        return;

    // A copy, because the name is still needed for the message after the folder has been moved.
    const auto entry = *selected;
    // The audition ends before its folder is moved away from under it.
    if (entry.folder == auditionedFolder)
        stopAudition();

    juce::String error;
    if (actions.library().moveToTrash (entry, error))
        say ("Moved to the library's trash: " + entry.name);
    else
        say ("Not moved to the trash: " + error);
    // Runs after a failure too, so the table shows what is on disk without waiting for the timer.
    refresh();
}

void LibraryBrowser::emptyTrash()
{
    // The number from the last refresh, as the button shows it. It is kept here because refresh()
    // overwrites trashCount.
    const auto count = trashCount;
    juce::String error;
    if (actions.library().emptyTrash (error))
        say ("Emptied the library's trash: " + ideasText (count) + " deleted");
    else
        say ("The trash was not emptied: " + error);
    refresh();
}

void LibraryBrowser::toggleAudition()
{
    // A running audition is stopped whichever idea is selected, one started by hovering included;
    // only the next press starts the selected idea.
    if (auditionedFolder != juce::File())
    {
        stopAudition();
        return;
    }

    if (const auto* entry = selectedEntry(); entry != nullptr)
    {
        if (entry->isDamaged())
            say ("A damaged entry cannot be auditioned: " + entry->damage);
        else
            startAudition (*entry);
    }
}

void LibraryBrowser::startAudition (const LibraryEntry& entry)
{
    // The folder is remembered only when the callback reports success, so a set auditionedFolder
    // means an audition was started. A missing callback counts as a failure.
    if (actions.audition && actions.audition (entry))
        auditionedFolder = entry.folder;
    else
        say ("Could not audition " + entry.name);
}

void LibraryBrowser::stopAudition()
{
    if (auditionedFolder == juce::File())
        return;
    // Cleared before the callback, so that a nested call of this method finds nothing left to
    // stop.
    auditionedFolder = juce::File();
    if (actions.stopAudition)
        actions.stopAudition();
}

int LibraryBrowser::rowAt (juce::Point<int> position) const
{
    const auto* viewport = table.getViewport();
    // The header lies outside the viewport, and the scroll bar's width is cut off at the right, so
    // the mouse on either counts as on no row.
    if (viewport == nullptr || ! viewport->getBounds().withTrimmedRight (viewport->getScrollBarThickness()).contains (position))
        return -1;
    return table.getRowContainingPosition (position.x, position.y);
}

void LibraryBrowser::hoverRow (int row)
{
    const auto* entry = model.entryAt (row);
    const auto folder = entry != nullptr ? entry->folder : juce::File();
    // Moves within one idea end here. Without this each small movement would restart the delay,
    // and the audition would begin only once the mouse lay quite still.
    if (folder == hoveredFolder)
        return;

    hoveredFolder = folder;
    model.setHoveredFolder (folder);
    stopTimer (hoverTimer);
    // Also ends an audition started with the space key once the mouse reaches another idea or
    // leaves the one it was on.
    if (auditionedFolder != juce::File() && auditionedFolder != folder)
        stopAudition();
    if (entry != nullptr && ! entry->isDamaged())
        startTimer (hoverTimer, hoverDelayMs);
}

//==============================================================================
void LibraryBrowser::startEditing (Editing what)
{
    const auto* entry = selectedEntry();
    if (entry == nullptr || entry->isDamaged())
        return;

    editing = what;
    // The folder is kept because the timer may refresh the list while the user types, and the row
    // or the selection may then be another one.
    editedFolder = entry->folder;
    editCaption.setText (what == Editing::name ? "NEW NAME" : "TAGS, COMMA-SEPARATED", juce::dontSendNotification);
    editField.setText (what == Editing::name ? entry->name : LibraryTableModel::tagsText (entry->tags), juce::dontSendNotification);
    // Comes after the caption is set, whose text decides its width, and before the focus, which a
    // field still hidden could not take.
    resized();
    if (isShowing())
        editField.grabKeyboardFocus();
    editField.selectAll();
}

void LibraryBrowser::keepEdit()
{
    if (editing == Editing::none)
        return;

    // Built from the remembered folder alone, as the list may have been replaced since the edit
    // began. rename() and setTags() therefore get an entry with no other field filled in.
    LibraryEntry entry;
    entry.folder = editedFolder;
    const auto text = editField.getText().trim();
    const auto library = actions.library();
    juce::String error;

    if (editing == Editing::name)
    {
        // An empty name is turned down and the idea keeps its old one, whereas an empty text for
        // the tags clears them.
        if (text.isEmpty())
            say ("A name cannot be empty");
        else if (library.rename (entry, text, error))
            say ("Renamed to " + text);
        else
            say ("Not renamed: " + error);
    }
    else
    {
        juce::StringArray tags;
        // Blank pieces are dropped and the rest trimmed: "dark, , slow," gives "dark" and "slow".
        for (const auto& tag : juce::StringArray::fromTokens (text, ",", ""))
            if (tag.trim().isNotEmpty())
                tags.add (tag.trim());
        if (library.setTags (entry, tags, error))
            say (tags.isEmpty() ? juce::String ("Tags cleared") : "Tagged " + LibraryTableModel::tagsText (tags));
        else
            say ("Tags not set: " + error);
    }

    // Each outcome, a refused name included, ends the edit. This clears editing and editedFolder,
    // so it has to follow their last use.
    stopEditing();
    refresh();
}

void LibraryBrowser::stopEditing()
{
    // Set before resized(), which reads it to bring the ordinary buttons back.
    editing = Editing::none;
    editedFolder = juce::File();
    resized();
    if (isShowing())
        table.grabKeyboardFocus();
}

//==============================================================================
void LibraryBrowser::selectionChanged()
{
    const auto* entry = selectedEntry();
    const auto folder = entry != nullptr ? entry->folder : juce::File();
    // The idea under the mouse is spared: while hovering plays one idea, the arrow keys can move
    // the selection without cutting it off.
    if (auditionedFolder != juce::File() && auditionedFolder != folder && auditionedFolder != hoveredFolder)
        stopAudition();
    updateButtons();
}

void LibraryBrowser::updateButtons()
{
    const auto* entry = selectedEntry();
    // A damaged entry can be moved to the trash but not opened, renamed or tagged.
    const bool good = entry != nullptr && ! entry->isDamaged();
    openButton.setEnabled (good);
    renameButton.setEnabled (good);
    tagsButton.setEnabled (good);
    deleteButton.setEnabled (entry != nullptr);
    emptyTrashButton.setButtonText ("EMPTY TRASH (" + juce::String (trashCount) + ")");
    emptyTrashButton.setEnabled (trashCount > 0);

    const auto listed = model.getNumListed();
    // With 120 ideas and a filter that leaves 12 rows this reads "12 of 120 shown", without a
    // filter "120 ideas". A filter of spaces alone counts as none.
    countLabel.setText (model.getFilter().trim().isEmpty() ? ideasText (listed)
                                                           : juce::String (model.getNumRows()) + " of " + juce::String (listed) + " shown",
                        juce::dontSendNotification);
}

void LibraryBrowser::say (const juce::String& sentence) const
{
    if (actions.status && sentence.isNotEmpty())
        actions.status (sentence);
}

//==============================================================================
void LibraryBrowser::paint (juce::Graphics& g)
{
    // The component is declared opaque, so it must paint every pixel, the corners outside the
    // rounded panel included.
    g.fillAll (Theme::background);
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Theme::withAlpha (Theme::panel, 0.98f));
    g.fillRoundedRectangle (bounds, 12.0f);
    g.setColour (Theme::withAlpha (Theme::cyan, 0.35f));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 12.0f, 1.0f);
}

void LibraryBrowser::resized()
{
    auto area = getLocalBounds().reduced (margin + 2, margin);

    // LIBRARY, FILTER, the count and CLOSE.
    auto top = area.removeFromTop (rowH);
    titleLabel.setBounds (top.removeFromLeft (titleW));
    closeButton.setBounds (top.removeFromRight (closeW));
    top.removeFromRight (gap);
    countLabel.setBounds (top.removeFromRight (countW));
    top.removeFromRight (gap);
    // The filter gets what the fixed widths leave over, so a narrower browser shortens this field
    // first.
    filterField.setBounds (top);
    area.removeFromTop (gap);

    // The buttons, or the field being edited with KEEP and CANCEL.
    auto footer = area.removeFromBottom (rowH);
    area.removeFromBottom (gap);
    table.setBounds (area);

    const bool edits = editing != Editing::none;
    for (auto* button : { &openButton, &renameButton, &tagsButton, &deleteButton, &emptyTrashButton })
        button->setVisible (! edits);
    for (auto* c : std::initializer_list<juce::Component*> { &editCaption, &editField, &keepButton, &cancelButton })
        c->setVisible (edits);

    if (edits)
    {
        // The two captions differ in length, so the width is measured. It is rounded up, and the
        // label's border added, to keep the text from being squeezed.
        const auto captionW = (int) std::ceil (editCaption.getFont().getStringWidthFloat (editCaption.getText()))
                            + editCaption.getBorderSize().getLeftAndRight() + 2;
        editCaption.setBounds (footer.removeFromLeft (captionW));
        footer.removeFromLeft (gap);
        cancelButton.setBounds (footer.removeFromRight (cancelW));
        footer.removeFromRight (gap);
        keepButton.setBounds (footer.removeFromRight (keepW));
        footer.removeFromRight (gap);
        editField.setBounds (footer);
        return;
    }

    // The four buttons and their gaps take 306 pixels from the left and EMPTY TRASH 150 from the
    // right. The row thus needs 456, or 476 with the side margins; below that EMPTY TRASH is the
    // first to shrink.
    for (const auto& [button, width] : { std::pair { &openButton, openW }, { &renameButton, renameW }, { &tagsButton, tagsW },
                                         { &deleteButton, deleteW } })
    {
        button->setBounds (footer.removeFromLeft (width));
        footer.removeFromLeft (gap);
    }
    emptyTrashButton.setBounds (footer.removeFromRight (emptyTrashW));
}

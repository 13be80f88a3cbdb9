/*
 * Opens the ComboBox's list with its own callback, so that choosing the line already shown is
 * reported too. showPopup starts the menu and returns at once; popupFinished later ends the popup
 * and hands a choice to lineChosen, which updates the box before it runs onLineChosen.
 */
#include "editor/HistoryChooser.h"

namespace
{
    void popupFinished (int result, HistoryChooser* chooser)
    {
        // Null when the chooser was deleted while its menu was open.
        if (chooser == nullptr)
            return;

        // Needed after a dismissal (result 0) as well, or the box would go on counting its list as
        // open.
        chooser->hidePopup();

        if (result != 0)
            chooser->lineChosen (result);
    }
}

// The list as the ComboBox shows it (the current line ticked, placed as the look and
// feel places a ComboBox's list), with a callback that reports every choice.
void HistoryChooser::showPopup()
{
    // A copy, so the ticks leave the box's own menu alone.
    auto menu = *getRootMenu();
    const auto selectedId = getSelectedId();

    for (juce::PopupMenu::MenuItemIterator iterator (menu, true); iterator.next();)
    {
        auto& item = iterator.getItem();
        if (item.itemID != 0)
            item.isTicked = item.itemID == selectedId;
    }

    auto& lookAndFeel = getLookAndFeel();
    menu.setLookAndFeel (&lookAndFeel);

    auto options = juce::PopupMenu::Options().withTargetComponent (this)
                                             .withItemThatMustBeVisible (selectedId)
                                             .withInitiallySelectedItem (selectedId)
                                             .withMinimumWidth (getWidth())
                                             .withMaximumNumColumns (1);
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            options = lookAndFeel.getOptionsForComboBoxPopupMenu (*this, *label);

    menu.showMenuAsync (options, juce::ModalCallbackFunction::forComponent (popupFinished, this));
}

void HistoryChooser::lineChosen (int itemId)
{
    setSelectedId (itemId, juce::dontSendNotification);

    if (onLineChosen)
        onLineChosen (itemId);
}

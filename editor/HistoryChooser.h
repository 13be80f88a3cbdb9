#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The history chooser: a ComboBox in which every line the user chooses counts, the
// line it already shows included, so that choosing that line again goes back to the
// entry as it was stored. (A plain ComboBox says nothing when its shown line is chosen.)
class HistoryChooser final : public juce::ComboBox
{
public:
    // Runs with the item id of every line the user chooses from the list.
    std::function<void (int itemId)> onLineChosen;

    void showPopup() override;

    // What choosing a line from the list does: it is shown, and onLineChosen runs.
    void lineChosen (int itemId);
};

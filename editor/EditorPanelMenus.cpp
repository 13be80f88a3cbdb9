// The menus of folded part panels. A folded panel shows its name, PLAY and a
// menu button; the menu holds the rest of the panel: the preview sound, the
// preview volume (a slider in the menu), LOCK and IMPORT. Each of those acts through
// the panel's own control, so the panel reads the same when it unfolds. The Chords
// panel's menu also switches the degrees under the chords' names in the Chords roll, as
// the DEGREES switch of unfolded windows does.

#include "editor/PluginEditor.h"

#include "editor/MenuSlider.h"
#include "editor/Theme.h"
#include "processor/PluginProcessor.h"

namespace
{
    // The panel's volume slider, mirrored in the menu: moving it moves the panel's, and a
    // drag of it is the panel slider's drag, one gesture for the host.
    std::unique_ptr<MenuSlider> volumeMenuItem (juce::Slider& panelSlider)
    {
        auto item = std::make_unique<MenuSlider> ("Volume", panelSlider.getRange(), panelSlider.getInterval(),
                                                  [&panelSlider] { return panelSlider.getValue(); });
        auto& slider = item->slider;
        slider.textFromValueFunction = panelSlider.textFromValueFunction;
        slider.valueFromTextFunction = panelSlider.valueFromTextFunction;
        slider.setTextValueSuffix (panelSlider.getTextValueSuffix());
        slider.onDragStart = [&panelSlider] { if (panelSlider.onDragStart != nullptr) panelSlider.onDragStart(); };
        slider.onDragEnd = [&panelSlider] { if (panelSlider.onDragEnd != nullptr) panelSlider.onDragEnd(); };
        slider.onValueChange = [&panelSlider, &slider] { panelSlider.setValue (slider.getValue(), juce::sendNotificationSync); };
        return item;
    }
}

void SorvelAudioProcessorEditor::setUpPanelMenus()
{
    for (size_t i = 0; i < panelMenuButtons.size(); ++i)
    {
        const auto part = allParts[i];
        auto& button = panelMenuButtons[i];
        button.setTooltip (juce::String ("Sound, volume, LOCK and IMPORT of the ") + partInfo (part).name);
        button.getToggleStateValue().referTo (lockButtons[i].getToggleStateValue());
        button.onClick = [this, part, &button]
        {
            showPanelMenu (panelMenu (part), button, [this, part] (int itemId) { panelMenuChosen (part, itemId); });
        };
        addChildComponent (button);
    }
}

juce::PopupMenu SorvelAudioProcessorEditor::panelMenu (Part part)
{
    const auto i = (size_t) partIndex (part);
    juce::PopupMenu menu;
    menu.addSectionHeader (panelNameOf (part));

    juce::PopupMenu sounds;
    auto& soundBox = soundBoxes[i];
    for (int item = 0; item < soundBox.getNumItems(); ++item)
    {
        const auto id = soundBox.getItemId (item);
        sounds.addItem (panelMenuFirstSound + id - 1, soundBox.getItemText (item), true, id == soundBox.getSelectedId());
    }
    menu.addSubMenu ("Preview sound: " + soundBox.getText(), sounds);
    menu.addCustomItem (0, volumeMenuItem (volumeSliders[i]), nullptr, "Volume");
    menu.addSeparator();
    menu.addItem (panelMenuLock, "LOCK", true, lockButtons[i].getToggleState());
    menu.addItem (panelMenuImport, "IMPORT...");

    // The chords' degrees under their names in the Chords roll, ticked while shown.
    if (part == Part::Chords)
    {
        menu.addSeparator();
        menu.addItem (panelMenuDegrees, "Degrees", true, processorRef.areChordDegreesShown());
    }
    return menu;
}

void SorvelAudioProcessorEditor::panelMenuChosen (Part part, int itemId)
{
    const auto i = (size_t) partIndex (part);

    if (itemId == panelMenuLock)
    {
        lockButtons[i].setToggleState (! lockButtons[i].getToggleState(), juce::dontSendNotification);
        lockClicked (part);
    }
    else if (itemId == panelMenuImport)
    {
        importClicked (part);
    }
    else if (itemId == panelMenuDegrees)
    {
        showChordDegrees (! processorRef.areChordDegreesShown());
    }
    else if (itemId >= panelMenuFirstSound)
    {
        soundBoxes[i].setSelectedId (itemId - panelMenuFirstSound + 1, juce::sendNotificationSync);
    }
}

void SorvelAudioProcessorEditor::setUpDegreesSwitch()
{
    degreesButton.setColour (juce::ToggleButton::textColourId, Theme::text);
    degreesButton.setColour (juce::ToggleButton::tickColourId, Theme::green);
    degreesButton.setTooltip ("DEGREES: each chord's degree in the key and mode under its name in the Chords roll");
    degreesButton.setToggleState (processorRef.areChordDegreesShown(), juce::dontSendNotification);
    degreesButton.onClick = [this] { showChordDegrees (degreesButton.getToggleState()); };
    addChildComponent (degreesButton);
}

void SorvelAudioProcessorEditor::showChordDegrees (bool shouldShow)
{
    processorRef.setChordDegreesShown (shouldShow);
    degreesButton.setToggleState (shouldShow, juce::dontSendNotification);
    pianoRolls[(size_t) partIndex (Part::Chords)].setChordDegreesShown (shouldShow);
}

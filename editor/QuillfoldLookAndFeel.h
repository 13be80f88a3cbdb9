#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's own control drawing in the window's palette, with text
// sized for the compact controls of the header, the part panels and the tools
// strip: a 54-pixel key chooser still shows "C#", a 48-pixel volume box
// "100 %" and a 78-pixel play button "STOP MELODY". Colours the editor sets on a control explicitly still win.
class QuillfoldLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    QuillfoldLookAndFeel();

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    juce::Font getLabelFont (juce::Label&) override;
    juce::BorderSize<int> getLabelBorderSize (juce::Label&) override;

    juce::Font getPopupMenuFont() override;

    // The colours of a level slider: a part panel's volume, and the sliders in menus.
    static void styleLevelSlider (juce::Slider& slider);

    // The space the framework's button drawing leaves on both sides of the text, at most.
    static float textButtonIndents (const juce::Font& font);
    static constexpr float smallestButtonFont = 9.0f;

    // Width of a chooser's arrow zone at its right edge.
    static constexpr int comboArrowWidth = 20;
};

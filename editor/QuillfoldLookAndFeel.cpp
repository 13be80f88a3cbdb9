/*
 * Recolours JUCE's V4 control drawing and sizes control text from the space each control has. The
 * constructor hands a palette to the base class, then sets single control colours on top of it.
 * JUCE calls the font, border and drawing overrides whenever it lays out or paints a control, so
 * they keep no state of their own. Button text shrinks step by step until it fits, while chooser
 * text follows the box height and slider text boxes follow their width.
 */
#include "editor/QuillfoldLookAndFeel.h"

#include "editor/Theme.h"

namespace
{
    // A slider's text box is a Label that is its direct child. A label without a parent gives a
    // null cast, hence false.
    bool isSliderTextBox (const juce::Label& label)
    {
        return dynamic_cast<const juce::Slider*> (label.getParentComponent()) != nullptr;
    }

    juce::LookAndFeel_V4::ColourScheme quillfoldScheme()
    {
        using Scheme = juce::LookAndFeel_V4::ColourScheme;
        // The colours are matched by position alone, so swapping two still compiles but recolours
        // the wrong controls.
        return Scheme { Theme::background,                 // window background
                        Theme::panel,                      // widget background
                        Theme::panel,                      // menu background
                        juce::Colour (0xff36415e),         // outline
                        Theme::text,                       // default text
                        Theme::button,                     // default fill
                        juce::Colours::white,              // highlighted text
                        Theme::withAlpha (Theme::cyan, 0.35f),   // highlighted fill
                        Theme::text };                     // menu text
    }
}

QuillfoldLookAndFeel::QuillfoldLookAndFeel()
    : juce::LookAndFeel_V4 (quillfoldScheme())
{
    setColour (juce::ComboBox::backgroundColourId, Theme::button);
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff36415e));
    setColour (juce::ComboBox::arrowColourId, Theme::textMuted);
    setColour (juce::ComboBox::textColourId, Theme::text);
    setColour (juce::ComboBox::focusedOutlineColourId, Theme::withAlpha (Theme::cyan, 0.7f));
    setColour (juce::TextButton::buttonColourId, Theme::button);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Theme::withAlpha (Theme::cyan, 0.35f));
    setColour (juce::TooltipWindow::backgroundColourId, Theme::panel);
    setColour (juce::TooltipWindow::textColourId, Theme::text);
    setColour (juce::TooltipWindow::outlineColourId, Theme::withAlpha (Theme::cyan, 0.4f));
}

juce::Font QuillfoldLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // Half the button height, capped at 14: a height of 24 starts at 12, and 28 or more starts at
    // 14.
    juce::Font font (juce::jmin (14.0f, (float) buttonHeight * 0.5f), juce::Font::bold);

    // A text too wide for its button ("STOP MELODY" in the narrow part panels)
    // gets a smaller font rather than squashed letters.
    const auto fits = [&button] (const juce::Font& f)
    {
        return f.getStringWidthFloat (button.getButtonText()) + textButtonIndents (f) <= (float) button.getWidth();
    };

    // Steps down by half a unit and stops at 9 even if the text is still too wide. A button lower
    // than 18 starts below 9, so its font is left as it is.
    while (font.getHeight() > smallestButtonFont && ! fits (font))
        font.setHeight (juce::jmax (smallestButtonFont, font.getHeight() - 0.5f));

    return font;
}

void QuillfoldLookAndFeel::styleLevelSlider (juce::Slider& slider)
{
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0xff36415e));
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff0d1220));
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffb7c5ff));
    slider.setColour (juce::Slider::textBoxTextColourId, Theme::text);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff202a46));
    // Alpha zero, so no frame is drawn around the text box.
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
}

float QuillfoldLookAndFeel::textButtonIndents (const juce::Font& font)
{
    // Each side is rounded before doubling, giving whole pixels: font height 14 gives 8.4, so 8 a
    // side and 16 in all.
    return (float) (2 * juce::roundToInt (font.getHeight() * 0.6f));
}

juce::Font QuillfoldLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return juce::Font (juce::jmin (14.0f, (float) box.getHeight() * 0.58f));
}

void QuillfoldLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text ends where the arrow zone begins: a box 54 wide gets a label from 1 to 34. The
    // clamp keeps the width from going negative in boxes narrower than 21.
    label.setBounds (1, 1, juce::jmax (0, box.getWidth() - comboArrowWidth - 1), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void QuillfoldLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                         int, int, int, int, juce::ComboBox& box)
{
    const auto bounds = juce::Rectangle<int> (0, 0, width, height).toFloat();
    constexpr float cornerSize = 5.0f;

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (bounds, cornerSize);

    // Passing true also counts focus held by a child of the box, such as its text label.
    g.setColour (box.hasKeyboardFocus (true) ? box.findColour (juce::ComboBox::focusedOutlineColourId)
                                             : box.findColour (juce::ComboBox::outlineColourId));
    // Pulled in by half the line width, so the one-pixel outline isn't clipped at the edges.
    g.drawRoundedRectangle (bounds.reduced (0.5f), cornerSize, 1.0f);

    // Stops 6 pixels short of the right edge: at width 54 the zone spans 34 to 48 and the arrow 36
    // to 46.
    const juce::Rectangle<float> arrowZone ((float) (width - comboArrowWidth), 0.0f, (float) comboArrowWidth - 6.0f, (float) height);
    juce::Path arrow;
    arrow.startNewSubPath (arrowZone.getX() + 2.0f, arrowZone.getCentreY() - 2.0f);
    arrow.lineTo (arrowZone.getCentreX(), arrowZone.getCentreY() + 2.5f);
    arrow.lineTo (arrowZone.getRight() - 2.0f, arrowZone.getCentreY() - 2.0f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (box.isEnabled() ? 0.9f : 0.3f));
    g.strokePath (arrow, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Labels outside sliders keep their own font, so the one positionComboBoxText sets on a chooser's
// label takes effect.
juce::Font QuillfoldLookAndFeel::getLabelFont (juce::Label& label)
{
    // The narrow volume boxes of the smallest windows get smaller text, so "100 %" still fits.
    if (isSliderTextBox (label))
        return juce::Font (label.getWidth() < 40 ? 10.5f : 13.0f);

    return label.getFont();
}

juce::BorderSize<int> QuillfoldLookAndFeel::getLabelBorderSize (juce::Label& label)
{
    if (isSliderTextBox (label))
        return { 1, 2, 1, 2 };

    return label.getBorderSize();
}

juce::Font QuillfoldLookAndFeel::getPopupMenuFont()
{
    return juce::Font (15.0f);
}

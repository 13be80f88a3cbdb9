/*
 * Shows a captioned slider as a popup menu's item and keeps it at the value that shown returns:
 * once on construction, then at each tick of the timer unless the user holds it.
 */
#include "editor/MenuSlider.h"

#include "editor/QuillfoldLookAndFeel.h"

namespace
{
    constexpr int followHz = 30;
}

MenuSlider::MenuSlider (const juce::String& captionText, juce::Range<double> range, double interval, std::function<double()> shownValue)
    : juce::PopupMenu::CustomComponent (false), caption (captionText), shown (std::move (shownValue))
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The range goes in before the value, because setValue limits what it gets to the range in
    // force.
    slider.setRange (range, interval);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 56, 20);
    slider.setValue (shown(), juce::dontSendNotification);
    slider.setTitle (caption);
    QuillfoldLookAndFeel::styleLevelSlider (slider);
    addAndMakeVisible (slider);
    startTimerHz (followHz);
}

void MenuSlider::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 220;
    idealHeight = 26;
}

void MenuSlider::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::PopupMenu::textColourId));
    g.setFont (13.0f);
    g.drawText (caption, getLocalBounds().withWidth (captionW).withTrimmedLeft (8), juce::Justification::centredLeft);
}

void MenuSlider::resized()
{
    slider.setBounds (getLocalBounds().withTrimmedLeft (captionW).reduced (0, 2));
}

void MenuSlider::timerCallback()
{
    // Following during a drag would fight the user's hand; no notification is sent, so a followed
    // value does not come back as an edit.
    if (! slider.isMouseButtonDown())
        slider.setValue (shown(), juce::dontSendNotification);
}

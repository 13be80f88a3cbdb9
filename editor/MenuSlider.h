#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A slider inside a popup menu, its caption to its left: using it leaves the menu open.
// While the user does not hold it, it shows what `shown` gives, 30 times a second, so that
// a value the host automates moves it. The slider's texts and callbacks are the caller's.
class MenuSlider final : public juce::PopupMenu::CustomComponent,
                         private juce::Timer
{
public:
    MenuSlider (const juce::String& caption, juce::Range<double> range, double interval, std::function<double()> shown);

    juce::Slider slider;

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;

    static constexpr int captionW = 64;
    const juce::String caption;
    const std::function<double()> shown;
};

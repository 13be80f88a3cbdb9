#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A text button that reports, once per press, when the press turns into a drag
// of more than 5 pixels. Drawing and clicking are the text button's own; the
// editor gives the drag buttons no click action. Message thread only.
class MidiDragButton final : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;
    ~MidiDragButton() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

    // Run when the current press first moves more than dragThreshold pixels.
    std::function<void()> onDragStart;

    static constexpr int dragThreshold = 5;

private:
    bool dragStarted = false;   // the current press has already run onDragStart

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDragButton)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The menu button of a folded part panel: a down arrow, and above it a closed padlock
// while the part is locked, so that a folded panel still shows at a glance which parts
// GENERATE ALL keeps. Its toggle state is the panel's LOCK state (share the LOCK
// button's toggle value with it); clicking it only opens the menu. Message thread.
class PanelMenuButton final : public juce::Button
{
public:
    explicit PanelMenuButton (const juce::String& name);

private:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelMenuButton)
};

/*
 * Paints a folded panel's menu button from its toggle state: a down arrow alone, or a smaller
 * arrow with an amber padlock above it while the state is on.
 */
#include "editor/PanelMenuButton.h"

#include "editor/Theme.h"

PanelMenuButton::PanelMenuButton (const juce::String& name) : juce::Button (name)
{
}

void PanelMenuButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto locked = getToggleState();
    auto area = getLocalBounds().toFloat().reduced (2.0f);
    if (shouldDrawButtonAsDown)
        area.translate (0.0f, 1.0f);

    const auto colour = juce::Colours::white.withAlpha (shouldDrawButtonAsHighlighted ? 1.0f : 0.85f);

    // Unlocked, the arrow fills the button; locked, it shares it with the padlock above.
    auto arrowArea = locked ? area.removeFromBottom (area.getHeight() * 0.38f) : area;
    // The smallest of three limits: the width, 1.2 times the height and 12 pixels. An area 20 wide
    // and 8 high gives an arrow 9.6 wide and 5.76 high.
    const auto arrowW = juce::jmin (arrowArea.getWidth(), arrowArea.getHeight() * 1.2f, 12.0f);
    const auto arrowH = arrowW * 0.6f;
    const auto centre = arrowArea.getCentre();
    juce::Path arrow;
    arrow.addTriangle (centre.x - arrowW * 0.5f, centre.y - arrowH * 0.5f,
                       centre.x + arrowW * 0.5f, centre.y - arrowH * 0.5f,
                       centre.x, centre.y + arrowH * 0.5f);
    g.setColour (colour);
    g.fillPath (arrow);

    if (! locked)
        return;

    // A padlock: a body, and a shackle over it.
    const auto lockW = juce::jmin (area.getWidth() - 2.0f, 10.0f);
    // removeFromBottom has cut the arrow's share off area, so the padlock gets the upper 62 %.
    const auto lock = juce::Rectangle<float> (lockW, area.getHeight()).withCentre (area.getCentre());
    const auto body = lock.withTrimmedTop (lock.getHeight() * 0.45f);
    const auto shackle = lock.withTrimmedBottom (lock.getHeight() * 0.5f).reduced (lockW * 0.2f, 0.0f);

    g.setColour (Theme::amber);
    juce::Path loop;
    // Drawn twice the shackle's height so that only its arch shows above the body, which is filled
    // afterwards over the lower part.
    loop.addRoundedRectangle (shackle.getX(), shackle.getY(), shackle.getWidth(), shackle.getHeight() * 2.0f,
                              shackle.getWidth() * 0.5f);
    g.strokePath (loop, juce::PathStrokeType (1.6f));
    g.fillRoundedRectangle (body, 1.5f);
}

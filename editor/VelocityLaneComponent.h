#pragma once

#include "editor/PianoRollComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The velocity lane under a piano roll, as wide as the roll and on its time axis: a
// bar per note at the note's start, as high as its velocity (1..127), the selected
// ones highlighted. A press on a note's bar (a selected note's first, then the later
// one) sets that note's velocity to the pressed height and a drag follows the
// pointer; the roll's other selected notes change by as much. The release is one
// edit of the roll (PianoRollComponent::startVelocityDrag and what follows). The
// Chords roll's lane shows the chords' one velocity and takes no gestures.
class VelocityLaneComponent final : public juce::Component,
                                    public juce::SettableTooltipClient
{
public:
    explicit VelocityLaneComponent (PianoRollComponent& rollToFollow);
    ~VelocityLaneComponent() override;

    // The velocity a height in the lane stands for, 1..127, and the height of one.
    int velocityAtY (float y) const noexcept;
    float yOfVelocity (int velocity) const noexcept;

    // The note whose bar is at x: -1 for none.
    int noteAtX (float x) const;
    // Where note i's bar is drawn.
    juce::Rectangle<float> barBounds (size_t index) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    static constexpr float topMargin = 3.0f;
    static constexpr float bottomMargin = 3.0f;

    PianoRollComponent& roll;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelocityLaneComponent)
};

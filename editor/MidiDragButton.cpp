/*
 * Each press clears the flag; the first drag event past the threshold sets it before running
 * onDragStart, so later events stay silent.
 */
#include "editor/MidiDragButton.h"

MidiDragButton::~MidiDragButton() = default;

void MidiDragButton::mouseDown (const juce::MouseEvent& event)
{
    dragStarted = false;
    juce::TextButton::mouseDown (event);
}

void MidiDragButton::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragStarted && event.getDistanceFromDragStart() > dragThreshold)
    {
        dragStarted = true;

        if (onDragStart)
            onDragStart();
    }

    juce::TextButton::mouseDrag (event);
}

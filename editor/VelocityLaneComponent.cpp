/*
 * Draws a velocity bar for each note the roll shows and turns presses on those bars into the
 * roll's velocity drag. Notes, selection and time axis belong to the roll and are read afresh for
 * every paint and hit test; the lane itself keeps only whether a drag is running. A press goes
 * through noteAtX to startVelocityDrag and dragVelocity, moves repeat dragVelocity, and the
 * release calls endVelocityDrag. The roll must outlive the lane, whose destructor still calls it.
 */
#include "editor/VelocityLaneComponent.h"

#include "editor/Theme.h"

#include <algorithm>
#include <cmath>

namespace
{
    const juce::Colour laneBackground { 0xff0c0e12 };
    const juce::Colour& guideLine = Theme::gridLine;
    const juce::Colour& barColour = Theme::noteFill;
    const juce::Colour& selectedBarColour = Theme::selectedNote;
    const juce::Colour captionColour { 0xff8a909c };

    constexpr float widestBar = 5.0f;
    constexpr float grabDistance = 4.0f;   // pixels either side of a bar that still grab it
}

VelocityLaneComponent::VelocityLaneComponent (PianoRollComponent& rollToFollow)
    : roll (rollToFollow)
{
    setOpaque (true);
    setTooltip ("Velocity: drag a note's bar up or down");
    roll.setVelocityLane (this);
}

VelocityLaneComponent::~VelocityLaneComponent()
{
    roll.setVelocityLane (nullptr);
}

int VelocityLaneComponent::velocityAtY (float y) const noexcept
{
    // At least 1, so that a lane no taller than its margins does not divide by zero. In a 66-pixel
    // lane 60 are usable, and y = 48 gives 15 / 60 of 127, rounded to 32.
    const auto height = std::max (1.0f, (float) getHeight() - topMargin - bottomMargin);
    const auto share = ((float) getHeight() - bottomMargin - y) / height;
    // The clamp lets a drag run past either edge of the lane and never yields velocity 0.
    return juce::jlimit (1, 127, juce::roundToInt (share * 127.0f));
}

float VelocityLaneComponent::yOfVelocity (int velocity) const noexcept
{
    const auto height = std::max (1.0f, (float) getHeight() - topMargin - bottomMargin);
    return (float) getHeight() - bottomMargin - height * (float) juce::jlimit (0, 127, velocity) / 127.0f;
}

juce::Rectangle<float> VelocityLaneComponent::barBounds (size_t index) const
{
    const auto& shown = roll.getShownNotes();
    if (index >= shown.size())
        return {};

    const auto& note = shown[index];
    const auto x = roll.xOfStep ((float) note.start) + 1.0f;
    const auto noteWidth = roll.xOfStep ((float) (note.start + note.length)) - x - 1.0f;
    // The width follows the note but stays within 2 to 5 pixels: a note drawn from 100 to 110 has
    // 8 pixels after its gaps and gets a 5-pixel bar. A very short note's bar may be wider than
    // the note.
    const auto width = juce::jlimit (2.0f, widestBar, noteWidth);
    const auto top = yOfVelocity (note.velocity);
    return { x, top, width, std::max (1.0f, (float) getHeight() - bottomMargin - top) };
}

int VelocityLaneComponent::noteAtX (float x) const
{
    const auto& shown = roll.getShownNotes();
    const auto& selection = roll.getSelection();
    int found = -1;
    bool foundSelected = false;

    // Runs through all the notes instead of stopping at the first hit, because a later bar may
    // take precedence.
    for (size_t i = 0; i < shown.size(); ++i)
    {
        const auto bar = barBounds (i);
        if (x < bar.getX() - grabDistance || x >= bar.getRight() + grabDistance)
            continue;

        const auto selected = std::find (selection.begin(), selection.end(), (int) i) != selection.end();
        // A selected note's bar wins over another's; among equals the later, drawn on top.
        if (selected || ! foundSelected)
        {
            found = (int) i;
            foundSelected = selected;
        }
    }

    return found;
}

void VelocityLaneComponent::paint (juce::Graphics& g)
{
    g.fillAll (laneBackground);

    g.setColour (guideLine);
    for (const auto velocity : { 32, 64, 96, 127 })
        g.drawHorizontalLine ((int) yOfVelocity (velocity), roll.xOfStep (0.0f), (float) getWidth() - 8.0f);

    g.setColour (captionColour);
    g.setFont (9.0f);
    g.drawText ("VEL", juce::Rectangle<float> (2.0f, 0.0f, 38.0f, std::min (12.0f, (float) getHeight())),
                juce::Justification::centredRight, false);

    const auto& shown = roll.getShownNotes();
    const auto& selection = roll.getSelection();
    const auto clip = g.getClipBounds().toFloat();
    const auto editable = roll.editsVelocity();

    for (size_t i = 0; i < shown.size(); ++i)
    {
        const auto bar = barBounds (i);
        if (bar.getRight() < clip.getX() || bar.getX() > clip.getRight())
            continue;

        const auto selected = std::find (selection.begin(), selection.end(), (int) i) != selection.end();
        // Where velocities can't be edited the bars are dimmed to 60 per cent, except in chord
        // mode, which keeps them at full strength.
        g.setColour ((selected ? selectedBarColour : barColour).withMultipliedAlpha (editable || roll.isChordMode() ? 1.0f : 0.6f));
        g.fillRect (bar);
    }
}

void VelocityLaneComponent::mouseDown (const juce::MouseEvent& event)
{
    // Cleared first, so that after a press that grabs nothing mouseDrag and mouseUp have no
    // effect.
    dragging = false;

    if (! roll.editsVelocity() || event.mods.isRightButtonDown())
        return;

    const auto index = noteAtX (event.position.x);
    if (index < 0)
        return;

    dragging = true;
    // The roll is told which note leads before it gets a velocity; the press alone already sets
    // one, without any movement.
    roll.startVelocityDrag (index);
    roll.dragVelocity (velocityAtY (event.position.y));
}

void VelocityLaneComponent::mouseDrag (const juce::MouseEvent& event)
{
    // Only the height counts here: moving sideways over other bars keeps the note that was
    // pressed.
    if (dragging)
        roll.dragVelocity (velocityAtY (event.position.y));
}

void VelocityLaneComponent::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;
    roll.endVelocityDrag();
}

#include "editor/PianoRollComponent.h"

#include <algorithm>
#include <cmath>

namespace
{
    const juce::Colour rollBackground { 0xff101216 };
    const juce::Colour rowLineDark { 0xff1a1d22 };     // the rows of C# and F#
    const juce::Colour rowLine { 0xff262a31 };
    const juce::Colour beatLine { 0xff22262d };
    const juce::Colour barLineStrong { 0xff555b66 };   // every fourth bar
    const juce::Colour barLine { 0xff2b3038 };
    const juce::Colour noteFill { 0xffd7a5ff };
    const juce::Colour selectedNoteFill { 0xffffc857 };
    const juce::Colour selectedNoteOutline { 0xffffefb0 };
    const juce::Colour playheadColour { 0xffffc857 };
    const juce::Colour labelColour { 0xffc4c8d0 };

    bool isAdditive (const juce::MouseEvent& event)
    {
        return event.mods.isCtrlDown() || event.mods.isShiftDown();
    }

    // Both rectangles have an area and each starts before the other ends, on both axes.
    bool overlaps (juce::Rectangle<float> a, juce::Rectangle<float> b)
    {
        return a.getWidth() > 0.0f && a.getHeight() > 0.0f && b.getWidth() > 0.0f && b.getHeight() > 0.0f
            && a.getX() < b.getRight() && b.getX() < a.getRight()
            && a.getY() < b.getBottom() && b.getY() < a.getBottom();
    }
}

PianoRollComponent::PianoRollComponent()
{
    setOpaque (true);
}

PianoRollComponent::~PianoRollComponent() = default;

//==============================================================================
void PianoRollComponent::setNotes (const std::vector<NoteEvent>& newNotes, int newBars, bool newChordMode)
{
    notes = newNotes;
    chordMode = newChordMode;
    bars = std::max (1, newBars);

    const auto count = (int) notes.size();
    selection.erase (std::remove_if (selection.begin(), selection.end(),
                                     [count] (int i) { return i < 0 || i >= count; }),
                     selection.end());
    repaint();
}

void PianoRollComponent::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    repaint();
}

void PianoRollComponent::setPlayhead (float position)
{
    const auto step = (int) position;   // truncates toward zero

    // The timer calls this 30 times a second; an unchanged play head needs no repaint.
    if (step == playheadStep)
        return;

    playheadStep = step;
    repaint();
}

void PianoRollComponent::clearSelection()
{
    if (selection.empty())
        return;

    selection.clear();
    selectionChanged();
}

void PianoRollComponent::setSelection (const std::vector<int>& indexes)
{
    selection.clear();

    for (auto index : indexes)
        if (index >= 0 && (size_t) index < notes.size())
            selection.push_back (index);

    std::sort (selection.begin(), selection.end());
    selection.erase (std::unique (selection.begin(), selection.end()), selection.end());
    repaint();
}

void PianoRollComponent::setInteractive (bool shouldBeInteractive)
{
    interactive = shouldBeInteractive;
}

//==============================================================================
PianoRollComponent::Grid PianoRollComponent::grid() const
{
    Grid g;
    g.gridW = std::max (10.0f, (float) getWidth() - leftMargin - rightMargin);
    g.gridH = std::max (10.0f, (float) getHeight() - topMargin - bottomMargin);
    g.rowH = g.gridH / (float) (highestPitch - lowestPitch + 1);
    g.stepW = g.gridW / (float) (bars * MusicalState::stepsPerBar);
    return g;
}

float PianoRollComponent::rowTop (int pitch, const Grid& g) const
{
    return (float) (highestPitch - pitch) * g.rowH + topMargin;
}

juce::Rectangle<float> PianoRollComponent::noteBounds (size_t index) const
{
    const auto g = grid();
    const auto& note = notes[index];

    return { (float) note.start * g.stepW + leftMargin + 1.0f,
             rowTop (note.pitch, g) + 1.0f,
             std::max (2.0f, (float) note.length * g.stepW - 2.0f),
             std::max (3.0f, g.rowH - 2.0f) };
}

//==============================================================================
int PianoRollComponent::hitTestNote (juce::Point<float> position) const
{
    // The last note drawn lies on top, so it wins. Undrawn pitches take part too.
    for (auto i = (int) notes.size() - 1; i >= 0; --i)
        if (noteBounds ((size_t) i).contains (position))
            return i;

    return -1;
}

std::vector<int> PianoRollComponent::chordOf (size_t index) const
{
    std::vector<int> members;
    const auto& note = notes[index];

    for (size_t j = 0; j < notes.size(); ++j)
        if (notes[j].start == note.start && notes[j].length == note.length)
            members.push_back ((int) j);

    return members;
}

bool PianoRollComponent::isSelected (int index) const
{
    return std::find (selection.begin(), selection.end(), index) != selection.end();
}

void PianoRollComponent::addToSelection (int index)
{
    if (! isSelected (index))
        selection.push_back (index);
}

void PianoRollComponent::removeFromSelection (int index)
{
    selection.erase (std::remove (selection.begin(), selection.end(), index), selection.end());
}

void PianoRollComponent::selectInRectangle (juce::Rectangle<float> area, bool additive)
{
    if (! additive)
        selection.clear();

    for (size_t i = 0; i < notes.size(); ++i)
    {
        if (! overlaps (noteBounds (i), area))
            continue;

        if (chordMode)
            for (auto j : chordOf (i))
                addToSelection (j);
        else
            addToSelection ((int) i);
    }

    std::sort (selection.begin(), selection.end());
}

void PianoRollComponent::selectionChanged()
{
    if (onSelectionChanged)
        onSelectionChanged();

    repaint();
}

//==============================================================================
void PianoRollComponent::mouseDown (const juce::MouseEvent& event)
{
    if (! interactive)
        return;

    mouseIsDown = true;
    dragging = false;
    mouseDownPosition = event.position;

    if (event.mods.isRightButtonDown())
        return;

    const auto hit = hitTestNote (event.position);
    const auto additive = isAdditive (event);

    if (hit < 0)
    {
        if (additive)
            return;

        selection.clear();
        selectionChanged();
        return;
    }

    if (! additive)
        selection.clear();

    if (chordMode)
    {
        const auto chord = chordOf ((size_t) hit);
        const auto allSelected = std::all_of (chord.begin(), chord.end(), [this] (int j) { return isSelected (j); });

        if (additive && allSelected)
            for (auto j : chord)
                removeFromSelection (j);
        else
            for (auto j : chord)
                addToSelection (j);
    }
    else
    {
        if (additive && isSelected (hit))
            removeFromSelection (hit);
        else
            addToSelection (hit);
    }

    std::sort (selection.begin(), selection.end());
    selectionChanged();
}

void PianoRollComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (! interactive || ! mouseIsDown || event.getDistanceFromDragStart() < dragThreshold)
        return;

    dragging = true;

    const auto area = juce::Rectangle<float>::leftTopRightBottom (std::min (mouseDownPosition.x, event.position.x),
                                                                  std::min (mouseDownPosition.y, event.position.y),
                                                                  std::max (mouseDownPosition.x, event.position.x),
                                                                  std::max (mouseDownPosition.y, event.position.y));
    selectInRectangle (area, isAdditive (event));
    selectionChanged();
}

void PianoRollComponent::mouseUp (const juce::MouseEvent&)
{
    mouseIsDown = false;

    if (dragging)
        repaint();
}

//==============================================================================
void PianoRollComponent::paint (juce::Graphics& g)
{
    const auto geometry = grid();
    const auto gridLeft = leftMargin;
    const auto gridRight = geometry.gridW + leftMargin;
    const auto gridTop = topMargin;
    const auto gridBottom = geometry.gridH + topMargin;
    const auto totalSteps = bars * MusicalState::stepsPerBar;

    g.fillAll (rollBackground);

    for (int p = lowestPitch; p <= highestPitch; ++p)
    {
        const auto pitchClass = p % 12;
        g.setColour (pitchClass == 1 || pitchClass == 6 ? rowLineDark : rowLine);
        g.drawHorizontalLine ((int) rowTop (p, geometry), gridLeft, gridRight);
    }

    g.setColour (beatLine);
    for (int s = 0; s <= totalSteps; s += 4)
        g.drawVerticalLine ((int) ((float) s * geometry.stepW + leftMargin), gridTop, gridBottom);

    for (int b = 0; b <= bars; ++b)
    {
        g.setColour (b % 4 == 0 ? barLineStrong : barLine);
        g.drawVerticalLine ((int) ((float) (b * MusicalState::stepsPerBar) * geometry.stepW + leftMargin), gridTop, gridBottom);
    }

    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto pitch = notes[i].pitch;
        if (pitch < lowestPitch || pitch > highestPitch)
            continue;

        const auto bounds = noteBounds (i);
        const auto selected = isSelected ((int) i);

        g.setColour (selected ? selectedNoteFill : noteFill);
        g.fillRoundedRectangle (bounds, 2.0f);

        if (selected)
        {
            g.setColour (selectedNoteOutline);
            g.drawRoundedRectangle (bounds, 2.0f, 1.0f);
        }
    }

    if (playheadStep >= 0)
    {
        const auto x = (float) playheadStep * geometry.stepW + leftMargin;
        g.setColour (playheadColour);
        g.drawLine (x, gridTop, x, gridBottom, 2.0f);
    }

    g.setColour (labelColour);
    g.setFont (11.0f);
    g.drawText (title, juce::Rectangle<int> (6, 2, 120, 16), juce::Justification::topLeft, true);

    for (int p = lowestPitch; p <= highestPitch; p += 12)
    {
        const auto y = (int) rowTop (p, geometry);
        g.drawText (juce::MidiMessage::getMidiNoteName (p, true, true, 4),
                    juce::Rectangle<int> (2, y - 6, 38, 12), juce::Justification::centredRight, true);
    }
}

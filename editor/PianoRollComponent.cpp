#include "editor/PianoRollComponent.h"

#include "analysis/ChordNaming.h"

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
    const juce::Colour soundingChordColour { 0xffffc857 };

    constexpr float titleFontHeight = 11.0f;
    constexpr float chordFontHeight = 11.0f;
    constexpr float faintChordAlpha = 0.5f;
    constexpr int rangeMargin = 2;        // semitones kept free above and below the notes
    constexpr int smallestSpan = 18;      // 1.5 octaves
    constexpr int emptyLow = 48, emptyHigh = 72;

    // The C at or below a pitch.
    int cBelow (int pitch) { return pitch - ((pitch % 12) + 12) % 12; }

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

std::vector<PianoRollComponent::ChordLabel> PianoRollComponent::chordLabelsFor (const std::vector<ChordEvent>& chords)
{
    std::vector<ChordLabel> labels;

    for (const auto& chord : chords)
        labels.push_back ({ chord.start, chord.length, quillfold::chordName (chord) });

    return labels;
}

PianoRollComponent::PitchRange PianoRollComponent::pitchRangeFor (const std::vector<NoteEvent>& notes)
{
    if (notes.empty())
        return { emptyLow, emptyHigh };

    const auto [lowest, highest] = std::minmax_element (notes.begin(), notes.end(),
                                                        [] (const NoteEvent& a, const NoteEvent& b) { return a.pitch < b.pitch; });
    const auto lo = lowest->pitch, hi = highest->pitch;
    PitchRange r { std::max (0, cBelow (lo - rangeMargin)), std::min (127, cBelow (hi + rangeMargin + 11)) };

    // Widen by whole octaves on the side with less room, keeping the notes centred.
    while (r.high - r.low < smallestSpan)
    {
        const bool canRise = r.high < 127, canFall = r.low > 0;

        if (canRise && (! canFall || r.high - hi <= lo - r.low))
            r.high = std::min (127, r.high + 12);
        else if (canFall)
            r.low = std::max (0, r.low - 12);
        else
            break;
    }

    return r;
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

    // The grid under a press stays put, so a drag keeps hitting what it shows.
    const auto newRange = pitchRangeFor (notes);
    if (mouseIsDown)
        pendingRange = newRange;
    else
        range = newRange;

    contentChanged();
}

void PianoRollComponent::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    contentChanged();
}

void PianoRollComponent::setChordLabels (std::vector<ChordLabel> labels, bool prominent)
{
    chordLabels = std::move (labels);
    prominentChordLabels = prominent;
    contentChanged();
}

int PianoRollComponent::soundingChordLabel() const noexcept
{
    if (playheadStep < 0)
        return -1;

    for (size_t i = 0; i < chordLabels.size(); ++i)
        if (playheadStep >= chordLabels[i].start && playheadStep < chordLabels[i].start + chordLabels[i].length)
            return (int) i;

    return -1;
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
    contentChanged();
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
    g.rowH = g.gridH / (float) (range.high - range.low + 1);
    g.stepW = g.gridW / (float) (bars * MusicalState::stepsPerBar);
    return g;
}

float PianoRollComponent::rowTop (int pitch, const Grid& g) const
{
    return (float) (range.high - pitch) * g.rowH + topMargin;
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
    // The last note drawn lies on top, so it wins.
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

    contentChanged();
}

void PianoRollComponent::contentChanged()
{
    layer = {};
    repaint();
}

void PianoRollComponent::resized()
{
    contentChanged();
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

    if (pendingRange)
    {
        range = *pendingRange;
        pendingRange.reset();
        contentChanged();
    }
    else if (dragging)
    {
        repaint();
    }
}

//==============================================================================
void PianoRollComponent::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixelW = juce::jmax (1, juce::roundToInt ((float) getWidth() * scale));
    const auto pixelH = juce::jmax (1, juce::roundToInt ((float) getHeight() * scale));

    if (! layer.isValid() || layer.getWidth() != pixelW || layer.getHeight() != pixelH)
    {
        layer = juce::Image (juce::Image::RGB, pixelW, pixelH, false);
        juce::Graphics lg (layer);
        lg.addTransform (juce::AffineTransform::scale ((float) pixelW / (float) juce::jmax (1, getWidth()),
                                                       (float) pixelH / (float) juce::jmax (1, getHeight())));
        paintLayer (lg);
    }

    if (pixelW == getWidth() && pixelH == getHeight())
        g.drawImageAt (layer, 0, 0);
    else
        g.drawImage (layer, getLocalBounds().toFloat());

    const auto geometry = grid();

    if (playheadStep >= 0)
    {
        const auto x = (float) playheadStep * geometry.stepW + leftMargin;
        g.setColour (playheadColour);
        g.drawLine (x, topMargin, x, geometry.gridH + topMargin, 2.0f);
    }

    if (const auto sounding = soundingChordLabel(); sounding >= 0)
        paintChordLabel (g, chordLabels[(size_t) sounding], titleRight(), geometry, true);
}

float PianoRollComponent::titleRight() const
{
    return 6.0f + juce::Font (titleFontHeight).getStringWidthFloat (title);
}

// A chord's name at the top of its column: it starts right of the title and is
// left out where its column is too narrow to hold it, so names never overlap.
void PianoRollComponent::paintChordLabel (juce::Graphics& g, const ChordLabel& label, float left,
                                          const Grid& geometry, bool sounding) const
{
    const juce::Font font (chordFontHeight, prominentChordLabels || sounding ? juce::Font::bold : juce::Font::plain);
    const auto columnX = (float) label.start * geometry.stepW + leftMargin + 2.0f;
    const auto columnRight = (float) (label.start + label.length) * geometry.stepW + leftMargin - 2.0f;
    const auto x = std::max (columnX, left + 6.0f);
    const auto width = font.getStringWidthFloat (label.name);

    if (x + width > columnRight)
        return;

    const juce::Rectangle<float> area { x, 3.0f, width, chordFontHeight + 1.0f };

    if (sounding)
    {
        // Covers the name as the kept image shows it.
        g.setColour (rollBackground);
        g.fillRect (area.expanded (2.0f, 1.0f));
        g.setColour (soundingChordColour);
    }
    else
    {
        g.setColour (prominentChordLabels ? labelColour : labelColour.withMultipliedAlpha (faintChordAlpha));
    }

    g.setFont (font);
    g.drawText (label.name, area, juce::Justification::centredLeft, false);
}

void PianoRollComponent::paintLayer (juce::Graphics& g)
{
    const auto geometry = grid();
    const auto gridLeft = leftMargin;
    const auto gridRight = geometry.gridW + leftMargin;
    const auto gridTop = topMargin;
    const auto gridBottom = geometry.gridH + topMargin;
    const auto totalSteps = bars * MusicalState::stepsPerBar;

    g.fillAll (rollBackground);

    for (int p = range.low; p <= range.high; ++p)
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

    g.setColour (labelColour);
    g.setFont (titleFontHeight);
    g.drawText (title, juce::Rectangle<int> (6, 2, 120, 16), juce::Justification::topLeft, true);

    // An octave label beside each C's row, below the title.
    for (int p = cBelow (range.high); p >= range.low; p -= 12)
    {
        const auto y = std::max (topMargin + 6.0f, rowTop (p, geometry) + geometry.rowH * 0.5f);
        g.drawText (juce::MidiMessage::getMidiNoteName (p, true, true, 4),
                    juce::Rectangle<float> (2.0f, y - 6.0f, 38.0f, 12.0f), juce::Justification::centredRight, true);
    }

    const auto left = titleRight();
    for (const auto& label : chordLabels)
        paintChordLabel (g, label, left, geometry, false);
}

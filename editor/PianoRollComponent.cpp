#include "editor/PianoRollComponent.h"

#include "analysis/ChordNaming.h"
#include "export/MidiFileBuilder.h"
#include "session/HandEdits.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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
    constexpr float minimumLabelScale = 0.6f;   // a chord's name is squeezed no narrower
    constexpr int rangeMargin = 2;        // semitones kept free above and below the notes
    constexpr int smallestSpan = 18;      // 1.5 octaves
    constexpr int emptyLow = 48, emptyHigh = 72;
    constexpr int fallbackVelocity = 100; // a part without notes draws at this velocity
    constexpr float rightEdgeWidth = 6.0f;
    constexpr juce::uint32 nudgeRunMilliseconds = 1500;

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

    bool holds (const std::vector<int>& indexes, int index)
    {
        return std::find (indexes.begin(), indexes.end(), index) != indexes.end();
    }

    // The selected notes of chords as (chord, pitch) pairs, to find them again once the
    // chords are edited.
    std::vector<std::pair<int, int>> chordPitchesOf (const std::vector<ChordEvent>& chords, const std::vector<int>& notes)
    {
        std::vector<std::pair<int, int>> pitches;
        for (const auto note : notes)
            if (const auto c = rollEdits::chordOfNote (chords, note); c >= 0)
                pitches.push_back ({ c, chords[(size_t) c].pitches[(size_t) (note - rollEdits::firstNoteOf (chords, c))] });
        return pitches;
    }
}

const int PianoRollComponent::chordVelocity = midiExport::chordVelocity;
const int PianoRollComponent::lowestChordPitch = midiExport::lowestChordPitch;
const int PianoRollComponent::highestChordPitch = midiExport::highestChordPitch;

const char* const PianoRollComponent::keyHelp =
    "Double-click: draw a note (in Chords: add it to the chord)\n"
    "Drag a note: move it (Shift: along one axis); drag its right edge: resize; Alt+drag: velocity\n"
    "Velocity lane: drag a note's bar\n"
    "Delete / Backspace: remove the selection\n"
    "Arrows: move by a step or a semitone (Shift: a bar or an octave)\n"
    "Ctrl/Cmd+A: select all; Ctrl/Cmd+Z: undo; Ctrl/Cmd+Shift+Z: redo\n"
    "Ctrl+click, Shift+click or a rectangle: select several notes for REGENERATE SELECTION";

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
    setWantsKeyboardFocus (true);
    setTooltip (keyHelp);
}

PianoRollComponent::~PianoRollComponent() = default;

//==============================================================================
void PianoRollComponent::setNotes (const std::vector<NoteEvent>& newNotes, int newBars, bool newChordMode)
{
    cancelGesture();

    notes = newNotes;
    chordMode = newChordMode;
    bars = std::max (1, newBars);
    if (! chordMode)
        chords.clear();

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

void PianoRollComponent::setChords (const std::vector<ChordEvent>& newChords, int newBars)
{
    setNotes (rollEdits::notesOf (newChords, chordVelocity), newBars, true);
    chords = newChords;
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

bool PianoRollComponent::isEditable() const noexcept
{
    if (! interactive)
        return false;

    return chordMode ? (onChordsEdited != nullptr && ! chords.empty()) : onNotesEdited != nullptr;
}

//==============================================================================
PianoRollComponent::Grid PianoRollComponent::grid() const
{
    Grid g;
    g.gridW = std::max (10.0f, (float) getWidth() - leftMargin - rightMargin);
    g.gridH = std::max (10.0f, (float) getHeight() - topMargin - bottomMargin);
    g.rowH = g.gridH / (float) (range.high - range.low + 1);
    g.stepW = g.gridW / (float) totalSteps();
    return g;
}

float PianoRollComponent::rowTop (int pitch, const Grid& g) const
{
    return (float) (range.high - pitch) * g.rowH + topMargin;
}

float PianoRollComponent::xOfStep (float step) const noexcept
{
    return step * grid().stepW + leftMargin;
}

float PianoRollComponent::yOfPitch (int pitch) const noexcept
{
    const auto g = grid();
    return rowTop (pitch, g) + g.rowH * 0.5f;
}

int PianoRollComponent::stepAtX (float x) const noexcept
{
    return (int) std::floor ((x - leftMargin) / grid().stepW);
}

int PianoRollComponent::pitchAtY (float y) const noexcept
{
    return range.high - (int) std::floor ((y - topMargin) / grid().rowH);
}

juce::Rectangle<float> PianoRollComponent::boundsOf (const NoteEvent& note, const Grid& g) const
{
    return { (float) note.start * g.stepW + leftMargin + 1.0f,
             rowTop (note.pitch, g) + 1.0f,
             std::max (2.0f, (float) note.length * g.stepW - 2.0f),
             std::max (3.0f, g.rowH - 2.0f) };
}

juce::Rectangle<float> PianoRollComponent::noteBounds (size_t index) const
{
    return boundsOf (notes[index], grid());
}

juce::Rectangle<float> PianoRollComponent::titleArea() const
{
    const auto width = juce::Font (titleFontHeight).getStringWidthFloat (title) + 2.0f;
    return { 6.0f, (float) getHeight() - bottomMargin + 5.0f, width, titleFontHeight + 3.0f };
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

bool PianoRollComponent::isOnRightEdge (int index, juce::Point<float> position) const
{
    const auto bounds = noteBounds ((size_t) index);
    return position.x >= bounds.getRight() - std::min (rightEdgeWidth, bounds.getWidth() / 3.0f);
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
    return holds (selection, index);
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

    if (velocityLane != nullptr)
        velocityLane->repaint();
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

    cancelGesture();
    mouseIsDown = true;
    dragging = false;
    mouseDownPosition = event.position;
    clickOnSelected.reset();
    gesture = Gesture::rectangle;

    if (isShowing())
        grabKeyboardFocus();

    if (event.mods.isRightButtonDown())
        return;

    const auto hit = hitTestNote (event.position);

    if (hit >= 0)
    {
        pressNote (hit, event);
        return;
    }

    if (isAdditive (event))
        return;

    selection.clear();
    selectionChanged();
}

// A press on a note selects it (its chord in chord mode) and, where the roll edits,
// readies the gesture a drag starts: a press on the right edge resizes, with Alt
// changes velocities, elsewhere moves. A press on what is already selected changes the
// selection only at a release without a drag, so that a selection can be dragged whole.
void PianoRollComponent::pressNote (int hit, const juce::MouseEvent& event)
{
    const auto additive = isAdditive (event);
    const auto oneNoteOfChord = chordMode && event.mods.isAltDown();
    const auto members = chordMode && ! oneNoteOfChord ? chordOf ((size_t) hit) : std::vector<int> { hit };
    const auto allSelected = std::all_of (members.begin(), members.end(), [this] (int j) { return isSelected (j); });
    const auto editable = isEditable();

    if (editable && allSelected)
    {
        clickOnSelected = hit;
    }
    else
    {
        if (! additive)
            selection.clear();

        for (auto j : members)
        {
            if (additive && allSelected)
                removeFromSelection (j);
            else
                addToSelection (j);
        }

        std::sort (selection.begin(), selection.end());
        selectionChanged();
    }

    if (! editable)
        return;

    anchor = hit;
    if (! isSelected (hit))
        gesture = Gesture::none;
    else if (event.mods.isAltDown() && ! chordMode)
        gesture = Gesture::velocity;
    else if (isOnRightEdge (hit, event.position) && ! oneNoteOfChord)
        gesture = Gesture::resize;
    else
        gesture = Gesture::move;
}

void PianoRollComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (! interactive || ! mouseIsDown)
        return;

    if (! dragging && event.getDistanceFromDragStart() < dragThreshold)
        return;

    if (! dragging)
    {
        dragging = true;
        clickOnSelected.reset();

        if (gesture == Gesture::move || gesture == Gesture::resize || gesture == Gesture::velocity)
            startGesture (gesture, anchor);
    }

    if (gesture == Gesture::move || gesture == Gesture::resize || gesture == Gesture::velocity)
    {
        dragGesture (event);
        return;
    }

    const auto area = juce::Rectangle<float>::leftTopRightBottom (std::min (mouseDownPosition.x, event.position.x),
                                                                  std::min (mouseDownPosition.y, event.position.y),
                                                                  std::max (mouseDownPosition.x, event.position.x),
                                                                  std::max (mouseDownPosition.y, event.position.y));
    selectInRectangle (area, isAdditive (event));
    selectionChanged();
}

void PianoRollComponent::mouseUp (const juce::MouseEvent& event)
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

    if (dragging && (gesture == Gesture::move || gesture == Gesture::resize || gesture == Gesture::velocity))
    {
        finishGesture();
        return;
    }

    gesture = Gesture::none;

    // A click on a selected note without a drag: with a modifier it leaves the
    // selection, without one it becomes the selection alone.
    if (clickOnSelected.has_value() && ! dragging && interactive)
    {
        const auto hit = *clickOnSelected;
        clickOnSelected.reset();

        if (hit < 0 || (size_t) hit >= notes.size())
            return;

        const auto members = chordMode && ! event.mods.isAltDown() ? chordOf ((size_t) hit) : std::vector<int> { hit };
        if (isAdditive (event))
        {
            for (auto j : members)
                removeFromSelection (j);
        }
        else
        {
            if (selection == members)
                return;
            selection = members;
        }

        std::sort (selection.begin(), selection.end());
        selectionChanged();
    }
}

void PianoRollComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (! interactive || event.mods.isRightButtonDown() || hitTestNote (event.position) >= 0)
        return;

    drawNoteAt (event.position);
}

void PianoRollComponent::mouseMove (const juce::MouseEvent& event)
{
    const auto hit = isEditable() ? hitTestNote (event.position) : -1;
    const auto onEdge = hit >= 0 && isOnRightEdge (hit, event.position)
                     && ! (chordMode && rollEdits::chordOfNote (chords, hit) + 1 >= (int) chords.size());
    setMouseCursor (onEdge ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

bool PianoRollComponent::keyPressed (const juce::KeyPress& key)
{
    if (! interactive)
        return false;

    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();

    if (mods.isCommandDown())
    {
        const auto letter = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code);

        if (letter == 'a')
            selectAll();
        else if (letter == 'z' && mods.isShiftDown())
            { if (onRedo) onRedo(); }
        else if (letter == 'z')
            { if (onUndo) onUndo(); }
        else if (letter == 'y')
            { if (onRedo) onRedo(); }
        else
            return false;

        return true;
    }

    if (! isEditable())
        return false;

    const auto far = mods.isShiftDown();

    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        deleteSelection();
    else if (code == juce::KeyPress::leftKey)
        nudge ({ far ? -MusicalState::stepsPerBar : -1, 0 });
    else if (code == juce::KeyPress::rightKey)
        nudge ({ far ? MusicalState::stepsPerBar : 1, 0 });
    else if (code == juce::KeyPress::upKey)
        nudge ({ 0, far ? 12 : 1 });
    else if (code == juce::KeyPress::downKey)
        nudge ({ 0, far ? -12 : -1 });
    else
        return false;

    return true;
}

//==============================================================================
// The notes a gesture changes are lifted out of the kept image, which is drawn once
// without them; each step of the gesture then repaints only where they were and are.
void PianoRollComponent::startGesture (Gesture kind, int anchorIndex)
{
    gesture = kind;
    anchor = anchorIndex;
    preview = notes;
    gestureMove = {};
    gestureVelocityChange = 0;
    lifted.clear();

    if (kind == Gesture::velocity)
        return;   // the notes stay where they are; the lane shows the change

    if (chordMode)
    {
        std::vector<int> touched;
        const auto add = [&] (int c) { if (c >= 0 && (size_t) c < chords.size() && ! holds (touched, c)) touched.push_back (c); };

        if (kind == Gesture::resize)
        {
            const auto c = rollEdits::chordOfNote (chords, anchorIndex);
            add (c);
            add (c + 1);
        }
        else
        {
            for (const auto c : rollEdits::chordsOfNotes (chords, selection))
            {
                add (c - 1);
                add (c);
                add (c + 1);
            }
        }

        lifted = rollEdits::notesOfChords (chords, touched);
    }
    else
    {
        lifted = selection;
    }

    contentChanged();
}

rollEdits::Move PianoRollComponent::wantedMove (const juce::MouseEvent& event) const
{
    const auto g = grid();
    const auto dx = event.position.x - mouseDownPosition.x;
    const auto dy = event.position.y - mouseDownPosition.y;
    rollEdits::Move move { juce::roundToInt (dx / g.stepW), juce::roundToInt (-dy / g.rowH) };

    if (event.mods.isShiftDown())
    {
        if (std::abs (dx) >= std::abs (dy))
            move.semitones = 0;
        else
            move.steps = 0;
    }

    return move;
}

void PianoRollComponent::dragGesture (const juce::MouseEvent& event)
{
    const auto wanted = wantedMove (event);

    if (gesture == Gesture::velocity)
    {
        const auto base = notes[(size_t) anchor].velocity;
        dragVelocity (base + juce::roundToInt (mouseDownPosition.y - event.position.y));
        return;
    }

    if (gesture == Gesture::move)
    {
        if (chordMode)
        {
            gestureMove = rollEdits::limitChordMove (chords, selection, wanted, lowestChordPitch, highestChordPitch);
            showPreview (rollEdits::notesOf (rollEdits::movedChords (chords, selection, gestureMove), chordVelocity));
        }
        else
        {
            gestureMove = rollEdits::limitMove (notes, selection, wanted, totalSteps(), 0, 127);
            showPreview (rollEdits::moved (notes, selection, gestureMove));
        }
        return;
    }

    if (chordMode)
    {
        const auto c = rollEdits::chordOfNote (chords, anchor);
        gestureMove = { rollEdits::limitChordEnd (chords, c, wanted.steps), 0 };
        showPreview (rollEdits::notesOf (rollEdits::withChordEndMoved (chords, c, gestureMove.steps), chordVelocity));
    }
    else
    {
        gestureMove = { rollEdits::limitResize (notes, selection, wanted.steps, totalSteps()), 0 };
        showPreview (rollEdits::resized (notes, selection, gestureMove.steps));
    }
}

void PianoRollComponent::showPreview (std::vector<NoteEvent> shown)
{
    const auto g = grid();
    juce::Rectangle<float> changed;

    for (const auto i : lifted)
    {
        if ((size_t) i >= shown.size() || (size_t) i >= preview.size() || shown[(size_t) i] == preview[(size_t) i])
            continue;

        changed = changed.getUnion (boundsOf (preview[(size_t) i], g)).getUnion (boundsOf (shown[(size_t) i], g));
    }

    preview = std::move (shown);

    if (changed.isEmpty())
        return;

    lastRepaintArea = changed.expanded (2.0f).getSmallestIntegerContainer().getIntersection (getLocalBounds());
    repaint (lastRepaintArea);

    if (velocityLane != nullptr)
        velocityLane->repaint (lastRepaintArea.getX(), 0, lastRepaintArea.getWidth(), velocityLane->getHeight());
}

void PianoRollComponent::finishGesture()
{
    const auto kind = gesture;
    const auto move = gestureMove;
    const auto velocityChange = gestureVelocityChange;
    cancelGesture();

    if (anchor < 0 || (size_t) anchor >= notes.size())
        return;

    if (kind == Gesture::velocity)
    {
        if (velocityChange != 0)
            commitNotes ({ rollEdits::withVelocityChange (notes, selection, velocityChange), selection });
        return;
    }

    if (move.isNone())
        return;

    if (chordMode)
    {
        const auto c = rollEdits::chordOfNote (chords, anchor);
        auto kept = chordPitchesOf (chords, selection);
        for (auto& [chord, pitch] : kept)
            pitch += move.semitones;

        const auto edited = kind == Gesture::move ? rollEdits::movedChords (chords, selection, move)
                                                  : rollEdits::withChordEndMoved (chords, c, move.steps);
        const auto heard = NoteEvent { notes[(size_t) anchor].pitch + move.semitones, 0, 1, chordVelocity };
        commitChords (edited, kept);
        if (kind == Gesture::move)
            audition (heard);
        return;
    }

    const auto edited = rollEdits::inStartOrder (kind == Gesture::move ? rollEdits::moved (notes, selection, move)
                                                                       : rollEdits::resized (notes, selection, move.steps),
                                                 selection);

    // The note pressed, as the gesture leaves it: heard after a move, its length drawn next after a resize.
    const auto pressed = (kind == Gesture::move ? rollEdits::moved (notes, { anchor }, move)
                                                : rollEdits::resized (notes, { anchor }, move.steps))[(size_t) anchor];
    if (kind == Gesture::resize)
        drawLength = pressed.length;

    commitNotes (edited);

    if (kind == Gesture::move)
        audition (pressed);
}

void PianoRollComponent::cancelGesture()
{
    const bool hadLifted = ! lifted.empty();
    const bool hadPreview = gesture == Gesture::velocity && preview != notes;

    gesture = Gesture::none;
    lifted.clear();
    preview.clear();

    if (hadLifted)
        contentChanged();
    else if (hadPreview && velocityLane != nullptr)
        velocityLane->repaint();
}

//==============================================================================
void PianoRollComponent::startVelocityDrag (int index)
{
    if (! editsVelocity() || index < 0 || (size_t) index >= notes.size())
        return;

    if (! isSelected (index))
    {
        selection = { index };
        selectionChanged();
    }

    startGesture (Gesture::velocity, index);
}

void PianoRollComponent::dragVelocity (int velocity)
{
    if (gesture != Gesture::velocity || anchor < 0 || (size_t) anchor >= notes.size())
        return;

    gestureVelocityChange = juce::jlimit (1, 127, velocity) - notes[(size_t) anchor].velocity;
    preview = rollEdits::withVelocityChange (notes, selection, gestureVelocityChange);

    if (velocityLane != nullptr)
        velocityLane->repaint();
}

void PianoRollComponent::endVelocityDrag()
{
    if (gesture == Gesture::velocity)
        finishGesture();
}

//==============================================================================
void PianoRollComponent::drawNoteAt (juce::Point<float> position)
{
    if (! isEditable())
        return;

    const auto g = grid();
    if (position.x < leftMargin || position.x >= leftMargin + g.gridW || position.y < topMargin || position.y >= topMargin + g.gridH)
        return;

    const auto step = stepAtX (position.x);
    const auto pitch = pitchAtY (position.y);
    if (step < 0 || step >= totalSteps() || pitch < range.low || pitch > range.high)
        return;

    if (chordMode)
    {
        const auto c = rollEdits::chordAddingPitch (chords, step, pitch);
        if (c < 0 || pitch < lowestChordPitch || pitch > highestChordPitch)
            return;

        auto edited = chords;
        edited[(size_t) c].pitches.push_back (pitch);

        std::vector<std::pair<int, int>> kept;
        for (const auto p : edited[(size_t) c].pitches)
            kept.push_back ({ c, p });

        commitChords (edited, kept);
        audition ({ pitch, step, 1, chordVelocity });
        return;
    }

    const NoteEvent note { pitch, step, std::min (drawLength, totalSteps() - step), rollEdits::usualVelocity (notes, fallbackVelocity) };
    commitNotes (rollEdits::withNote (notes, note));
    audition (note);
}

void PianoRollComponent::nudge (rollEdits::Move wanted)
{
    if (selection.empty())
        return;

    const auto continues = continuesNudgeRun();

    if (chordMode)
    {
        const auto move = rollEdits::limitChordMove (chords, selection, wanted, lowestChordPitch, highestChordPitch);
        if (move.isNone())
            return;

        auto kept = chordPitchesOf (chords, selection);
        for (auto& [chord, pitch] : kept)
            pitch += move.semitones;

        commitChords (rollEdits::movedChords (chords, selection, move), kept, continues);
    }
    else
    {
        const auto move = rollEdits::limitMove (notes, selection, wanted, totalSteps(), 0, 127);
        if (move.isNone())
            return;

        const auto first = notes[(size_t) selection.front()];
        commitNotes (rollEdits::inStartOrder (rollEdits::moved (notes, selection, move), selection), continues);

        if (move.semitones != 0)
            audition ({ first.pitch + move.semitones, first.start + move.steps, first.length, first.velocity });
    }

    nudgeRun = { selection, juce::Time::getMillisecondCounter(), true };
}

bool PianoRollComponent::continuesNudgeRun() const
{
    return nudgeRun.active && nudgeRun.selection == selection
        && juce::Time::getMillisecondCounter() - nudgeRun.time < nudgeRunMilliseconds;
}

void PianoRollComponent::deleteSelection()
{
    if (selection.empty())
        return;

    if (chordMode)
    {
        const auto edited = rollEdits::withoutChordNotes (chords, selection);
        if (! edited.empty())
            commitChords (edited, {});
        return;
    }

    commitNotes ({ rollEdits::without (notes, selection), {} });
}

void PianoRollComponent::selectAll()
{
    selection.resize (notes.size());
    std::iota (selection.begin(), selection.end(), 0);
    selectionChanged();
}

//==============================================================================
void PianoRollComponent::commitNotes (const rollEdits::Notes& edited, bool continuesRun)
{
    nudgeRun.active = false;

    if (edited.notes == notes || onNotesEdited == nullptr)
        return;

    const auto before = selection;
    selection = edited.selection;

    if (! onNotesEdited (edited.notes, continuesRun))
    {
        selection.clear();
        for (const auto index : before)
            if ((size_t) index < notes.size())
                selection.push_back (index);
    }

    selectionChanged();
}

void PianoRollComponent::commitChords (const std::vector<ChordEvent>& edited, std::vector<std::pair<int, int>> kept, bool continuesRun)
{
    nudgeRun.active = false;

    // In the form the idea keeps: voicings ascending, so the notes' order is the one shown after.
    const auto ordered = handEdits::withSortedVoicings (edited);
    if (ordered == chords || onChordsEdited == nullptr)
        return;

    std::vector<int> newSelection;
    for (const auto& [c, pitch] : kept)
    {
        if (c < 0 || (size_t) c >= ordered.size())
            continue;

        const auto& pitches = ordered[(size_t) c].pitches;
        const auto found = std::find (pitches.begin(), pitches.end(), pitch);
        if (found != pitches.end())
            newSelection.push_back (rollEdits::firstNoteOf (ordered, c) + (int) std::distance (pitches.begin(), found));
    }
    std::sort (newSelection.begin(), newSelection.end());
    newSelection.erase (std::unique (newSelection.begin(), newSelection.end()), newSelection.end());

    const auto before = selection;
    selection = newSelection;

    if (! onChordsEdited (ordered, continuesRun))
    {
        selection.clear();
        for (const auto index : before)
            if ((size_t) index < notes.size())
                selection.push_back (index);
    }

    selectionChanged();
}

void PianoRollComponent::audition (const NoteEvent& note)
{
    if (onAudition)
        onAudition (note.pitch, note.velocity);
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

    for (const auto i : lifted)
        if ((size_t) i < preview.size())
            paintNote (g, boundsOf (preview[(size_t) i], geometry), isSelected (i));

    if (playheadStep >= 0)
    {
        const auto x = (float) playheadStep * geometry.stepW + leftMargin;
        g.setColour (playheadColour);
        g.drawLine (x, topMargin, x, geometry.gridH + topMargin, 2.0f);
    }

    if (const auto sounding = soundingChordLabel(); sounding >= 0)
        paintChordLabel (g, chordLabels[(size_t) sounding], geometry, true);
}

void PianoRollComponent::paintNote (juce::Graphics& g, juce::Rectangle<float> bounds, bool selected) const
{
    g.setColour (selected ? selectedNoteFill : noteFill);
    g.fillRoundedRectangle (bounds, 2.0f);

    if (selected)
    {
        g.setColour (selectedNoteOutline);
        g.drawRoundedRectangle (bounds, 2.0f, 1.0f);
    }
}

juce::Rectangle<float> PianoRollComponent::chordLabelArea (size_t index) const
{
    if (index >= chordLabels.size())
        return {};

    const auto fitted = fitChordLabel (chordLabels[index], grid(), prominentChordLabels);
    return fitted.has_value() ? fitted->area : juce::Rectangle<float>();
}

// A name is squeezed to fit its column, down to minimumLabelScale of its width, and
// left out where even that does not fit, so names never overlap.
std::optional<PianoRollComponent::FittedLabel> PianoRollComponent::fitChordLabel (const ChordLabel& label, const Grid& geometry, bool bold)
{
    auto font = juce::Font (chordFontHeight, bold ? juce::Font::bold : juce::Font::plain);
    const auto x = (float) label.start * geometry.stepW + leftMargin + 2.0f;
    const auto columnRight = (float) (label.start + label.length) * geometry.stepW + leftMargin - 2.0f;
    const auto width = font.getStringWidthFloat (label.name);
    const auto scale = width > 0.0f ? std::min (1.0f, (columnRight - x) / width) : 1.0f;

    if (scale < minimumLabelScale)
        return std::nullopt;

    font.setHorizontalScale (scale);
    return FittedLabel { font, { x, 3.0f, width * scale, chordFontHeight + 1.0f } };
}

// A chord's name at the top of its column. The part's name is below the grid, out of their row.
void PianoRollComponent::paintChordLabel (juce::Graphics& g, const ChordLabel& label, const Grid& geometry, bool sounding) const
{
    const auto fitted = fitChordLabel (label, geometry, prominentChordLabels || sounding);
    if (! fitted.has_value())
        return;

    if (sounding)
    {
        // Covers the name as the kept image shows it.
        g.setColour (rollBackground);
        g.fillRect (fitted->area.expanded (2.0f, 1.0f));
        g.setColour (soundingChordColour);
    }
    else
    {
        g.setColour (prominentChordLabels ? labelColour : labelColour.withMultipliedAlpha (faintChordAlpha));
    }

    g.setFont (fitted->font);
    g.drawText (label.name, fitted->area, juce::Justification::centredLeft, false);
}

void PianoRollComponent::paintLayer (juce::Graphics& g)
{
    const auto geometry = grid();
    const auto gridLeft = leftMargin;
    const auto gridRight = geometry.gridW + leftMargin;
    const auto gridTop = topMargin;
    const auto gridBottom = geometry.gridH + topMargin;

    g.fillAll (rollBackground);

    for (int p = range.low; p <= range.high; ++p)
    {
        const auto pitchClass = p % 12;
        g.setColour (pitchClass == 1 || pitchClass == 6 ? rowLineDark : rowLine);
        g.drawHorizontalLine ((int) rowTop (p, geometry), gridLeft, gridRight);
    }

    g.setColour (beatLine);
    for (int s = 0; s <= totalSteps(); s += 4)
        g.drawVerticalLine ((int) ((float) s * geometry.stepW + leftMargin), gridTop, gridBottom);

    for (int b = 0; b <= bars; ++b)
    {
        g.setColour (b % 4 == 0 ? barLineStrong : barLine);
        g.drawVerticalLine ((int) ((float) (b * MusicalState::stepsPerBar) * geometry.stepW + leftMargin), gridTop, gridBottom);
    }

    for (size_t i = 0; i < notes.size(); ++i)
        if (! holds (lifted, (int) i))
            paintNote (g, boundsOf (notes[i], geometry), isSelected ((int) i));

    g.setColour (labelColour);
    g.setFont (titleFontHeight);
    g.drawText (title, titleArea(), juce::Justification::centredLeft, false);

    // An octave label beside each C's row, within the grid's height.
    for (int p = cBelow (range.high); p >= range.low; p -= 12)
    {
        const auto y = juce::jlimit (topMargin + 6.0f, std::max (topMargin + 6.0f, gridBottom - 6.0f),
                                     rowTop (p, geometry) + geometry.rowH * 0.5f);
        g.drawText (juce::MidiMessage::getMidiNoteName (p, true, true, 4),
                    juce::Rectangle<float> (2.0f, y - 6.0f, 38.0f, 12.0f), juce::Justification::centredRight, true);
    }

    for (const auto& label : chordLabels)
        paintChordLabel (g, label, geometry, false);
}

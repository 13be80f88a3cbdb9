// The piano roll's gestures: selection and editing with the mouse and the keys, the
// preview a gesture draws while it lasts, and the edit its end hands to the owner.

#include "editor/PianoRollComponent.h"

#include "session/HandEdits.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
    constexpr int fallbackVelocity = 100;   // a part without notes draws at this velocity
    // Longest pause after a nudge, up to but not including this value, for the next one to count
    // as the same run.
    constexpr juce::uint32 nudgeRunMilliseconds = 1500;

    bool isAdditive (const juce::MouseEvent& event)
    {
        return event.mods.isCtrlDown() || event.mods.isShiftDown();
    }

    bool holds (const std::vector<int>& indexes, int index)
    {
        return std::find (indexes.begin(), indexes.end(), index) != indexes.end();
    }

    // The selected notes of chords as (chord, pitch) pairs, to find them again once the
    // chords are edited.
    std::vector<std::pair<int, int>> chordPitchesOf (const std::vector<ChordEvent>& chords, const std::vector<int>& notes)
    {
        // Note numbers would not survive the edit, since sorting a voicing can renumber its notes.
        // Chord indexes do survive a move or a changed end, which keep the number and order of the
        // chords.
        std::vector<std::pair<int, int>> pitches;
        for (const auto note : notes)
            if (const auto c = rollEdits::chordOfNote (chords, note); c >= 0)
                pitches.push_back ({ c, chords[(size_t) c].pitches[(size_t) (note - rollEdits::firstNoteOf (chords, c))] });
        return pitches;
    }
}

//==============================================================================
void PianoRollComponent::mouseDown (const juce::MouseEvent& event)
{
    if (! interactive)
        return;

    // Drops the lifted notes and preview of a gesture that has not ended before the state for this
    // press is set.
    cancelGesture();
    mouseIsDown = true;
    dragging = false;
    mouseDownPosition = event.position;
    clickOnSelected.reset();
    // The rectangle is the default; pressNote replaces it when a note is hit and the roll is
    // editable.
    gesture = Gesture::rectangle;

    if (isShowing())
        grabKeyboardFocus();

    // A right press never reaches the hit test. If no alternatives are shown, it keeps the
    // rectangle gesture and the selection, so a right drag selects by area even when it begins on
    // a note.
    if (event.mods.isRightButtonDown())
    {
        const auto c = chordMode && onChordAlternatives != nullptr && isEditable() ? chordAtX (event.position.x) : -1;
        if (c >= 0)
        {
            // The chord's alternatives take over the press: no rectangle follows it.
            mouseIsDown = false;
            gesture = Gesture::none;
            // The selection is set and announced before the callback, so it already names this
            // chord's notes when the alternatives are asked for.
            selection = rollEdits::notesOfChords (chords, { c });
            selectionChanged();
            onChordAlternatives (c);
        }
        return;
    }

    const auto hit = hitTestNote (event.position);

    if (hit >= 0)
    {
        pressNote (hit, event);
        return;
    }

    // With Ctrl or Shift the selection stays, so that a rectangle drawn from here can add to it.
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
    // Alt has two meanings: in chord mode it picks a single note out of its chord, elsewhere it
    // chooses the velocity gesture further down.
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
            // Removal at the press happens only in a roll that is not editable, because the branch
            // above takes the editable case and leaves it to mouseUp. A chord selected in part
            // counts as not selected, so an additive press completes it.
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
    // The order of the tests matters: outside chord mode Alt wins over the right edge. A single
    // note picked out of a chord cannot resize, since the end belongs to the whole chord, so it
    // moves even when pressed at its edge.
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

    // The threshold applies only until the drag has begun; after that the mouse may return close
    // to the press and the gesture still follows it.
    if (! dragging && event.getDistanceFromDragStart() < dragThreshold)
        return;

    if (! dragging)
    {
        // startGesture waits until here, so a plain click lifts no notes and builds no preview.
        // Clearing clickOnSelected keeps the release from being taken for a click.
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

    // Sorting the corners gives a proper rectangle for drags to the left or upwards too.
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

    if (pendingAxis)
    {
        // Moving the value out leaves the optional engaged, so it has to be reset, or the next
        // release would take over a moved-from axis.
        axis = std::move (*pendingAxis);
        pendingAxis.reset();
        contentChanged();
    }
    else if (dragging)
    {
        repaint();
    }

    // Only a dragged gesture is committed. A press released within the threshold goes on to the
    // click handling below.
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

        // The index dates from the press, so it is checked against the notes as they are at the
        // release.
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
            // A selection that already equals the click's result is not announced again.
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
    // A double click on an existing note draws nothing; a new note needs an empty spot.
    if (! interactive || event.mods.isRightButtonDown() || hitTestNote (event.position) >= 0)
        return;

    drawNoteAt (event.position);
}

void PianoRollComponent::mouseMove (const juce::MouseEvent& event)
{
    const auto hit = isEditable() ? hitTestNote (event.position) : -1;
    // The last chord's end is fixed, as limitChordEnd returns 0 for it, so its edge does not show
    // the resize cursor.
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

    // These shortcuts come before the isEditable test, so selecting all, undo and redo also work
    // in a roll that cannot be edited. Returning false lets JUCE offer the key to the parent
    // components.
    if (mods.isCommandDown())
    {
        // Lowering the letter makes the tests independent of Shift and of the key code's case.
        // Because of that, Shift with z has to be tested before plain z, or redo would never be
        // reached.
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

    if (code == juce::KeyPress::returnKey && chordMode && onChordAlternatives != nullptr)
    {
        // chordsOfNotes returns ascending indexes, so with several chords selected the earliest
        // one is opened.
        const auto selected = rollEdits::chordsOfNotes (chords, selection);
        if (selected.empty())
            return false;

        onChordAlternatives (selected.front());
        return true;
    }

    // Shift asks for a bar or for twelve up or down, but nudge limits it to what fits: in a
    // melody, a selection whose earliest note starts at step 2 moves left by two.
    const auto far = mods.isShiftDown();

    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        deleteSelection();
    else if (code == juce::KeyPress::leftKey)
        nudge ({ far ? -MusicalState::stepsPerBar : -1, 0 });
    else if (code == juce::KeyPress::rightKey)
        nudge ({ far ? MusicalState::stepsPerBar : 1, 0 });
    else if (code == juce::KeyPress::upKey)
        nudge ({ 0, far && ! isLaneMode() ? 12 : 1 });
    else if (code == juce::KeyPress::downKey)
        nudge ({ 0, far && ! isLaneMode() ? -12 : -1 });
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
    // The preview starts as a copy of the notes, so the first showPreview has positions to compare
    // with.
    preview = notes;
    gestureMove = {};
    gestureVelocityChange = 0;
    lifted.clear();

    // As nothing is lifted here, cancelGesture later sees an empty list and repaints the lane
    // alone.
    if (kind == Gesture::velocity)
        return;   // the notes stay where they are; the lane shows the change

    if (chordMode)
    {
        std::vector<int> touched;
        // Skips indexes without a chord and repeated ones, so the calls below can ask for c - 1
        // and c + 1 at either end.
        const auto add = [&] (int c) { if (c >= 0 && (size_t) c < chords.size() && ! holds (touched, c)) touched.push_back (c); };

        if (kind == Gesture::resize)
        {
            const auto c = rollEdits::chordOfNote (chords, anchorIndex);
            // A changed end also changes the next chord's start, so the notes of both chords are
            // redrawn.
            add (c);
            add (c + 1);
        }
        else
        {
            // The chords on either side share the moved boundaries and change length. Choosing
            // chord 2 of five lifts the notes of chords 1, 2 and 3.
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

rollEdits::Move PianoRollComponent::limitedMove (const std::vector<int>& chosen, rollEdits::Move wanted) const
{
    // Pitches become row numbers first, so the limits are rows 0 to size - 1 and the semitones of
    // the returned move count rows. movedNotes has to be given that same unit.
    return rollEdits::limitMove (axis.rows.inRows (notes), chosen, wanted, totalSteps(), 0, axis.rows.size() - 1);
}

std::vector<NoteEvent> PianoRollComponent::movedNotes (const std::vector<int>& chosen, rollEdits::Move move) const
{
    // The move is added to row numbers and the result turned back into pitches, so a step of one
    // always lands on the neighbouring row.
    return axis.rows.inPitches (rollEdits::moved (axis.rows.inRows (notes), chosen, move));
}

rollEdits::Move PianoRollComponent::wantedMove (const juce::MouseEvent& event) const
{
    const auto g = grid();
    const auto dx = event.position.x - mouseDownPosition.x;
    const auto dy = event.position.y - mouseDownPosition.y;
    // Distances run from the press, not from the last event, so rounding errors do not add up.
    // Screen y grows downwards, hence the minus. With steps 10 wide and rows 12 high, 26 right and
    // 13 up give 3 steps and 1 semitone.
    rollEdits::Move move { juce::roundToInt (dx / g.stepW), juce::roundToInt (-dy / g.rowH) };

    if (event.mods.isShiftDown())
    {
        // Shift keeps the direction with the larger distance in pixels, and time when both are
        // equal. It is decided anew for each event, so the direction can change during a drag.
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
        // One pixel is one unit of velocity, upwards being louder: from a velocity of 90, 20
        // pixels up ask for 110.
        const auto base = notes[(size_t) anchor].velocity;
        dragVelocity (base + juce::roundToInt (mouseDownPosition.y - event.position.y));
        return;
    }

    if (gesture == Gesture::move)
    {
        if (chordMode)
        {
            // Each event starts again from the unchanged chords and selection, never from the last
            // preview, so dragging back restores the first picture. The limited move is kept for
            // finishGesture, which applies it to the real chords.
            gestureMove = rollEdits::limitChordMove (chords, selection, wanted, lowestChordPitch, highestChordPitch);
            showPreview (rollEdits::notesOf (rollEdits::movedChords (chords, selection, gestureMove), chordVelocity));
        }
        else
        {
            gestureMove = limitedMove (selection, wanted);
            showPreview (movedNotes (selection, gestureMove));
        }
        return;
    }

    if (chordMode)
    {
        const auto c = rollEdits::chordOfNote (chords, anchor);
        // The semitones stay 0, so a resize that comes back to its starting length counts as no
        // move at the end.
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

    // Old and new notes are compared index by index, which works because the edits behind a
    // preview leave the notes in their places. The changed area covers where each note was as well
    // as where it is now, so no trace stays behind.
    for (const auto i : lifted)
    {
        if ((size_t) i >= shown.size() || (size_t) i >= preview.size() || shown[(size_t) i] == preview[(size_t) i])
            continue;

        changed = changed.getUnion (boundsOf (preview[(size_t) i], g)).getUnion (boundsOf (shown[(size_t) i], g));
    }

    // The preview is replaced even when nothing needs repainting, so the next comparison starts
    // from the latest notes.
    preview = std::move (shown);

    if (changed.isEmpty())
        return;

    // The margin of two pixels is added before rounding outwards and clipping to the component.
    lastRepaintArea = changed.expanded (2.0f).getSmallestIntegerContainer().getIntersection (getLocalBounds());
    repaint (lastRepaintArea);

    // The lane repaints the same columns over its full height, since a note's place in time shows
    // there too.
    if (velocityLane != nullptr)
        velocityLane->repaint (lastRepaintArea.getX(), 0, lastRepaintArea.getWidth(), velocityLane->getHeight());
}

void PianoRollComponent::finishGesture()
{
    const auto kind = gesture;
    const auto move = gestureMove;
    const auto velocityChange = gestureVelocityChange;
    // The kind is copied first because cancelGesture sets gesture to none. Cancelling before the
    // commit means that the owner's callback runs with no lifted notes or preview left.
    cancelGesture();

    if (anchor < 0 || (size_t) anchor >= notes.size())
        return;

    if (kind == Gesture::velocity)
    {
        // Velocities do not affect the order of the notes, so the selection can be handed on with
        // the same indexes.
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
        // The pairs have to name the pitches as they are after the edit, or commitChords would not
        // find them. For a resize the semitones are 0 and the pairs stay as they are.
        for (auto& [chord, pitch] : kept)
            pitch += move.semitones;

        const auto edited = kind == Gesture::move ? rollEdits::movedChords (chords, selection, move)
                                                  : rollEdits::withChordEndMoved (chords, c, move.steps);
        // Built before the commit, while anchor still names the pressed note. audition uses just
        // the pitch and velocity, so the start and length are fillers.
        const auto heard = NoteEvent { notes[(size_t) anchor].pitch + move.semitones, 0, 1, chordVelocity };
        commitChords (edited, kept);
        if (kind == Gesture::move)
            audition (heard);
        return;
    }

    const auto edited = rollEdits::inStartOrder (kind == Gesture::move ? movedNotes (selection, move)
                                                                       : rollEdits::resized (notes, selection, move.steps),
                                                 selection);

    // The note pressed, as the gesture leaves it: heard after a move, its length drawn next after a resize.
    const auto pressed = (kind == Gesture::move ? movedNotes ({ anchor }, move)
                                                : rollEdits::resized (notes, { anchor }, move.steps))[(size_t) anchor];
    if (kind == Gesture::resize)
        drawLength = pressed.length;

    // The pressed note is worked out before this call, because the commit may replace the notes
    // and anchor is an index into the old ones.
    commitNotes (edited);

    if (kind == Gesture::move)
        audition (pressed);
}

void PianoRollComponent::cancelGesture()
{
    // Both flags are read before the clearing, and contentChanged comes after it, so that the
    // redrawn image holds the formerly lifted notes again. A call with no gesture under way
    // redraws nothing.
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

    // A note that is already selected keeps the whole selection, so its other notes change
    // velocity along with it; any other note becomes the selection alone.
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

    // The limit applies to the anchor's velocity and the rest follow by the same difference. For
    // an anchor at 90 and a wanted 140 the change is 37, which takes a note at 60 to 97 and one at
    // 100 to 127.
    gestureVelocityChange = juce::jlimit (1, 127, velocity) - notes[(size_t) anchor].velocity;
    preview = rollEdits::withVelocityChange (notes, selection, gestureVelocityChange);

    if (velocityLane != nullptr)
        velocityLane->repaint();
}

void PianoRollComponent::endVelocityDrag()
{
    // Without a velocity gesture under way this does nothing, so an end whose start was turned
    // down is harmless.
    if (gesture == Gesture::velocity)
        finishGesture();
}

//==============================================================================
void PianoRollComponent::drawNoteAt (juce::Point<float> position)
{
    if (! isEditable())
        return;

    const auto g = grid();
    // The right and bottom edges are excluded, so a position exactly on them belongs to no step or
    // row.
    if (position.x < g.left || position.x >= g.left + g.gridW || position.y < topMargin || position.y >= topMargin + g.gridH)
        return;

    const auto step = stepAtX (position.x);
    const auto row = rowAtY (position.y);
    if (step < 0 || step >= totalSteps() || row < axis.shown.low || row > axis.shown.high)
        return;

    const auto pitch = axis.rows.pitchOf (row);

    if (chordMode)
    {
        const auto c = rollEdits::chordAddingPitch (chords, step, pitch);
        // A chord that already has the pitch also gives -1, so a voicing never gets the same pitch
        // twice from here.
        if (c < 0 || pitch < lowestChordPitch || pitch > highestChordPitch)
            return;

        auto edited = chords;
        edited[(size_t) c].pitches.push_back (pitch);

        std::vector<std::pair<int, int>> kept;
        // The whole chord ends up selected, the new pitch included. It may stand last for now, as
        // commitChords sorts the voicings.
        for (const auto p : edited[(size_t) c].pitches)
            kept.push_back ({ c, p });

        commitChords (edited, kept);
        audition ({ pitch, step, 1, chordVelocity });
        return;
    }

    // The length is cut at the idea's end: a drawLength of 8 at step 12 of 16 gives 4.
    const NoteEvent note { pitch, step, std::min (drawLength, totalSteps() - step), rollEdits::usualVelocity (notes, fallbackVelocity) };
    commitNotes (rollEdits::withNote (notes, note));
    audition (note);
}

void PianoRollComponent::nudge (rollEdits::Move wanted)
{
    if (selection.empty())
        return;

    // Asked before the commit, because commitNotes and commitChords both set nudgeRun.active to
    // false.
    const auto continues = continuesNudgeRun();

    if (chordMode)
    {
        const auto move = rollEdits::limitChordMove (chords, selection, wanted, lowestChordPitch, highestChordPitch);
        if (move.isNone())
            return;

        // Taken from the chords before the edit, while the selection still fits them, and then
        // shifted to the pitches the notes will have.
        auto kept = chordPitchesOf (chords, selection);
        for (auto& [chord, pitch] : kept)
            pitch += move.semitones;

        commitChords (rollEdits::movedChords (chords, selection, move), kept, continues);
    }
    else
    {
        const auto move = limitedMove (selection, wanted);
        if (move.isNone())
            return;

        const auto moved = movedNotes (selection, move);
        // moved keeps the notes' places, so the old selection still fits it. The note is copied
        // before the commit, which can change the selection.
        const auto first = moved[(size_t) selection.front()];
        commitNotes (rollEdits::inStartOrder (moved, selection), continues);

        if (move.semitones != 0)
            audition (first);
    }

    // Set last, because the commit ends the run and may renumber the selection. The next nudge
    // compares itself with the selection as it stands now.
    nudgeRun = { selection, juce::Time::getMillisecondCounter(), true };
}

bool PianoRollComponent::continuesNudgeRun() const
{
    // The time counts from the latest nudge, so steady key presses can extend a run without end. A
    // different selection ends it at once, and so does a pause of 1500 milliseconds.
    return nudgeRun.active && nudgeRun.selection == selection
        && juce::Time::getMillisecondCounter() - nudgeRun.time < nudgeRunMilliseconds;
}

void PianoRollComponent::deleteSelection()
{
    if (selection.empty())
        return;

    if (chordMode)
    {
        // Deleting every chord is handed on too (as no chords), for the owner to refuse and say why.
        commitChords (rollEdits::withoutChordNotes (chords, selection), {});
        return;
    }

    // The selected notes are gone and the indexes of those behind them have shifted, so nothing
    // stays selected.
    commitNotes ({ rollEdits::without (notes, selection), {} });
}

void PianoRollComponent::selectAll()
{
    selection.resize (notes.size());
    std::iota (selection.begin(), selection.end(), 0);
    selectionChanged();
}

//==============================================================================
void PianoRollComponent::commitNotes (const rollEdits::Notes& wanted, bool continuesRun)
{
    // Every commit ends the run; nudge marks it active again after its own commit.
    nudgeRun.active = false;

    // In the form the idea keeps, so that the selection names the notes shown after.
    const auto edited = rollEdits::settled (wanted.notes, wanted.selection);
    // An edit that changes nothing once settled does not reach the owner and leaves the selection
    // alone.
    if (edited.notes == notes || onNotesEdited == nullptr)
        return;

    const auto before = selection;
    // Set before the callback, so that the selection already fits the new notes if the owner
    // passes them back during it. A false return means the edit was refused and the old selection
    // is restored.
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
    // Each pair is looked up in the sorted voicing. If chord 1 begins at note 3 and sounds { 60,
    // 64, 67 }, the pair (1, 64) gives note 4; a pitch no longer there drops out.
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
    // Two pairs can meet on one pitch, as when a moved note lands on another selected one; find
    // then returns the same place twice.
    newSelection.erase (std::unique (newSelection.begin(), newSelection.end()), newSelection.end());

    const auto before = selection;
    selection = newSelection;

    // As with notes, a refusal brings back the earlier selection, less the indexes that name no
    // note now.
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

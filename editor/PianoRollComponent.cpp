/*
 * Draws a piano or drum roll and tells which note, row, step or chord lies where. Content enters
 * through setNotes, setDrumNotes or setChords, which meet in show; what changes the still picture
 * ends in contentChanged, which drops the kept image. paint renders that image anew through
 * paintLayer when it is gone or its pixel size no longer fits, then draws over it what moves:
 * lifted notes, the play head and the marked chord names. Painting and hit testing take their
 * measures from grid, so both follow the component's size and the axis.
 */
#include "editor/PianoRollComponent.h"

#include "analysis/ChordDegrees.h"
#include "analysis/ChordNaming.h"
#include "editor/Theme.h"
#include "export/MidiFileBuilder.h"

#include <algorithm>
#include <cmath>

namespace
{
    const juce::Colour rollBackground { 0xff101216 };
    const juce::Colour rowLineDark { 0xff1a1d22 };     // the rows of C# and F#
    const juce::Colour rowLine { 0xff262a31 };
    const juce::Colour laneBand { 0xff14171c };        // every other drum lane
    // Bound by reference, so nothing is read from Theme while static objects are still being
    // constructed, in an order that is not fixed across source files.
    const juce::Colour& beatLine = Theme::gridLine;
    const juce::Colour barLineStrong { 0xff555b66 };   // every fourth bar
    const juce::Colour barLine { 0xff2b3038 };
    const juce::Colour& noteFill = Theme::noteFill;
    const juce::Colour& selectedNoteFill = Theme::selectedNote;
    const juce::Colour selectedNoteOutline { 0xffffefb0 };
    const juce::Colour& playheadColour = Theme::selectedNote;
    const juce::Colour labelColour { 0xffc4c8d0 };
    const juce::Colour& soundingChordColour = Theme::selectedNote;

    constexpr float titleFontHeight = 11.0f;
    constexpr float laneFontHeight = 10.0f;       // lane names, where the lanes are high enough
    constexpr float smallestLaneFontHeight = 7.5f;
    constexpr float chordFontHeight = 11.0f;
    constexpr float degreeFontHeight = 10.0f;    // a chord's degree, under its name
    constexpr float degreeAlpha = 0.9f;
    constexpr float faintChordAlpha = 0.5f;
    constexpr float minimumLabelScale = 0.6f;   // a chord's name is squeezed no narrower
    constexpr int rangeMargin = 2;        // semitones kept free above and below the notes
    constexpr int smallestSpan = 18;      // 1.5 octaves
    constexpr int emptyLow = 48, emptyHigh = 72;
    constexpr float rightEdgeWidth = 6.0f;

    // The C at or below a pitch.
    int cBelow (int pitch) { return pitch - ((pitch % 12) + 12) % 12; }

    // Both rectangles have an area and each starts before the other ends, on both axes.
    bool overlaps (juce::Rectangle<float> a, juce::Rectangle<float> b)
    {
        // The comparisons are strict: spans from 0 to 10 and from 10 to 20 only touch and do not
        // overlap, and a selection rectangle without width or height catches nothing.
        return a.getWidth() > 0.0f && a.getHeight() > 0.0f && b.getWidth() > 0.0f && b.getHeight() > 0.0f
            && a.getX() < b.getRight() && b.getX() < a.getRight()
            && a.getY() < b.getBottom() && b.getY() < a.getBottom();
    }

    bool holds (const std::vector<int>& indexes, int index)
    {
        return std::find (indexes.begin(), indexes.end(), index) != indexes.end();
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
    "Arrows: move by a step or a semitone, in Drums a lane (Shift: a bar or an octave)\n"
    "Ctrl/Cmd+A: select all; Ctrl/Cmd+Z: undo; Ctrl/Cmd+Shift+Z: redo\n"
    "Ctrl+click, Shift+click or a rectangle: select several notes for REGENERATE SELECTION\n"
    "Chords: right-click a chord (or Return on a selected one) for other chords in its place";

std::vector<PianoRollComponent::ChordLabel> PianoRollComponent::chordLabelsFor (const std::vector<ChordEvent>& chords, std::int32_t key, Mode mode)
{
    std::vector<ChordLabel> labels;
    // The degrees come in chord order, one for each chord, so the loop can read them by the
    // chord's own index.
    const auto degrees = quillfold::chordDegrees (chords, key, mode);

    for (size_t c = 0; c < chords.size(); ++c)
        labels.push_back ({ chords[c].start, chords[c].length, quillfold::chordName (chords[c], key, mode), degrees[c] });

    return labels;
}

PianoRollComponent::PitchRange PianoRollComponent::pitchRangeFor (const std::vector<NoteEvent>& notes)
{
    if (notes.empty())
        return { emptyLow, emptyHigh };

    const auto [lowest, highest] = std::minmax_element (notes.begin(), notes.end(),
                                                        [] (const NoteEvent& a, const NoteEvent& b) { return a.pitch < b.pitch; });
    const auto lo = lowest->pitch, hi = highest->pitch;
    // Both ends rest on a C unless cut at 0 or 127. Adding 11 before cBelow gives the C at or
    // above the highest note and its margin: notes from 62 to 64 start at cBelow (60) = 60 and end
    // at cBelow (77) = 72.
    PitchRange r { std::max (0, cBelow (lo - rangeMargin)), std::min (127, cBelow (hi + rangeMargin + 11)) };

    // Widen by whole octaves on the side with less room, keeping the notes centred.
    while (r.high - r.low < smallestSpan)
    {
        const bool canRise = r.high < 127, canFall = r.low > 0;

        // Going on from 60 to 72, a span of 12: 8 semitones are free above note 64 and 2 below
        // note 62, so the low end falls to 48, and a span of 24 ends the loop.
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
    // Promises JUCE that paint covers each pixel, so that nothing behind the roll is drawn; the
    // fillAll in paintLayer keeps that promise.
    setOpaque (true);
    setWantsKeyboardFocus (true);
    setTooltip (keyHelp);
}

PianoRollComponent::~PianoRollComponent() = default;

//==============================================================================
PianoRollComponent::Axis PianoRollComponent::axisFor (const std::vector<NoteEvent>& notes, bool lanes)
{
    // On the keyboard a row number is the pitch itself, so the pitch range serves as the range of
    // rows.
    if (! lanes)
        return { RollRows::keyboard(), pitchRangeFor (notes), leftMargin };

    Axis a { RollRows::drumLanes (notes), {}, leftMargin };
    // Both ends are inclusive, and lane 0 is the lowest on screen, as rowTop counts down from
    // shown.high.
    a.shown = { 0, a.rows.size() - 1 };

    const juce::Font font (laneFontHeight);
    // The strip grows to the longest lane name plus 10 pixels, measured at the largest lane font,
    // and never gets narrower than leftMargin.
    for (int row = 0; row < a.rows.size(); ++row)
        a.stripWidth = std::max (a.stripWidth, std::ceil (font.getStringWidthFloat (a.rows.nameOf (row))) + 10.0f);

    return a;
}

void PianoRollComponent::setNotes (const std::vector<NoteEvent>& newNotes, int newBars, bool newChordMode)
{
    show (newNotes, newBars, newChordMode, false);
}

void PianoRollComponent::setDrumNotes (const std::vector<NoteEvent>& newNotes, int newBars)
{
    show (newNotes, newBars, false, true);
}

void PianoRollComponent::show (const std::vector<NoteEvent>& newNotes, int newBars, bool newChordMode, bool lanes)
{
    // Ends a gesture while the notes it began on are still in place, because lifted holds indexes
    // into them.
    cancelGesture();

    notes = newNotes;
    // feel is matched to the notes by index, so the old one cannot stay. Callers have to set the
    // feel again after the notes, not before.
    feel.clear();
    chordMode = newChordMode;
    bars = std::max (1, newBars);
    if (! chordMode)
        chords.clear();

    // The selection survives new notes by index, not by identity: with 4 notes left, index 5 is
    // dropped, while index 2 stays and means whichever note is third now.
    const auto count = (int) notes.size();
    selection.erase (std::remove_if (selection.begin(), selection.end(),
                                     [count] (int i) { return i < 0 || i >= count; }),
                     selection.end());

    // The grid under a press stays put, so a drag keeps hitting what it shows.
    auto newAxis = axisFor (notes, lanes);
    if (mouseIsDown)
        pendingAxis = std::move (newAxis);
    else
        axis = std::move (newAxis);

    contentChanged();
}

void PianoRollComponent::setChords (const std::vector<ChordEvent>& newChords, int newBars)
{
    // Showing the notes in chord mode keeps show from clearing chords, and the list they were made
    // from then replaces the old one. chordAtX and chordColumn read the chords, hit testing the
    // notes.
    setNotes (rollEdits::notesOf (newChords, chordVelocity), newBars, true);
    chords = newChords;
}

std::vector<NoteFeel> PianoRollComponent::feelFor (const MusicalState& state, Part part)
{
    if (part != Part::Chords)
        return ideaFeel::feelOfPart (state, part);

    // One per pitch of every chord, in chord order, as setChords shows them.
    std::vector<NoteFeel> ofChords;
    // Flattened so that the index of a feel is the index of its note: after a chord of three
    // pitches, the next chord's first feel is at 3.
    for (const auto& chordFeel : ideaFeel::feelOfChords (state))
        ofChords.insert (ofChords.end(), chordFeel.begin(), chordFeel.end());
    return ofChords;
}

void PianoRollComponent::setFeel (std::vector<NoteFeel> newFeel)
{
    // An empty feel means the notes are drawn as written. A list that moves nothing, or whose size
    // does not fit the present notes, is turned into that, so soundingBoundsOf never pairs a note
    // with another one's feel.
    const bool straight = std::all_of (newFeel.begin(), newFeel.end(), [] (const NoteFeel& f) { return f.isStraight(); });
    if (newFeel.size() != notes.size() || straight)
        newFeel.clear();

    // Setting the same feel again would otherwise render the kept image anew for nothing.
    if (newFeel == feel)
        return;

    feel = std::move (newFeel);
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

void PianoRollComponent::setChordDegreesShown (bool shouldShow)
{
    if (degreesShown == shouldShow)
        return;

    degreesShown = shouldShow;
    contentChanged();
}

int PianoRollComponent::soundingChordLabel() const noexcept
{
    if (playheadStep < 0)
        return -1;

    // The end is exclusive: a chord at step 16 with a length of 16 sounds on steps 16 to 31, and
    // step 32 belongs to the next. A gap between chords gives -1.
    for (size_t i = 0; i < chordLabels.size(); ++i)
        if (playheadStep >= chordLabels[i].start && playheadStep < chordLabels[i].start + chordLabels[i].length)
            return (int) i;

    return -1;
}

void PianoRollComponent::setPlayhead (float position)
{
    // A position of -0.5 becomes step 0 and shows the play head; hiding it takes -1 or less.
    const auto step = (int) position;   // truncates toward zero

    // The timer calls this 30 times a second; an unchanged play head needs no repaint.
    if (step == playheadStep)
        return;

    // A plain repaint is enough here: the play head and the sounding chord's name are drawn over
    // the kept image, which stays valid.
    playheadStep = step;
    repaint();
}

void PianoRollComponent::setKeysChord (int labelIndex)
{
    if (labelIndex == keysChord)
        return;

    keysChord = labelIndex;
    repaint();
}

void PianoRollComponent::clearSelection()
{
    if (selection.empty())
        return;

    selection.clear();
    selectionChanged();
}

// Takes indexes in any order: with 8 notes, 5, 2, 2 and 99 become 2 and 5. Unlike clearSelection
// it does not run onSelectionChanged, so a caller that needs others to know must tell them.
void PianoRollComponent::setSelection (const std::vector<int>& indexes)
{
    selection.clear();

    for (auto index : indexes)
        if (index >= 0 && (size_t) index < notes.size())
            selection.push_back (index);

    // std::unique removes only equal neighbours, so the sort has to come first.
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

    // In chord mode the edits are reported as chords, so notes shown without a chord list behind
    // them cannot be edited.
    return chordMode ? (onChordsEdited != nullptr && ! chords.empty()) : onNotesEdited != nullptr;
}

//==============================================================================
PianoRollComponent::Grid PianoRollComponent::grid() const
{
    // Worked out anew on each call, so there is no stored geometry to go stale after a resize or a
    // change of axis. The floor of 10 pixels keeps the row height and step width above zero, by
    // which rowAtY and stepAtX divide.
    Grid g;
    g.left = axis.stripWidth;
    g.gridW = std::max (10.0f, (float) getWidth() - g.left - rightMargin);
    g.gridH = std::max (10.0f, (float) getHeight() - topMargin - bottomMargin);
    // The range includes both ends, hence the + 1: from 48 to 72 there are 25 rows, each 10 pixels
    // high in a grid of 250.
    g.rowH = g.gridH / (float) (axis.shown.high - axis.shown.low + 1);
    g.stepW = g.gridW / (float) totalSteps();
    return g;
}

float PianoRollComponent::rowTop (int pitch, const Grid& g) const
{
    // Rows count upwards and y downwards, so shown.high sits at topMargin and the row below it
    // starts one rowH further down.
    return (float) (axis.shown.high - axis.rows.rowOf (pitch)) * g.rowH + topMargin;
}

PianoRollComponent::PitchRange PianoRollComponent::getPitchRange() const noexcept
{
    return { axis.rows.pitchOf (axis.shown.low), axis.rows.pitchOf (axis.shown.high) };
}

float PianoRollComponent::xOfStep (float step) const noexcept
{
    const auto g = grid();
    return step * g.stepW + g.left;
}

float PianoRollComponent::yOfPitch (int pitch) const noexcept
{
    const auto g = grid();
    return rowTop (pitch, g) + g.rowH * 0.5f;
}

int PianoRollComponent::stepAtX (float x) const noexcept
{
    const auto g = grid();
    // floor rather than a cast, which would turn the spot just left of the grid into step 0
    // instead of -1. The result is not limited to the grid; callers check it.
    return (int) std::floor ((x - g.left) / g.stepW);
}

int PianoRollComponent::rowAtY (float y) const noexcept
{
    // As in stepAtX the result may lie outside the shown rows: a point just above the grid gives
    // shown.high + 1.
    return axis.shown.high - (int) std::floor ((y - topMargin) / grid().rowH);
}

int PianoRollComponent::pitchAtY (float y) const noexcept
{
    return axis.rows.pitchOf (rowAtY (y));
}

int PianoRollComponent::chordAtX (float x) const noexcept
{
    const auto g = grid();
    // Keeps the label strip and the right margin from counting as part of a chord.
    if (x < g.left || x >= g.left + g.gridW)
        return -1;

    const auto step = stepAtX (x);
    for (size_t c = 0; c < chords.size(); ++c)
        if (step >= chords[c].start && step < chords[c].start + chords[c].length)
            return (int) c;

    return -1;
}

juce::Rectangle<int> PianoRollComponent::chordColumn (int chordIndex) const
{
    if (chordIndex < 0 || (size_t) chordIndex >= chords.size())
        return {};

    const auto& chord = chords[(size_t) chordIndex];
    const auto left = xOfStep ((float) chord.start);
    const auto right = xOfStep ((float) (chord.start + chord.length));
    // Reaches from the top of the component, so that it takes in the chord's name, to the grid's
    // bottom, and is rounded outwards to whole pixels.
    return juce::Rectangle<float>::leftTopRightBottom (left, 0.0f, right, topMargin + grid().gridH).getSmallestIntegerContainer();
}

// The note's written place, one pixel in from its cell on each side so that neighbours stay apart:
// 4 steps of 10 pixels give a width of 38. The lower limits keep short notes visible in a small
// roll.
juce::Rectangle<float> PianoRollComponent::boundsOf (const NoteEvent& note, const Grid& g) const
{
    return { (float) note.start * g.stepW + g.left + 1.0f,
             rowTop (note.pitch, g) + 1.0f,
             std::max (2.0f, (float) note.length * g.stepW - 2.0f),
             std::max (3.0f, g.rowH - 2.0f) };
}

// Hit testing and rectangle selection use this written place, while paintLayer draws the note
// where it sounds, so the two differ once a feel is set. The index must be valid.
juce::Rectangle<float> PianoRollComponent::noteBounds (size_t index) const
{
    return boundsOf (notes[index], grid());
}

juce::Rectangle<float> PianoRollComponent::soundingBoundsOf (size_t index, const Grid& g) const
{
    auto bounds = boundsOf (notes[index], g);
    if (index >= feel.size())
        return bounds;

    // The written rectangle's ends moved by the feel, a step being 120 ticks.
    const auto ticksWide = g.stepW / (float) ideaFeel::ticksPerStep;
    // With steps 12 pixels wide a tick is 0.1 pixel, so a start 30 ticks late moves the left edge
    // 3 pixels to the right. Each end moves by itself, which can shorten the note; the width stops
    // at 2.
    const auto left = bounds.getX() + (float) feel[index].startTicks * ticksWide;
    const auto right = bounds.getRight() + (float) feel[index].endTicks * ticksWide;
    return bounds.withX (left).withWidth (std::max (2.0f, right - left));
}

juce::Rectangle<float> PianoRollComponent::soundingBounds (size_t index) const
{
    return soundingBoundsOf (index, grid());
}

juce::Rectangle<float> PianoRollComponent::titleArea() const
{
    const auto width = juce::Font (titleFontHeight).getStringWidthFloat (title) + 2.0f;
    return { 4.0f, 2.0f, width, titleFontHeight + 3.0f };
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
    // A note 30 pixels wide has an edge of 6, one of 9 pixels an edge of 3, which leaves two
    // thirds of a short note for moving it. Only x is tested, so the caller must already know that
    // the point is on the note.
    return position.x >= bounds.getRight() - std::min (rightEdgeWidth, bounds.getWidth() / 3.0f);
}

// Finds a chord's notes by their equal start and length, the note itself included, in ascending
// order of index.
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

// Changes only the selection; it neither runs onSelectionChanged nor repaints, which is left to
// the caller.
void PianoRollComponent::selectInRectangle (juce::Rectangle<float> area, bool additive)
{
    if (! additive)
        selection.clear();

    for (size_t i = 0; i < notes.size(); ++i)
    {
        if (! overlaps (noteBounds (i), area))
            continue;

        // One touched note brings in its whole chord. The other members may be touched as well,
        // and addToSelection leaves out those already there.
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

    // The selected notes' colours are part of the kept image, so a new selection has to drop it.
    contentChanged();
}

void PianoRollComponent::contentChanged()
{
    // Only marks the image as gone. Several changes before the next paint therefore cost one
    // rendering between them.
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
void PianoRollComponent::paint (juce::Graphics& g)
{
    // The image is kept in physical pixels so that it stays sharp on a scaled display: 400 wide at
    // a factor of 1.5 makes 600. An image needs at least one pixel each way.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixelW = juce::jmax (1, juce::roundToInt ((float) getWidth() * scale));
    const auto pixelH = juce::jmax (1, juce::roundToInt ((float) getHeight() * scale));

    if (! layer.isValid() || layer.getWidth() != pixelW || layer.getHeight() != pixelH)
    {
        // The pixels are left uncleared, as paintLayer starts by filling all of them.
        layer = juce::Image (juce::Image::RGB, pixelW, pixelH, false);
        juce::Graphics lg (layer);
        // The factor comes from the rounded pixel size, not from scale: 333 wide at 1.25 is
        // rounded to 416, and 416 / 333 makes the drawing end exactly at the image's edge.
        lg.addTransform (juce::AffineTransform::scale ((float) pixelW / (float) juce::jmax (1, getWidth()),
                                                       (float) pixelH / (float) juce::jmax (1, getHeight())));
        paintLayer (lg);
    }

    // At equal sizes the image is copied without being rescaled.
    if (pixelW == getWidth() && pixelH == getHeight())
        g.drawImageAt (layer, 0, 0);
    else
        g.drawImage (layer, getLocalBounds().toFloat());

    const auto geometry = grid();

    // Notes being dragged are missing from the kept image and drawn here from preview, so a drag
    // need not render the image again. They show at their written place, without the feel.
    for (const auto i : lifted)
        if ((size_t) i < preview.size())
            paintNote (g, boundsOf (preview[(size_t) i], geometry), isSelected (i));

    if (playheadStep >= 0)
    {
        const auto x = (float) playheadStep * geometry.stepW + geometry.left;
        g.setColour (playheadColour);
        g.drawLine (x, topMargin, x, geometry.gridH + topMargin, 2.0f);
    }

    const auto sounding = soundingChordLabel();
    if (sounding >= 0)
        paintChordLabel (g, chordLabels[(size_t) sounding], geometry, true);
    // A chord that sounds has been drawn just above and is not painted a second time. The index is
    // checked because the labels may have been replaced since it was set.
    if (keysChord >= 0 && keysChord != sounding && (size_t) keysChord < chordLabels.size())
        paintChordLabel (g, chordLabels[(size_t) keysChord], geometry, true);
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

    // Measured with the weight the kept image uses, not the bold of a sounding chord. A name that
    // was left out gives an empty area.
    const auto fitted = fitChordLabel (chordLabels[index], grid(), prominentChordLabels);
    return fitted.has_value() ? fitted->area : juce::Rectangle<float>();
}

juce::Rectangle<float> PianoRollComponent::chordDegreeArea (size_t index) const
{
    if (index >= chordLabels.size())
        return {};

    const auto fitted = fitChordLabel (chordLabels[index], grid(), prominentChordLabels);
    return fitted.has_value() && fitted->degree.has_value() ? fitted->degree->area : juce::Rectangle<float>();
}

// A name is squeezed to fit its column, down to minimumLabelScale of its width, and
// left out where even that does not fit, so names never overlap. The degree, where the roll
// shows them, goes under the name at the top of the grid, in the rows the pitch axis keeps
// free above the notes: squeezed alike, and left out where it would touch a note or not fit
// the column; a name left out takes its degree with it.
std::optional<PianoRollComponent::FittedLabel> PianoRollComponent::fitChordLabel (const ChordLabel& label, const Grid& geometry, bool bold) const
{
    // Two pixels are kept free at each end of the column, so names in neighbouring columns stay
    // four apart.
    const auto x = (float) label.start * geometry.stepW + geometry.left + 2.0f;
    const auto columnRight = (float) (label.start + label.length) * geometry.stepW + geometry.left - 2.0f;
    const auto fit = [&] (juce::Font font, const juce::String& text, float y) -> std::optional<FittedText>
    {
        const auto width = font.getStringWidthFloat (text);
        // With 40 pixels free, a name 50 wide is squeezed to 0.8, while one 80 wide would need 0.5
        // and is left out. A column narrower than its margins gives a negative scale and drops out
        // the same way; an empty text avoids the division by zero.
        const auto scale = width > 0.0f ? std::min (1.0f, (columnRight - x) / width) : 1.0f;
        if (scale < minimumLabelScale)
            return std::nullopt;

        font.setHorizontalScale (scale);
        return FittedText { font, { x, y, width * scale, font.getHeight() + 1.0f } };
    };

    auto name = fit (juce::Font (chordFontHeight, bold ? juce::Font::bold : juce::Font::plain), label.name, 3.0f);
    if (! name.has_value())
        return std::nullopt;

    FittedLabel fitted { name->font, name->area, std::nullopt };
    // Degrees belong to the roll with prominent names; faint names go without them even when the
    // switch is on.
    if (degreesShown && prominentChordLabels && label.degree.isNotEmpty())
    {
        fitted.degree = fit (juce::Font (degreeFontHeight), label.degree, (float) topMargin + 1.0f);
        if (fitted.degree.has_value())
        {
            const auto clearance = fitted.degree->area.expanded (1.0f);
            // True while the degree ends above the grid's lower edge, which fails only in a very
            // low roll.
            const bool aboveTheGrid = clearance.getBottom() <= (float) topMargin + geometry.gridH;
            bool touchesANote = false;
            // Tests the notes where they are painted, feel included, and stops at the first that
            // touches.
            for (size_t i = 0; i < notes.size() && ! touchesANote; ++i)
                touchesANote = soundingBoundsOf (i, geometry).intersects (clearance);
            if (! aboveTheGrid || touchesANote)
                fitted.degree.reset();
        }
    }
    return fitted;
}

// A chord's name at the top of its column. The part's name is below the grid, out of their row.
void PianoRollComponent::paintChordLabel (juce::Graphics& g, const ChordLabel& label, const Grid& geometry, bool sounding) const
{
    // A sounding name is bold and so may be wider than the plain one. Where the bold one does not
    // fit, nothing is drawn and the plain name in the kept image stays.
    const auto fitted = fitChordLabel (label, geometry, prominentChordLabels || sounding);
    if (! fitted.has_value())
        return;

    const auto colour = sounding ? soundingChordColour
                                 : (prominentChordLabels ? labelColour : labelColour.withMultipliedAlpha (faintChordAlpha));
    // Covers the name as the kept image shows it, and the grid's lines behind the degree.
    g.setColour (rollBackground);
    if (sounding)
        g.fillRect (fitted->area.expanded (2.0f, 1.0f));
    if (fitted->degree.has_value())
        g.fillRect (fitted->degree->area.expanded (1.0f, 0.0f));

    g.setColour (colour);
    g.setFont (fitted->font);
    g.drawText (label.name, fitted->area, juce::Justification::centredLeft, false);

    if (fitted->degree.has_value())
    {
        g.setColour (colour.withMultipliedAlpha (degreeAlpha));
        g.setFont (fitted->degree->font);
        g.drawText (label.degree, fitted->degree->area, juce::Justification::centredLeft, false);
    }
}

std::vector<PianoRollComponent::RowLabel> PianoRollComponent::rowLabels() const
{
    const auto geometry = grid();
    const auto gridBottom = geometry.gridH + topMargin;
    std::vector<RowLabel> labels;

    if (axis.rows.areLanes())
    {
        // Each lane's name in the lane's middle, counted from the kick up so that the
        // lowest lanes keep theirs; listed from the top lane down.
        const auto fontHeight = juce::jlimit (smallestLaneFontHeight, laneFontHeight, geometry.rowH - 1.5f);
        // Far below any lane, so that the first one is always named.
        auto lastLaneY = 1.0e6f;
        for (int row = axis.shown.low; row <= axis.shown.high; ++row)
        {
            const auto y = rowTop (axis.rows.pitchOf (row), geometry) + geometry.rowH * 0.5f;
            // Lanes 6 pixels high get the smallest font, 7.5, and names then need 8.5 between
            // their middles, so every second lane is named.
            if (lastLaneY - y < fontHeight + 1.0f)
                continue;

            lastLaneY = y;
            labels.push_back ({ axis.rows.nameOf (row), { 4.0f, y - (fontHeight + 1.0f) * 0.5f, geometry.left - 8.0f, fontHeight + 1.0f }, fontHeight });
        }
        std::reverse (labels.begin(), labels.end());
        return labels;
    }

    // An octave label beside each C's row, within the grid's height.
    auto lastLabelY = -1000.0f;
    // Goes from the highest C downwards, so y grows from label to label, the opposite of the lanes
    // above.
    for (int p = cBelow (axis.shown.high); p >= axis.shown.low; p -= 12)
    {
        // Keeps the whole label, 12 pixels high, inside the grid. The inner max stops the upper
        // limit from falling below the lower one in a very low roll.
        const auto y = juce::jlimit (topMargin + 6.0f, std::max (topMargin + 6.0f, gridBottom - 6.0f),
                                     rowTop (p, geometry) + geometry.rowH * 0.5f);
        // With rows of 0.8 pixels an octave is 9.6 high, so every second C goes unlabelled rather
        // than overlapping.
        if (y - lastLabelY < 12.0f)
            continue;

        lastLabelY = y;
        // The 4 is the octave number of middle C, so pitch 60 reads "C4".
        labels.push_back ({ juce::MidiMessage::getMidiNoteName (p, true, true, 4), { 2.0f, y - 6.0f, 38.0f, 12.0f }, titleFontHeight });
    }
    return labels;
}

// Paints from back to front: rows, beat and bar lines, notes, then the texts. It works in the
// component's own coordinates, and paint has set the scale to pixels.
void PianoRollComponent::paintLayer (juce::Graphics& g)
{
    const auto geometry = grid();
    const auto gridLeft = geometry.left;
    const auto gridRight = geometry.gridW + geometry.left;
    const auto gridTop = topMargin;
    const auto gridBottom = geometry.gridH + topMargin;
    const auto lanes = axis.rows.areLanes();

    g.fillAll (rollBackground);

    for (int row = axis.shown.low; row <= axis.shown.high; ++row)
    {
        const auto top = rowTop (axis.rows.pitchOf (row), geometry);

        if (lanes && row % 2 == 1)
        {
            g.setColour (laneBand);
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (gridLeft, top, gridRight, top + geometry.rowH));
        }

        // Means a pitch class only on the keyboard, where rows are pitches; for lanes the test of
        // lanes makes it count for nothing.
        const auto pitchClass = row % 12;
        g.setColour (! lanes && (pitchClass == 1 || pitchClass == 6) ? rowLineDark : rowLine);
        g.drawHorizontalLine ((int) top, gridLeft, gridRight);
    }

    g.setColour (beatLine);
    // The <= also draws the line that closes the last bar.
    for (int s = 0; s <= totalSteps(); s += 4)
        g.drawVerticalLine ((int) ((float) s * geometry.stepW + gridLeft), gridTop, gridBottom);

    // Drawn after the beat lines, since each bar line falls on one of them and has to cover it.
    for (int b = 0; b <= bars; ++b)
    {
        g.setColour (b % 4 == 0 ? barLineStrong : barLine);
        g.drawVerticalLine ((int) ((float) (b * MusicalState::stepsPerBar) * geometry.stepW + gridLeft), gridTop, gridBottom);
    }

    // paint draws the lifted notes itself; leaving them in here would show each twice during a
    // drag.
    for (size_t i = 0; i < notes.size(); ++i)
        if (! holds (lifted, (int) i))
            paintNote (g, soundingBoundsOf (i, geometry), isSelected ((int) i));

    g.setColour (labelColour);
    g.setFont (titleFontHeight);
    g.drawText (title, titleArea(), juce::Justification::centredLeft, false);

    for (const auto& label : rowLabels())
    {
        g.setFont (label.fontHeight);
        g.drawText (label.text, label.area, lanes ? juce::Justification::centredLeft : juce::Justification::centredRight, true);
    }

    // The image holds the names in their resting look; paint lays the sounding one over it, so a
    // moving play head does not touch the image.
    for (const auto& label : chordLabels)
        paintChordLabel (g, label, geometry, false);
}

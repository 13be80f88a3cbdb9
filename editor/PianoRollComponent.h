#pragma once

#include "editor/PianoRollEdits.h"
#include "editor/RollRows.h"
#include "feel/IdeaFeel.h"
#include "model/MusicalState.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

// One part's notes on a pitch-by-time grid over `bars` bars, with the chords'
// names along the top (in the Chords roll their degrees under them), the part's name at the top left, the preview's play head,
// mouse selection and, where the owner takes edits, editing as in a host's piano roll.
//
// Selection: a click selects a note (in chord mode a whole chord: every note with the
// same start and length; Alt+click one note of it), Ctrl or Shift makes clicks
// additive, and a drag past 4 pixels from empty space selects what a rectangle touches.
//
// Editing (with onNotesEdited, or in chord mode onChordsEdited and the chords): a
// double-click on empty space draws a note of the last length drawn or resized (a
// step at first) at the part's usual velocity, or adds the pitch to the chord sounding
// there; dragging a note moves the selection by whole steps and semitones (Shift: along
// one axis), dragging its right edge resizes it, Alt+dragging it changes velocities;
// Delete or Backspace removes the selection, the arrow keys move it by a step or a
// semitone (Shift: a bar or an octave), Ctrl/Cmd+A selects every note, Ctrl/Cmd+Z and
// Ctrl/Cmd+Shift+Z step back and forward through the history. In chord mode the
// chords keep tiling the idea: see rollEdits. While a gesture goes on, the roll only
// draws its preview and repaints what changes; its end is one call of the owner's
// callback with the whole part, which the owner makes current and shows again with
// setNotes or setChords. Nothing else changes the notes.
//
// The rows are a keyboard's pitches or, for the drums (setDrumNotes), the drum map's
// lanes with their names in the left strip (RollRows): there a note sits in its
// instrument's lane, moving it up or down moves it to another instrument, and drawing
// in a lane writes that instrument's pitch. A keyboard's pitch axis fits the notes
// (pitchRangeFor); the drums show every lane. The axis changes only with the notes,
// never during a press or drag: an axis that arrives then waits for the release.
// With the idea's feel (setFeel) each note is drawn where it sounds: off the grid by its
// offset, from its start plus startTicks to its end plus endTicks (120 ticks a step);
// clicks, selection and edits still go by the written steps, and the notes a gesture
// moves are drawn on the grid, where the edit puts them.
// Everything but the play head, the sounding chords' names and the notes a gesture
// moves is drawn into an image kept until something it shows changes. Message thread only.
class PianoRollComponent final : public juce::Component,
                                 public juce::SettableTooltipClient
{
public:
    // A chord's name and its degree in the key (chordDegrees) over the steps it lasts.
    struct ChordLabel
    {
        int start = 0;
        int length = 0;
        juce::String name;
        juce::String degree;

        bool operator== (const ChordLabel& other) const
        {
            return start == other.start && length == other.length && name == other.name && degree == other.degree;
        }
    };

    // Each chord's lead-sheet name ("F#m9", "Amaj9", "E9", as the tool prints them) and degree
    // ("i9", "IIImaj9", "VII9") over its steps.
    static std::vector<ChordLabel> chordLabelsFor (const std::vector<ChordEvent>& chords, std::int32_t key, Mode mode);

    // The feel of the notes a roll of `part` shows for the state (setChords, setDrumNotes or
    // setNotes with the part's list), one per note in their order, for setFeel.
    static std::vector<NoteFeel> feelFor (const MusicalState& state, Part part);

    // The lowest and highest pitch the grid shows.
    struct PitchRange
    {
        int low = 0, high = 0;
        bool operator== (const PitchRange& other) const noexcept { return low == other.low && high == other.high; }
    };

    // The notes with at least two semitones to spare on each side, widened to
    // C at both edges and to at least 1.5 octaves (so two octaves, C to C); C3 to
    // C5 without notes. Pitches stay within 0..127.
    static PitchRange pitchRangeFor (const std::vector<NoteEvent>& notes);

    // The velocity the Chords roll shows its notes with: the one the chords are exported with.
    static const int chordVelocity;
    // The pitches a chord may sound: those the export and the preview play as they are.
    static const int lowestChordPitch, highestChordPitch;

    PianoRollComponent();
    ~PianoRollComponent() override;

    // Copies the notes and drops selected indexes that no longer exist; bars below 1 count as 1.
    // A gesture under way is dropped. The rows are a keyboard's.
    void setNotes (const std::vector<NoteEvent>& newNotes, int newBars, bool newChordMode);
    // The drums: as setNotes, on the drum map's lanes (RollRows::drumLanes).
    void setDrumNotes (const std::vector<NoteEvent>& newNotes, int newBars);
    // Chord mode with the chords themselves, which chord edits need: the notes are one
    // per pitch of every chord, in chord order, at chordVelocity.
    void setChords (const std::vector<ChordEvent>& newChords, int newBars);
    // Where the notes sound under the idea's feel, one per note of getNotes() in its order
    // (feelFor); given after the notes, which drop it. Any other count draws them on the grid.
    void setFeel (std::vector<NoteFeel> newFeel);
    void setTitle (const juce::String& newTitle);
    // The chord names written along the top: prominent above the Chords roll's
    // columns, faint in the other rolls. The chord under the play head is highlighted.
    void setChordLabels (std::vector<ChordLabel> labels, bool prominent);
    // Whether the prominent names have their degrees under them, smaller, at the top of the
    // grid where no note is (chordDegreeArea); off until set.
    void setChordDegreesShown (bool shouldShow);
    bool areChordDegreesShown() const noexcept                  { return degreesShown; }
    // The play head sits on the whole step at or before the position; negative hides it.
    void setPlayhead (float position);
    // The chord a keyboard plays (KEYS), by its label's index: its name is lit as the name of
    // the chord under the play head is; -1 (or an index without a label) lights none.
    void setKeysChord (int labelIndex);
    int getKeysChord() const noexcept                            { return keysChord; }
    // Empties a non-empty selection and reports the change.
    void clearSelection();
    // Replaces the selection by the indexes that exist, sorted and without
    // repeats; the owner's choice, so onSelectionChanged does not run.
    void setSelection (const std::vector<int>& indexes);
    void setInteractive (bool shouldBeInteractive);

    const std::vector<NoteEvent>& getNotes() const noexcept      { return notes; }
    const std::vector<ChordEvent>& getChords() const noexcept    { return chords; }
    // Indexes into getNotes(), ascending, without duplicates.
    const std::vector<int>& getSelection() const noexcept        { return selection; }
    int getBars() const noexcept                                 { return bars; }
    int getPlayheadStep() const noexcept                         { return playheadStep; }
    const juce::String& getTitle() const noexcept                { return title; }
    bool isChordMode() const noexcept                            { return chordMode; }
    bool isLaneMode() const noexcept                             { return axis.rows.areLanes(); }
    const RollRows& getRows() const noexcept                     { return axis.rows; }
    bool isInteractive() const noexcept                          { return interactive; }
    // The lowest and highest pitch shown: in lanes, the lowest and the highest lane's.
    PitchRange getPitchRange() const noexcept;
    const std::vector<ChordLabel>& getChordLabels() const noexcept { return chordLabels; }
    // The label under the play head, or -1 when there is no play head or no chord there.
    int soundingChordLabel() const noexcept;

    // The rectangle of note i in component coordinates: where it is written, which clicks hit.
    juce::Rectangle<float> noteBounds (size_t index) const;
    // Where note i is drawn: moved and resized by its feel, else its written rectangle.
    juce::Rectangle<float> soundingBounds (size_t index) const;
    // Where label i's name is written (squeezed to as little as 60 % of its width where its
    // column is narrow), empty where its column is too narrow even so.
    juce::Rectangle<float> chordLabelArea (size_t index) const;
    // Where label i's degree is written: under its name at the top of the grid, squeezed as
    // the name is; empty where the roll shows no degrees, where its name is left out, and where
    // the degree would not fit the column or would touch a note.
    juce::Rectangle<float> chordDegreeArea (size_t index) const;
    // Where the part's name is written: above the strip of row names, left of the chord names.
    juce::Rectangle<float> titleArea() const;

    // The names in the strip left of the grid, as painted: an octave's name beside its C's
    // row, or each lane's name beside its lane, top down. Where the rows are too low for
    // every name, those that would overlap a neighbour are left out: octaves from the top,
    // lanes from the kick up.
    struct RowLabel
    {
        juce::String text;
        juce::Rectangle<float> area;
        float fontHeight = 0.0f;
    };
    std::vector<RowLabel> rowLabels() const;

    // The grid's mapping: x of a step (fractions too), the step at x (floor), the pitch at y,
    // the middle of a pitch's row (in lanes: the pitch's lane).
    float xOfStep (float step) const noexcept;
    float yOfPitch (int pitch) const noexcept;
    int stepAtX (float x) const noexcept;
    int pitchAtY (float y) const noexcept;
    // Chord mode: the chord whose steps the grid's column at x covers, -1 where none does;
    // chord c's column, from the roll's top through the grid, in component coordinates.
    int chordAtX (float x) const noexcept;
    juce::Rectangle<int> chordColumn (int chordIndex) const;

    //==============================================================================
    // Editing.

    // Whether gestures edit: interactive, with the callback of the roll's kind (and chords in chord mode).
    bool isEditable() const noexcept;
    // The length a double-click draws, in steps: the last drawn or resized.
    int getDrawLength() const noexcept                           { return drawLength; }
    // The notes as drawn: the notes, or while a gesture goes on its preview (same order).
    const std::vector<NoteEvent>& getShownNotes() const noexcept { return preview.empty() ? notes : preview; }
    // The area the last step of a gesture asked to repaint, in component coordinates.
    juce::Rectangle<int> getLastRepaintArea() const noexcept     { return lastRepaintArea; }

    // The part as an edit leaves it; true when the owner took it. The selection then names
    // the edited notes; a refused edit leaves it as it was. Notes come in start order, notes
    // of one pitch that met settled (rollEdits::settled); deleting every chord hands on no chords.
    std::function<bool (const std::vector<NoteEvent>& notes, bool continuesRun)> onNotesEdited;
    std::function<bool (const std::vector<ChordEvent>& chords, bool continuesRun)> onChordsEdited;
    // A note drawn or moved, to be heard once.
    std::function<void (int pitch, int velocity)> onAudition;
    std::function<void()> onUndo, onRedo;
    // Chord mode: a right-click on a chord's column, or Return while chords are selected,
    // asks for other chords in its (the first selected one's) place; a right-clicked chord
    // is selected first.
    std::function<void (int chordIndex)> onChordAlternatives;

    // The velocity lane under the roll: repainted with the notes, and its gestures.
    void setVelocityLane (juce::Component* lane) noexcept        { velocityLane = lane; }
    bool editsVelocity() const noexcept                          { return isEditable() && ! chordMode; }
    // A press on note i's bar: the note is selected unless it is, and the selected notes'
    // velocities follow `velocity` from then on (all by the same change), until the release.
    void startVelocityDrag (int index);
    void dragVelocity (int velocity);
    void endVelocityDrag();

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Run after the mouse or a key has changed the selection, and by clearSelection.
    std::function<void()> onSelectionChanged;

    // The key bindings, for the roll's tooltip.
    static const char* const keyHelp;

    // The strip above the grid (the chord names, and left of them the part's name) and the
    // edge below it: the grid is the roll's height less both.
    static constexpr int topMargin = 18;
    static constexpr int bottomMargin = 3;

private:
    struct Grid
    {
        float left, gridW, gridH, rowH, stepW;   // left: x where the grid starts
    };

    // The rows, the window of them shown (rows, which on a keyboard are pitches) and the
    // width of the strip left of the grid.
    struct Axis
    {
        RollRows rows;
        PitchRange shown;
        float stripWidth = 0.0f;
    };
    static Axis axisFor (const std::vector<NoteEvent>& notes, bool lanes);
    void show (const std::vector<NoteEvent>& newNotes, int newBars, bool newChordMode, bool lanes);

    enum class Gesture { none, rectangle, move, resize, velocity };

    static constexpr float leftMargin = 44.0f;   // a keyboard's strip; the lanes' fits their names
    static constexpr float rightMargin = 8.0f;
    static constexpr int dragThreshold = 4;

    Grid grid() const;
    float rowTop (int pitch, const Grid& g) const;
    // The row at y, shown or not.
    int rowAtY (float y) const noexcept;
    juce::Rectangle<float> boundsOf (const NoteEvent& note, const Grid& g) const;
    juce::Rectangle<float> soundingBoundsOf (size_t index, const Grid& g) const;
    int hitTestNote (juce::Point<float> position) const;
    bool isOnRightEdge (int index, juce::Point<float> position) const;
    std::vector<int> chordOf (size_t index) const;
    bool isSelected (int index) const;
    void addToSelection (int index);
    void removeFromSelection (int index);
    void selectInRectangle (juce::Rectangle<float> area, bool additive);
    void selectionChanged();
    // Something the kept image shows has changed: it is drawn anew at the next paint.
    void contentChanged();
    void paintLayer (juce::Graphics& g);
    void paintNote (juce::Graphics& g, juce::Rectangle<float> bounds, bool selected) const;
    void paintChordLabel (juce::Graphics& g, const ChordLabel& label, const Grid& geometry, bool sounding) const;
    struct FittedText
    {
        juce::Font font;
        juce::Rectangle<float> area;
    };
    struct FittedLabel
    {
        juce::Font font;
        juce::Rectangle<float> area;
        std::optional<FittedText> degree;
    };
    std::optional<FittedLabel> fitChordLabel (const ChordLabel& label, const Grid& geometry, bool bold) const;
    int totalSteps() const noexcept { return bars * MusicalState::stepsPerBar; }

    // Gestures.
    void pressNote (int hit, const juce::MouseEvent& event);
    void startGesture (Gesture kind, int anchorIndex);
    void dragGesture (const juce::MouseEvent& event);
    void finishGesture();
    void cancelGesture();
    // Shows `shown` in place of the notes while the gesture goes on, repainting what moved.
    void showPreview (std::vector<NoteEvent> shown);
    rollEdits::Move wantedMove (const juce::MouseEvent& event) const;
    // Moves by whole rows: on a keyboard semitones, in lanes from lane to lane. The move
    // limited so that every chosen note stays in the idea and on a row; the notes moved.
    rollEdits::Move limitedMove (const std::vector<int>& chosen, rollEdits::Move wanted) const;
    std::vector<NoteEvent> movedNotes (const std::vector<int>& chosen, rollEdits::Move move) const;
    // The notes a gesture on the selection changes: the selection, or for a velocity
    // change of a note outside it that note.
    std::vector<int> gestureNotes() const;
    void drawNoteAt (juce::Point<float> position);
    void nudge (rollEdits::Move move);
    void deleteSelection();
    void selectAll();

    // Hands an edit to the owner: the part and the selection it leaves.
    void commitNotes (const rollEdits::Notes& edited, bool continuesRun = false);
    // The chords, and the notes to select after as (chord, pitch).
    void commitChords (const std::vector<ChordEvent>& edited, std::vector<std::pair<int, int>> selected, bool continuesRun = false);
    // Whether a nudge now continues the run of the last one: same selection, soon after.
    bool continuesNudgeRun() const;
    void audition (const NoteEvent& note);

    std::vector<NoteEvent> notes;
    std::vector<NoteFeel> feel;       // one per note, or empty: where the notes sound
    std::vector<ChordEvent> chords;   // chord mode with setChords: what the notes are made of
    std::vector<int> selection;
    int bars = 8;
    int playheadStep = -1;
    int keysChord = -1;
    juce::String title { "Melody" };
    bool chordMode = false;
    bool interactive = true;
    bool mouseIsDown = false;
    bool dragging = false;
    juce::Point<float> mouseDownPosition;
    Axis axis = axisFor ({}, false);
    std::optional<Axis> pendingAxis;           // arrived during a press; applied on release
    std::vector<ChordLabel> chordLabels;
    bool prominentChordLabels = false;
    bool degreesShown = false;
    juce::Image layer;                         // everything but the play head, the sounding chords and the lifted notes

    // The gesture under way.
    Gesture gesture = Gesture::none;
    int anchor = -1;                           // the note pressed
    std::vector<int> lifted;                   // the notes drawn over the kept image, from preview
    std::vector<NoteEvent> preview;            // the notes as the gesture would leave them; empty until it starts
    rollEdits::Move gestureMove;               // how far the gesture has moved or resized (steps) so far
    int gestureVelocityChange = 0;
    std::optional<int> clickOnSelected;        // a press on a selected note: what the release selects if no drag follows
    juce::Rectangle<int> lastRepaintArea;

    int drawLength = 1;
    juce::Component* velocityLane = nullptr;

    struct NudgeRun
    {
        std::vector<int> selection;   // as the last nudge left it
        juce::uint32 time = 0;        // when, in milliseconds
        bool active = false;
    } nudgeRun;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollComponent)
};

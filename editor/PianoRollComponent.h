#pragma once

#include "model/MusicalState.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

// One part's notes on a pitch-by-time grid over `bars` bars, with the chords'
// names along the top, the preview's play head and mouse selection: a click
// selects a note (in chord mode a whole chord: every note with the same start
// and length), Ctrl or Shift makes clicks additive, and a drag past 4 pixels
// selects what a rectangle touches. The component never changes the notes.
//
// The pitch axis fits the notes (pitchRangeFor) and changes only with them,
// never during a press or drag: a range that arrives then waits for the release.
// Everything but the play head and the sounding chord's name is drawn into an
// image kept until something it shows changes. Message thread only.
class PianoRollComponent final : public juce::Component
{
public:
    // A chord's name over the steps it lasts.
    struct ChordLabel
    {
        int start = 0;
        int length = 0;
        juce::String name;

        bool operator== (const ChordLabel& other) const { return start == other.start && length == other.length && name == other.name; }
    };

    // Each chord's lead-sheet name ("F#m9", "Amaj9", "E9", as the tool prints them) over its steps.
    static std::vector<ChordLabel> chordLabelsFor (const std::vector<ChordEvent>& chords);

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

    PianoRollComponent();
    ~PianoRollComponent() override;

    // Copies the notes and drops selected indexes that no longer exist; bars below 1 count as 1.
    void setNotes (const std::vector<NoteEvent>& newNotes, int newBars, bool newChordMode);
    void setTitle (const juce::String& newTitle);
    // The chord names written along the top: prominent above the Chords roll's
    // columns, faint in the other rolls. The chord under the play head is highlighted.
    void setChordLabels (std::vector<ChordLabel> labels, bool prominent);
    // The play head sits on the whole step at or before the position; negative hides it.
    void setPlayhead (float position);
    // Empties a non-empty selection and reports the change.
    void clearSelection();
    // Replaces the selection by the indexes that exist, sorted and without
    // repeats; the owner's choice, so onSelectionChanged does not run.
    void setSelection (const std::vector<int>& indexes);
    void setInteractive (bool shouldBeInteractive);

    const std::vector<NoteEvent>& getNotes() const noexcept      { return notes; }
    // Indexes into getNotes(), ascending, without duplicates.
    const std::vector<int>& getSelection() const noexcept        { return selection; }
    int getBars() const noexcept                                 { return bars; }
    int getPlayheadStep() const noexcept                         { return playheadStep; }
    const juce::String& getTitle() const noexcept                { return title; }
    bool isChordMode() const noexcept                            { return chordMode; }
    bool isInteractive() const noexcept                          { return interactive; }
    PitchRange getPitchRange() const noexcept                    { return range; }
    const std::vector<ChordLabel>& getChordLabels() const noexcept { return chordLabels; }
    // The label under the play head, or -1 when there is no play head or no chord there.
    int soundingChordLabel() const noexcept;

    // The rectangle of note i in component coordinates.
    juce::Rectangle<float> noteBounds (size_t index) const;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Run after the mouse has changed the selection, and by clearSelection.
    std::function<void()> onSelectionChanged;

private:
    struct Grid
    {
        float gridW, gridH, rowH, stepW;
    };

    static constexpr float leftMargin = 44.0f;
    static constexpr float topMargin = 18.0f;
    static constexpr float rightMargin = 8.0f;
    static constexpr float bottomMargin = 22.0f;
    static constexpr int dragThreshold = 4;

    Grid grid() const;
    float rowTop (int pitch, const Grid& g) const;
    int hitTestNote (juce::Point<float> position) const;
    std::vector<int> chordOf (size_t index) const;
    bool isSelected (int index) const;
    void addToSelection (int index);
    void removeFromSelection (int index);
    void selectInRectangle (juce::Rectangle<float> area, bool additive);
    void selectionChanged();
    // Something the kept image shows has changed: it is drawn anew at the next paint.
    void contentChanged();
    void paintLayer (juce::Graphics& g);
    float titleRight() const;   // where the title's letters end
    void paintChordLabel (juce::Graphics& g, const ChordLabel& label, float left, const Grid& geometry, bool sounding) const;

    std::vector<NoteEvent> notes;
    std::vector<int> selection;
    int bars = 8;
    int playheadStep = -1;
    juce::String title { "Melody" };
    bool chordMode = false;
    bool interactive = true;
    bool mouseIsDown = false;
    bool dragging = false;
    juce::Point<float> mouseDownPosition;
    PitchRange range = pitchRangeFor ({});
    std::optional<PitchRange> pendingRange;   // arrived during a press; applied on release
    std::vector<ChordLabel> chordLabels;
    bool prominentChordLabels = false;
    juce::Image layer;                         // everything but the play head and the sounding chord

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollComponent)
};

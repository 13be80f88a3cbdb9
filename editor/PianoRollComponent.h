#pragma once

#include "model/MusicalState.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// One part's notes on a pitch-by-time grid (MIDI notes 36 to 96 over `bars`
// bars), with the preview's play head and mouse selection: a click selects a
// note (in chord mode a whole chord: every note with the same start and
// length), Ctrl or Shift makes clicks additive, and a drag past 4 pixels
// selects what a rectangle touches. The component never changes the notes.
// Message thread only.
class PianoRollComponent final : public juce::Component
{
public:
    PianoRollComponent();
    ~PianoRollComponent() override;

    // Copies the notes and drops selected indexes that no longer exist; bars below 1 count as 1.
    void setNotes (const std::vector<NoteEvent>& newNotes, int newBars, bool newChordMode);
    void setTitle (const juce::String& newTitle);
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

    // The rectangle of note i in component coordinates, also for pitches outside the drawn range.
    juce::Rectangle<float> noteBounds (size_t index) const;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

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
    static constexpr int lowestPitch = 36;
    static constexpr int highestPitch = 96;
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollComponent)
};

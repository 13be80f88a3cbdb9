// Other chords for one chord's place: a right-click on a chord in the Chords roll (or
// Return on a selected one) opens the list of its alternatives in a call-out box over the
// window; a line hovered is heard between its neighbours, a line clicked is swapped in.

#include "editor/PluginEditor.h"

#include "analysis/ChordDegrees.h"
#include "analysis/ChordNaming.h"
#include "editor/PianoRollEdits.h"
#include "processor/PluginProcessor.h"

namespace
{
    // The call-out box's frame and arrow around the list, and a margin inside the window.
    constexpr int callOutFrame = 24;

    // "Bar 3", or "Bar 3, beat 3" for a chord that starts inside its bar.
    juce::String placeOf (const ChordEvent& chord)
    {
        const auto bar = chord.start / MusicalState::stepsPerBar + 1;
        const auto beat = (chord.start % MusicalState::stepsPerBar) / 4 + 1;
        return "Bar " + juce::String (bar) + (chord.start % MusicalState::stepsPerBar == 0 ? juce::String() : ", beat " + juce::String (beat));
    }
}

void SorvelAudioProcessorEditor::setUpChordAlternatives()
{
    pianoRolls[(size_t) partIndex (Part::Chords)].onChordAlternatives = [this] (int chordIndex) { showChordAlternatives (chordIndex); };
}

void SorvelAudioProcessorEditor::showChordAlternatives (int chordIndex)
{
    closeChordAlternatives();

    const auto state = processorRef.getState();
    auto alternatives = processorRef.getChordAlternatives (chordIndex);
    if (alternatives.empty())
    {
        setStatus ("No other chords to offer there");
        return;
    }

    // Each candidate's degree as it would read in the chord's place, before the chord after it.
    std::vector<juce::String> degrees;
    for (const auto& a : alternatives)
        degrees.push_back (quillfold::chordDegreeInPlace (state.chords, (size_t) chordIndex, { a.root, a.pitches, 0, 0 }, state.key, modeOf (state)));

    const auto& chord = state.chords[(size_t) chordIndex];
    auto list = std::make_unique<ChordAlternativesList> (placeOf (chord) + ": instead of " + quillfold::chordName (chord, state.key, modeOf (state)),
                                                         std::move (alternatives), std::move (degrees));

    const juce::Component::SafePointer<SorvelAudioProcessorEditor> safeThis (this);
    list->onHighlighted = [safeThis, chordIndex] (int line)
    {
        if (safeThis != nullptr)
            safeThis->processorRef.auditionChordAlternative (chordIndex, line);
    };
    list->onChosen = [safeThis, chordIndex] (int line)
    {
        if (safeThis != nullptr)
            safeThis->chordAlternativeChosen (chordIndex, line);
    };

    alternativesChord = chordIndex;
    alternativesList = list.get();
    list->fitWithin (getWidth() - 2 * callOutFrame, getHeight() - 2 * callOutFrame);

    // A child of the window, so that it stays inside it, and modal: a click elsewhere or
    // Escape closes it.
    alternativesBox = &juce::CallOutBox::launchAsynchronously (std::move (list), chordAlternativesTarget(), this);

    if (alternativesList->isShowing())
        alternativesList->grabKeyboardFocus();

    setStatus ("Other chords for " + quillfold::chordName (chord, state.key, modeOf (state)) + ": hover to hear one, click to swap it in");
}

// The chord's column in the Chords roll, in the window's coordinates.
juce::Rectangle<int> SorvelAudioProcessorEditor::chordAlternativesTarget()
{
    auto& roll = pianoRolls[(size_t) partIndex (Part::Chords)];
    return getLocalArea (&roll, roll.chordColumn (alternativesChord)).getIntersection (getLocalBounds());
}

// A new size of the window: the list fits into it again and points at its chord where that now is.
void SorvelAudioProcessorEditor::placeChordAlternatives()
{
    if (alternativesBox == nullptr || alternativesList == nullptr)
        return;

    alternativesList->fitWithin (getWidth() - 2 * callOutFrame, getHeight() - 2 * callOutFrame);
    alternativesBox->updatePosition (chordAlternativesTarget(), getLocalBounds());
}

void SorvelAudioProcessorEditor::closeChordAlternatives()
{
    // The box and its list are deleted soon after, by the modal manager.
    if (auto* box = alternativesBox.getComponent())
    {
        box->exitModalState (0);
        box->setVisible (false);
    }

    alternativesBox = nullptr;
    alternativesList = nullptr;
    alternativesChord = -1;
}

void SorvelAudioProcessorEditor::chordAlternativeChosen (int chordIndex, int alternativeIndex)
{
    const auto before = processorRef.getState();
    const auto alternatives = processorRef.getChordAlternatives (chordIndex);
    closeChordAlternatives();

    if (! processorRef.swapChord (chordIndex, alternativeIndex))
    {
        setStatus ("That chord could not be swapped");
        return;
    }

    refreshFromProcessor();

    // The new chord stays selected, as the chord right-clicked was.
    auto& roll = pianoRolls[(size_t) partIndex (Part::Chords)];
    roll.setSelection (rollEdits::notesOfChords (roll.getChords(), { chordIndex }));
    updateRegenerateSelectionButton();

    const auto& old = before.chords[(size_t) chordIndex];
    setStatus (placeOf (old) + ": " + quillfold::chordName (old, before.key, modeOf (before)) + " swapped for " + alternatives[(size_t) alternativeIndex].name);
}

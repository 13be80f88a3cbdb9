// What the editor's controls do: the commands, part selection, preview
// buttons, and the refresh of the view from the processor.

#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

#include <algorithm>

namespace
{
    const juce::StringArray rollTitles { "Chords", "Melody", "Bass", "Arp" };
    const juce::StringArray partButtonNames { "CHORDS", "MELODY", "BASS", "ARP" };
    constexpr int chordNoteVelocity = 70;

    TrackKind partKind (int index) { return static_cast<TrackKind> (index + 1); }

    // One note per pitch of every chord, each with its chord's start and length.
    std::vector<NoteEvent> chordNotes (const std::vector<ChordEvent>& chords)
    {
        std::vector<NoteEvent> notes;

        for (const auto& chord : chords)
            for (auto pitch : chord.pitches)
                notes.push_back ({ pitch, chord.start, chord.length, chordNoteVelocity });

        return notes;
    }
}

//==============================================================================
void SorvelAudioProcessorEditor::generateAllClicked()
{
    processorRef.generateAll();
    setStatus ("Generated a new chord progression");
    refreshFromProcessor();
}

void SorvelAudioProcessorEditor::generateCurrentClicked()
{
    processorRef.generateCurrent (static_cast<TrackKind> (partBox.getSelectedId()));
    activePianoRoll().clearSelection();
    setStatus ("Generated new " + partBox.getText());
    refreshFromProcessor();
}

void SorvelAudioProcessorEditor::regenerateSelectionClicked()
{
    // The processor has no operation that regenerates selected notes yet, so the
    // button stays disabled and a click changes nothing.
}

void SorvelAudioProcessorEditor::previousClicked()
{
    processorRef.previousState();
    activePianoRoll().clearSelection();
    refreshFromProcessor();
    setStatus ("Previous musical state");
}

void SorvelAudioProcessorEditor::nextClicked()
{
    processorRef.nextState();
    activePianoRoll().clearSelection();
    refreshFromProcessor();
    setStatus ("Next musical state");
}

void SorvelAudioProcessorEditor::historyChosen()
{
    if (! processorRef.restoreHistory (historyBox.getSelectedId() - 1))
        return;

    activePianoRoll().clearSelection();
    refreshFromProcessor();
    setStatus ("Restored history state");
}

void SorvelAudioProcessorEditor::playAllClicked()
{
    if (isPlayingAll())
        processorRef.stopPlayback();
    else
        processorRef.startPlayback (TrackKind::All);

    updatePlayButtons();
    resized();
}

//==============================================================================
void SorvelAudioProcessorEditor::selectPart (int index)
{
    const auto i = (size_t) index;

    if (isPlayingAll())
        processorRef.stopPlayback();

    if (juce::ModifierKeys::currentModifiers.isCtrlDown())
    {
        selectedParts[i] = ! selectedParts[i];

        // The last selected part stays selected.
        if (std::none_of (selectedParts.begin(), selectedParts.end(), [] (bool b) { return b; }))
            selectedParts[i] = true;
    }
    else
    {
        selectedParts = { false, false, false, false };
        selectedParts[i] = true;
    }

    partBox.setSelectedId (index + 1, juce::dontSendNotification);
    clearAllPianoRollSelections();
    updatePartSelectButtons();
    repaint();
    resized();
    updateRegenerateSelectionButton();
}

void SorvelAudioProcessorEditor::playPart (int part)
{
    if (isPlayingAll())
        processorRef.stopPlayback();

    partBox.setSelectedId (part, juce::dontSendNotification);
    selectedParts = { false, false, false, false };
    selectedParts[(size_t) (part - 1)] = true;

    clearAllPianoRollSelections();
    refreshFromProcessor();
    updatePartSelectButtons();
    repaint();

    const auto kind = static_cast<TrackKind> (part);
    if (processorRef.isPlaying() && processorRef.getPlayTrack() == kind)
        processorRef.stopPlayback();
    else
        processorRef.startPlayback (kind);

    updatePlayButtons();
    resized();
}

void SorvelAudioProcessorEditor::dragPartOut (const juce::String&)
{
    // Exporting a part as a MIDI file and handing it to the system drag is not
    // wired up yet; a drag of a DRAG button does nothing.
}

//==============================================================================
void SorvelAudioProcessorEditor::refreshFromProcessor()
{
    const auto state = processorRef.getState();

    pianoRolls[0].setTitle (rollTitles[0]);
    pianoRolls[0].setNotes (chordNotes (state.chords), state.bars, true);

    const std::array<const std::vector<NoteEvent>*, 3> lists { &state.melody, &state.bass, &state.arp };
    for (size_t i = 1; i < pianoRolls.size(); ++i)
    {
        pianoRolls[i].setTitle (rollTitles[(int) i]);
        pianoRolls[i].setNotes (*lists[i - 1], state.bars, false);
    }

    updateRegenerateSelectionButton();
    updatePartSelectButtons();
    repaint();
    refreshHistory();
}

void SorvelAudioProcessorEditor::refreshHistory()
{
    const auto chosenId = historyBox.getSelectedId();
    const auto lines = processorRef.getHistoryLabels();

    historyBox.clear (juce::dontSendNotification);
    historyBox.addItemList (lines, 1);

    // Keep the line the user last chose; the newest line when none was chosen.
    if (! lines.isEmpty())
    {
        const auto id = juce::jlimit (0, lines.size(), chosenId);
        historyBox.setSelectedId (id == 0 ? lines.size() : id, juce::dontSendNotification);
    }

    previousButton.setEnabled (processorRef.canGoBack());
    nextButton.setEnabled (processorRef.canGoForward());
}

void SorvelAudioProcessorEditor::updatePlayButtons()
{
    const auto playing = processorRef.isPlaying();
    const auto track = processorRef.getPlayTrack();

    // setButtonText repaints only when the text changes.
    for (size_t i = 0; i < playButtons.size(); ++i)
    {
        const auto stop = playing && track == partKind ((int) i);
        playButtons[i].setButtonText ((stop ? "STOP " : "PLAY ") + partButtonNames[(int) i]);
    }

    playAllButton.setButtonText (playing && track == TrackKind::All ? "STOP ALL" : "PLAY ALL");
}

void SorvelAudioProcessorEditor::updateRegenerateSelectionButton()
{
    // Regenerating selected notes needs a processor operation that does not
    // exist yet; until it does the button stays disabled whatever is selected.
    regenerateSelectionButton.setEnabled (false);
}

void SorvelAudioProcessorEditor::updatePartSelectButtons()
{
    for (size_t i = 0; i < partSelectButtons.size(); ++i)
        partSelectButtons[i].setToggleState (selectedParts[i], juce::dontSendNotification);
}

void SorvelAudioProcessorEditor::setStatus (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
}

//==============================================================================
bool SorvelAudioProcessorEditor::isPlayingAll() const
{
    return processorRef.isPlaying() && processorRef.getPlayTrack() == TrackKind::All;
}

PianoRollComponent& SorvelAudioProcessorEditor::activePianoRoll()
{
    for (size_t i = 0; i < pianoRolls.size(); ++i)
        if (selectedParts[i])
            return pianoRolls[i];

    return pianoRolls[0];
}

void SorvelAudioProcessorEditor::clearAllPianoRollSelections()
{
    for (auto& roll : pianoRolls)
        roll.clearSelection();
}

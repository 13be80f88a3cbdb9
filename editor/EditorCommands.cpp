// What the editor's controls do: the commands, part selection, preview
// buttons, and the refresh of the view from the processor.

#include "editor/PluginEditor.h"

#include "export/ExportNames.h"
#include "export/FileUri.h"
#include "export/IdeaFolderSave.h"
#include "export/MidiFileBuilder.h"
#include "export/PrivateExportFolder.h"
#include "generation/SelectionRegenerator.h"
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

    // Where each chord's notes begin in the Chords roll, plus the total at the end.
    std::vector<int> chordNoteOffsets (const std::vector<ChordEvent>& chords)
    {
        std::vector<int> offsets { 0 };

        for (const auto& chord : chords)
            offsets.push_back (offsets.back() + (int) chord.pitches.size());

        return offsets;
    }

    juce::String regeneratedStatus (int count, bool chords)
    {
        if (count <= 0)
            return "Nothing in the selection could be regenerated";

        const juce::String noun = chords ? "chord" : "note";
        return "Regenerated " + juce::String (count) + " selected " + noun + (count == 1 ? "" : "s");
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
    const auto items = selectedItemsOfActivePart();
    if (items.empty())
        return;

    const auto part = activePart();
    const auto result = processorRef.regenerateSelection (part, items);

    refreshFromProcessor();
    selectRegeneratedItems (result.indexes);
    setStatus (regeneratedStatus (result.count, part == TrackKind::Chords));
}

// The active roll's selection as indexes into its part's own list: for the
// Chords roll, whose notes are the chords' pitches in chord order, the chords
// that have at least one selected note.
std::vector<int> SorvelAudioProcessorEditor::selectedItemsOfActivePart()
{
    const auto& selection = activePianoRoll().getSelection();

    if (activePart() != TrackKind::Chords)
        return selection;

    const auto offsets = chordNoteOffsets (processorRef.getState().chords);
    std::vector<int> chords;

    for (auto note : selection)
    {
        const auto next = std::upper_bound (offsets.begin(), offsets.end(), note);
        if (next == offsets.begin() || next == offsets.end())
            continue;   // not a note of any chord

        const auto chord = (int) std::distance (offsets.begin(), next) - 1;
        if (chords.empty() || chords.back() != chord)
            chords.push_back (chord);
    }

    return chords;
}

// Selects the regenerated items in the active roll, so that another press
// re-rolls them again: for Chords every note of each new chord.
void SorvelAudioProcessorEditor::selectRegeneratedItems (const std::vector<int>& items)
{
    std::vector<int> notes;

    if (activePart() == TrackKind::Chords)
    {
        const auto offsets = chordNoteOffsets (processorRef.getState().chords);

        for (auto chord : items)
            if (chord >= 0 && (size_t) chord + 1 < offsets.size())
                for (int n = offsets[(size_t) chord]; n < offsets[(size_t) chord + 1]; ++n)
                    notes.push_back (n);
    }
    else
    {
        notes = items;
    }

    activePianoRoll().setSelection (notes);
    updateRegenerateSelectionButton();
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

void SorvelAudioProcessorEditor::dragPartOut (const juce::String& partName)
{
    // A private folder of the current user: never a shared folder that someone
    // else could have created first or replaced with a link. None is safe: no export.
    const auto folder = PrivateExportFolder::locate();
    if (folder == juce::File())
        return;

    const auto file = folder.getChildFile ("Zentrope_" + partName.toLowerCase() + ".mid");
    if (! processorRef.writeMidiFile (partName, file))
        return;

    startExternalFileDrag (juce::StringArray (file.getFullPathName()));
    setStatus ("Dragging " + partName + juce::String (juce::CharPointer_UTF8 (".mid \xe2\x80\x94 drop it into Ableton")));
}

void SorvelAudioProcessorEditor::startSystemFileDrag (const juce::StringArray& files)
{
   #if JUCE_LINUX || JUCE_BSD
    // The framework's X11 drag writes "file://" before each path as it is, so a path
    // with a space, "%" or "#" would reach the drop target as a malformed URI. A
    // complete URI it passes on unchanged, so the paths go as encoded URIs.
    juce::StringArray uris;
    for (const auto& path : files)
        uris.add (fileUri (juce::File (path)));

    juce::DragAndDropContainer::performExternalDragDropOfFiles (uris, false, nullptr, nullptr);
   #else
    juce::DragAndDropContainer::performExternalDragDropOfFiles (files, false, nullptr, nullptr);
   #endif
}

// The whole idea as one file, through the same private folder and the same system drag.
void SorvelAudioProcessorEditor::dragAllOut()
{
    const auto folder = PrivateExportFolder::locate();
    if (folder == juce::File())
        return;

    const auto file = folder.getChildFile (exportNames::combinedFileName);
    if (! writeCombinedMidiFile (processorRef.getState(), file))
        return;

    startExternalFileDrag (juce::StringArray (file.getFullPathName()));
    setStatus (juce::String (juce::CharPointer_UTF8 ("Dragging all four parts as one .mid \xe2\x80\x94 drop it into Ableton")));
}

void SorvelAudioProcessorEditor::saveClicked()
{
    chooseSaveFolder (saveStartFolder(), [safeThis = juce::Component::SafePointer<SorvelAudioProcessorEditor> (this)] (const juce::File& parent)
    {
        if (safeThis != nullptr)
            safeThis->saveInto (parent);
    });
}

// The folder chosen last time, while it is still there; otherwise the user's music folder or home.
juce::File SorvelAudioProcessorEditor::saveStartFolder() const
{
    const auto remembered = processorRef.getExportFolder();

    if (juce::File::isAbsolutePath (remembered) && juce::File (remembered).isDirectory())
        return juce::File (remembered);

    return ideaFolderSave::defaultParent();
}

void SorvelAudioProcessorEditor::saveInto (const juce::File& parent)
{
    processorRef.setExportFolder (parent.getFullPathName());

    const auto outcome = ideaFolderSave::save (processorRef.getState(), parent, juce::Time::getCurrentTime());

    if (outcome.saved)
        setStatus ("Saved " + juce::String (ideaFolderSave::numFiles) + " MIDI files in " + outcome.folder.getFullPathName());
    else
        setStatus ("Nothing saved: cannot write into " + parent.getFullPathName() + " (" + outcome.problem + ")");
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
    regenerateSelectionButton.setEnabled (! activePianoRoll().getSelection().empty());
}

void SorvelAudioProcessorEditor::updatePartSelectButtons()
{
    for (size_t i = 0; i < partSelectButtons.size(); ++i)
        partSelectButtons[i].setToggleState (selectedParts[i], juce::dontSendNotification);
}

void SorvelAudioProcessorEditor::setStatus (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
    // A long text (a saved folder's path) may not fit the line; the tooltip shows it whole.
    statusLabel.setTooltip (text);
}

//==============================================================================
bool SorvelAudioProcessorEditor::isPlayingAll() const
{
    return processorRef.isPlaying() && processorRef.getPlayTrack() == TrackKind::All;
}

PianoRollComponent& SorvelAudioProcessorEditor::activePianoRoll()
{
    return pianoRolls[(size_t) static_cast<int> (activePart()) - 1];
}

TrackKind SorvelAudioProcessorEditor::activePart() const
{
    for (size_t i = 0; i < selectedParts.size(); ++i)
        if (selectedParts[i])
            return partKind ((int) i);

    return TrackKind::Chords;
}

void SorvelAudioProcessorEditor::clearAllPianoRollSelections()
{
    for (auto& roll : pianoRolls)
        roll.clearSelection();
}

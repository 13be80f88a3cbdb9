// What the editor's controls do: the commands, part selection, preview
// buttons, and the refresh of the view from the processor.

#include "editor/PluginEditor.h"

#include "editor/HostParameterControls.h"
#include "editor/MenuSlider.h"
#include "export/ExportNames.h"
#include "export/FileUri.h"
#include "export/IdeaFolderSave.h"
#include "export/MidiFileBuilder.h"
#include "export/PrivateExportFolder.h"
#include "generation/SelectionRegenerator.h"
#include "model/Parts.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

namespace
{

    // Where each chord's notes begin in the Chords roll, plus the total at the end.
    std::vector<int> chordNoteOffsets (const std::vector<ChordEvent>& chords)
    {
        std::vector<int> offsets { 0 };

        for (const auto& chord : chords)
            offsets.push_back (offsets.back() + (int) chord.pitches.size());

        return offsets;
    }

    // Item ids of the FEEL menu: densities at densityItemBase + 10 × part + density,
    // swing at swingItemBase + percent, strum directions at strumItemBase + direction,
    // the parts humanized at humanizedPartItemBase + part.
    constexpr int densityItemBase = 100;
    constexpr int swingItemBase = 1000;
    constexpr int strumItemBase = 2000;
    constexpr int humanizedPartItemBase = 2100;
    constexpr int swingMenuStep = 5;
    const std::array<TrackKind, 4> densityParts { TrackKind::Melody, TrackKind::Bass, TrackKind::Arp, TrackKind::Drums };
    const juce::StringArray densityPartNames { "Melody", "Bass", "Arpeggio", "Drums" };
    const juce::StringArray feelPartNames { "Chords", "Melody", "Bass", "Arpeggio", "Drums" };   // by partIndex

    juce::String percentText (int percent) { return juce::String (percent) + " %"; }

    // "50 % Down": the strum as the FEEL menu and the status line say it.
    juce::String strumText (const Feel& feel)
    {
        return percentText (feel.strum) + " " + strumDirectionName (feel.strumDirection);
    }

    // The status line after a change of one of the feel's amounts.
    juce::String amountStatus (std::int32_t Feel::* amount, const Feel& feel)
    {
        if (amount == &Feel::strum)
            return "Strum " + strumText (feel);
        if (amount == &Feel::humanizeTiming)
            return "Humanize timing " + percentText (feel.humanizeTiming);
        return "Humanize velocity " + percentText (feel.humanizeVelocity);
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
    setStatus (generatedAllStatus());
    refreshFromProcessor();
}

void SorvelAudioProcessorEditor::generateCurrentClicked()
{
    const auto part = currentPart();
    processorRef.generateCurrent (trackKindOf (part));
    currentPianoRoll().clearSelection();
    setStatus ("Generated new " + juce::String (partInfo (part).name));
    refreshFromProcessor();
}

void SorvelAudioProcessorEditor::regenerateSelectionClicked()
{
    const auto items = selectedItemsOfCurrentPart();
    if (items.empty())
        return;

    const auto part = currentPart();
    const auto result = processorRef.regenerateSelection (trackKindOf (part), items);

    refreshFromProcessor();
    selectRegeneratedItems (result.indexes);
    setStatus (regeneratedStatus (result.count, part == Part::Chords));
}

// The current roll's selection as indexes into its part's own list: for the
// Chords roll, whose notes are the chords' pitches in chord order, the chords
// that have at least one selected note.
std::vector<int> SorvelAudioProcessorEditor::selectedItemsOfCurrentPart()
{
    const auto& selection = currentPianoRoll().getSelection();

    if (currentPart() != Part::Chords)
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

// Selects the regenerated items in the current roll, so that another press
// re-rolls them again: for Chords every note of each new chord.
void SorvelAudioProcessorEditor::selectRegeneratedItems (const std::vector<int>& items)
{
    std::vector<int> notes;

    if (currentPart() == Part::Chords)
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

    currentPianoRoll().setSelection (notes);
    updateRegenerateSelectionButton();
}

void SorvelAudioProcessorEditor::previousClicked()
{
    processorRef.previousState();
    currentPianoRoll().clearSelection();
    refreshFromProcessor();
    setStatus ("Previous musical state");
}

void SorvelAudioProcessorEditor::nextClicked()
{
    processorRef.nextState();
    currentPianoRoll().clearSelection();
    refreshFromProcessor();
    setStatus ("Next musical state");
}

void SorvelAudioProcessorEditor::historyChosen()
{
    if (! processorRef.restoreHistory (historyBox.getSelectedId() - 1))
        return;

    currentPianoRoll().clearSelection();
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
        selectedParts = {};
        selectedParts[i] = true;
    }

    // A part clicked into the selection becomes current; one clicked out of it
    // hands "current" on to the lowest part that stays selected.
    if (selectedParts[i])
        makeCurrent (allParts[i]);
    else if (! selectedParts[(size_t) partIndex (current)])
        makeCurrent (allParts[(size_t) std::distance (selectedParts.begin(),
                                                      std::find (selectedParts.begin(), selectedParts.end(), true))]);

    clearAllPianoRollSelections();
    updatePartSelectButtons();
    repaint();
    resized();
    updateRegenerateSelectionButton();
}

void SorvelAudioProcessorEditor::playPart (Part part)
{
    if (isPlayingAll())
        processorRef.stopPlayback();

    selectedParts = {};
    selectedParts[(size_t) partIndex (part)] = true;
    makeCurrent (part);

    clearAllPianoRollSelections();
    refreshFromProcessor();
    updatePartSelectButtons();
    repaint();

    const auto kind = trackKindOf (part);
    if (processorRef.isPlaying() && processorRef.getPlayTrack() == kind)
        processorRef.stopPlayback();
    else
        processorRef.startPlayback (kind);

    updatePlayButtons();
    resized();
}

void SorvelAudioProcessorEditor::dragPartOut (Part part)
{
    const juce::String partName (partInfo (part).name);

    // A private folder of the current user: never a shared folder that someone
    // else could have created first or replaced with a link. None is safe: no export.
    const auto folder = PrivateExportFolder::locate();
    if (folder == juce::File())
        return;

    const auto file = folder.getChildFile (partInfo (part).fileName);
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

    const auto file = folder.getChildFile (combinedPartsFileName);
    // With SONG on, the whole song.
    if (! processorRef.writeCombinedFile (file))
        return;

    startExternalFileDrag (juce::StringArray (file.getFullPathName()));
    setStatus (juce::String (processorRef.isSong() ? "Dragging the whole song as one .mid" : "Dragging all five parts as one .mid")
               + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 drop it into Ableton")));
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

juce::File SorvelAudioProcessorEditor::importStartFolder() const
{
    return importStartFolder (processorRef.getLastImportFolder());
}

// The same fallback as SAVE's chooser: a folder of the user's, never the host's working folder.
juce::File SorvelAudioProcessorEditor::importStartFolder (const juce::File& saved)
{
    return saved.isDirectory() ? saved : ideaFolderSave::defaultParent();
}

void SorvelAudioProcessorEditor::saveInto (const juce::File& parent)
{
    processorRef.setExportFolder (parent.getFullPathName());

    // With SONG on, the whole song.
    const auto outcome = processorRef.saveIdeaFolder (parent, juce::Time::getCurrentTime());

    if (outcome.saved)
        setStatus ("Saved " + juce::String (ideaFolderSave::numFiles) + " MIDI files in " + outcome.folder.getFullPathName());
    else
        setStatus ("Nothing saved: cannot write into " + parent.getFullPathName() + " (" + outcome.problem + ")");
}

//==============================================================================
void SorvelAudioProcessorEditor::feelClicked()
{
    feelMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&feelButton),
                              [safeThis = juce::Component::SafePointer<SorvelAudioProcessorEditor> (this)] (int itemId)
                              {
                                  if (safeThis != nullptr)
                                      safeThis->feelChosen (itemId);
                              });
}

juce::PopupMenu SorvelAudioProcessorEditor::feelMenu()
{
    juce::PopupMenu menu;

    for (size_t p = 0; p < densityParts.size(); ++p)
    {
        const auto part = densityParts[p];
        menu.addSectionHeader (densityPartNames[(int) p]);

        for (int d = 0; d < partDensityCount; ++d)
            menu.addItem (densityItemBase + 10 * static_cast<int> (part) + d, partDensityNames()[d], true,
                          processorRef.getPartDensity (part) == partDensityFromIndex (d));
    }

    juce::PopupMenu swing;
    for (int percent = minSwing; percent <= maxSwing; percent += swingMenuStep)
        swing.addItem (swingItemBase + percent, percentText (percent), true, processorRef.getSwing() == percent);

    const auto feel = processorRef.getFeel();
    menu.addSeparator();
    menu.addSubMenu ("Swing: " + percentText (processorRef.getSwing()), swing);
    menu.addSubMenu ("Strum: " + strumText (feel), strumMenu());
    menu.addSubMenu ("Humanize: timing " + percentText (feel.humanizeTiming) + ", velocity " + percentText (feel.humanizeVelocity),
                     humanizeMenu());
    return menu;
}

juce::PopupMenu SorvelAudioProcessorEditor::strumMenu()
{
    const auto feel = processorRef.getFeel();
    juce::PopupMenu menu;
    menu.addCustomItem (0, feelSlider ("Amount", HostParameter::strum, &Feel::strum), nullptr, "Strum amount");
    menu.addSeparator();

    for (std::int32_t d = 0; d < strumDirectionCount; ++d)
    {
        const auto direction = strumDirectionFrom (d);
        menu.addItem (strumItemBase + d, strumDirectionName (direction), true, feel.strumDirection == direction);
    }
    return menu;
}

juce::PopupMenu SorvelAudioProcessorEditor::humanizeMenu()
{
    const auto feel = processorRef.getFeel();
    juce::PopupMenu menu;
    menu.addCustomItem (0, feelSlider ("Timing", HostParameter::humanizeTiming, &Feel::humanizeTiming), nullptr, "Humanize timing");
    menu.addCustomItem (0, feelSlider ("Velocity", HostParameter::humanizeVelocity, &Feel::humanizeVelocity), nullptr, "Humanize velocity");
    menu.addSectionHeader ("Parts humanized");

    for (const auto part : allParts)
        menu.addItem (humanizedPartItemBase + partIndex (part), feelPartNames[partIndex (part)], true,
                      feel.humanizedParts[(size_t) partIndex (part)]);
    return menu;
}

std::unique_ptr<juce::PopupMenu::CustomComponent> SorvelAudioProcessorEditor::feelSlider (const juce::String& caption, HostParameter parameter,
                                                                                          std::int32_t Feel::* amount)
{
    auto& plugin = processorRef;
    auto item = std::make_unique<MenuSlider> (caption, juce::Range<double> (Feel::minAmount, Feel::maxAmount), 1.0,
                                              [&plugin, amount] { return (double) (plugin.getFeel().*amount); });
    item->slider.setTextValueSuffix (" %");

    // The menu may outlive the window for a moment.
    hostParameterControls::bind (item->slider, plugin, parameter,
                                 [&plugin, amount, safeThis = juce::Component::SafePointer<SorvelAudioProcessorEditor> (this)] (double value)
                                 {
                                     auto feel = plugin.getFeel();
                                     feel.*amount = juce::roundToInt (value);
                                     plugin.setFeel (feel);
                                     if (safeThis != nullptr)
                                         safeThis->setStatus (amountStatus (amount, plugin.getFeel()));
                                 });
    return item;
}

void SorvelAudioProcessorEditor::feelChosen (int itemId)
{
    if (itemId >= swingItemBase && itemId <= swingItemBase + maxSwing)
    {
        hostParameterControls::asGesture (processorRef, HostParameter::swing, [&] { processorRef.setSwing (itemId - swingItemBase); });
        setStatus ("Swing " + percentText (processorRef.getSwing()));
        return;
    }

    if (itemId >= strumItemBase && itemId < strumItemBase + strumDirectionCount)
    {
        auto feel = processorRef.getFeel();
        feel.strumDirection = strumDirectionFrom (itemId - strumItemBase);
        hostParameterControls::asGesture (processorRef, HostParameter::strumDirection, [&] { processorRef.setFeel (feel); });
        setStatus ("Strum " + strumText (processorRef.getFeel()));
        return;
    }

    // Which parts the humanizing reaches is the window's alone: no host parameter.
    if (itemId >= humanizedPartItemBase && itemId < humanizedPartItemBase + numParts)
    {
        const auto index = itemId - humanizedPartItemBase;
        auto feel = processorRef.getFeel();
        auto& humanized = feel.humanizedParts[(size_t) index];
        humanized = ! humanized;
        processorRef.setFeel (feel);
        setStatus ("Humanize " + feelPartNames[index] + (humanized ? " on" : " off"));
        return;
    }

    for (size_t p = 0; p < densityParts.size(); ++p)
    {
        const auto first = densityItemBase + 10 * static_cast<int> (densityParts[p]);
        if (itemId >= first && itemId < first + partDensityCount)
        {
            const auto density = partDensityFromIndex (itemId - first);
            processorRef.setPartDensity (densityParts[p], density);
            setStatus (densityPartNames[(int) p] + " density " + partDensityNames()[static_cast<int> (density)]
                       + " from its next generation");
            return;
        }
    }
}

//==============================================================================
// A restored idea replaces everything at once: settings, parts, history and its
// position, the preview's settings; the restore stopped the preview.
void SorvelAudioProcessorEditor::showRestoredIdea()
{
    clearAllPianoRollSelections();
    showPreviewSettings();

    historyBox.setSelectedId (0, juce::dontSendNotification);
    refreshFromProcessor();
    historyBox.setSelectedId (processorRef.getHistoryIndex() + 1, juce::dontSendNotification);

    updatePlayButtons();
    resized();
}

void SorvelAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showRestoredIdea();
}

void SorvelAudioProcessorEditor::refreshFromProcessor()
{
    // A list of a chord's alternatives belongs to the chords it was made for.
    closeChordAlternatives();

    const auto state = processorRef.getState();
    showSettings (state);

    for (size_t i = 0; i < pianoRolls.size(); ++i)
    {
        const auto part = allParts[i];
        pianoRolls[i].setTitle (partInfo (part).name);

        if (part == Part::Chords)
            pianoRolls[i].setChords (state.chords, state.bars);
        else if (part == Part::Drums)
            pianoRolls[i].setDrumNotes (state.drums, state.bars);
        else
            pianoRolls[i].setNotes (*noteListFor (state, part), state.bars, false);
    }
    showFeelInRolls (state);

    // Every roll names the chords, so each part reads against the harmony; the Chords roll most
    // clearly. They are spelt in the key they were written in, as the saved files name them.
    const auto written = processorRef.getStateAsWritten();
    const auto labels = PianoRollComponent::chordLabelsFor (written.chords, written.key, modeOf (written));
    for (size_t i = 0; i < pianoRolls.size(); ++i)
        pianoRolls[i].setChordLabels (labels, allParts[i] == Part::Chords);

    updateRegenerateSelectionButton();
    updatePartSelectButtons();
    updateLockButtons();
    showArrangement();
    ideaCodeBar.show (processorRef.getIdeaCode(), processorRef.isIdeaEdited());
    repaint();
    refreshHistory();
}

// Each roll draws its notes where the feel plays them.
void SorvelAudioProcessorEditor::showFeelInRolls (const MusicalState& state)
{
    for (size_t i = 0; i < pianoRolls.size(); ++i)
        pianoRolls[i].setFeel (PianoRollComponent::feelFor (state, allParts[i]));
    shownFeel = state.feel;
}

void SorvelAudioProcessorEditor::refreshHistory()
{
    const auto lines = processorRef.getHistoryLabels();

    historyBox.clear (juce::dontSendNotification);
    historyBox.addItemList (lines, 1);

    // The line of the entry the idea is at.
    if (! lines.isEmpty())
        historyBox.setSelectedId (processorRef.getHistoryIndex() + 1, juce::dontSendNotification);

    previousButton.setEnabled (processorRef.canGoBack());
    nextButton.setEnabled (processorRef.canGoForward());
}

void SorvelAudioProcessorEditor::updatePlayButtons()
{
    const auto playing = processorRef.isPlaying();
    const auto track = processorRef.getPlayTrack();

    // setButtonText repaints only when the text changes. Compact panels name the part
    // above the button.
    for (size_t i = 0; i < playButtons.size(); ++i)
    {
        const auto stop = playing && track == trackKindOf (allParts[i]);
        const juce::String verb = stop ? "STOP" : "PLAY";
        playButtons[i].setButtonText (compactPanels ? verb : verb + " " + panelNameOf (allParts[i]));
    }

    playAllButton.setButtonText (playing && track == TrackKind::All ? "STOP ALL" : "PLAY ALL");
}

void SorvelAudioProcessorEditor::updateRegenerateSelectionButton()
{
    regenerateSelectionButton.setEnabled (! currentPianoRoll().getSelection().empty());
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

bool SorvelAudioProcessorEditor::openIdeaCode (const juce::String& code)
{
    juce::String error;
    if (! processorRef.openIdeaCode (code, error))
    {
        setStatus (error);
        return false;
    }

    setStatus ("Opened the idea of the code " + processorRef.getIdeaCode());
    refreshFromProcessor();
    return true;
}

//==============================================================================
bool SorvelAudioProcessorEditor::isPlayingAll() const
{
    return processorRef.isPlaying() && processorRef.getPlayTrack() == TrackKind::All;
}

void SorvelAudioProcessorEditor::makeCurrent (Part part)
{
    jassert (selectedParts[(size_t) partIndex (part)]);
    current = part;
}

PianoRollComponent& SorvelAudioProcessorEditor::currentPianoRoll()
{
    return pianoRolls[(size_t) partIndex (currentPart())];
}

void SorvelAudioProcessorEditor::clearAllPianoRollSelections()
{
    for (auto& roll : pianoRolls)
        roll.clearSelection();
}

/*
 * Connects the LOCK and IMPORT buttons and files dropped on a piano roll to the processor, which
 * holds the parts and their locks. The button and the drop meet in importFile, which lists the
 * file's tracks and shows a menu when there are at least two. importTrack then has the processor
 * replace the part, and redraws the view only if that succeeded. Buttons, rolls and allParts share
 * one index per part, so partIndex must agree with the order of allParts.
 */
#include "editor/PluginEditor.h"

#include "editor/Theme.h"
#include "processor/PluginProcessor.h"

namespace
{
    bool isMidiFileName (const juce::String& path)
    {
        return path.endsWithIgnoreCase (".mid") || path.endsWithIgnoreCase (".midi");
    }

    // "Chords", "Chords and Bass", "Chords, Bass and Arp".
    juce::String listOfNames (const juce::StringArray& names)
    {
        // An empty list gives an empty string and a single name stands alone; the code below needs
        // a last name to split off.
        if (names.size() <= 1)
            return names.joinIntoString ({});

        // For Chords, Bass and Arp, the copy keeps "Chords, Bass" and the last name follows as "
        // and Arp".
        juce::StringArray first (names);
        first.remove (names.size() - 1);
        return first.joinIntoString (", ") + " and " + names[names.size() - 1];
    }
}

void SorvelAudioProcessorEditor::setUpLockAndImport()
{
    for (size_t i = 0; i < lockButtons.size(); ++i)
    {
        const auto part = allParts[i];
        const juce::String name (partInfo (part).name);

        auto& lock = lockButtons[i];
        lock.setButtonText ("LOCK");
        // The button flips its own state before onClick runs, so lockClicked reads the state the
        // user has just asked for.
        lock.setClickingTogglesState (true);
        lock.setColour (juce::TextButton::buttonColourId, Theme::button);
        lock.setColour (juce::TextButton::buttonOnColourId, Theme::withAlpha (Theme::amber, 0.85f));
        lock.setColour (juce::TextButton::textColourOffId, Theme::text);
        lock.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        lock.setTooltip ("Keep the " + name + " when generating all");
        lock.onClick = [this, part] { lockClicked (part); };
        addAndMakeVisible (lock);

        auto& import = importButtons[i];
        import.setButtonText ("IMPORT");
        import.setColour (juce::TextButton::buttonColourId, Theme::button);
        import.setColour (juce::TextButton::textColourOffId, Theme::text);
        import.setTooltip ("Import the " + name + " from a MIDI file (or drop one on its piano roll)");
        import.onClick = [this, part] { importClicked (part); };
        addAndMakeVisible (import);
    }
}

void SorvelAudioProcessorEditor::lockClicked (Part part)
{
    const auto locked = lockButtons[(size_t) partIndex (part)].getToggleState();
    processorRef.setPartLocked (trackKindOf (part), locked);
    setStatus (juce::String (locked ? "Locked the " : "Unlocked the ") + partInfo (part).name);
}

void SorvelAudioProcessorEditor::importClicked (Part part)
{
    // The callback may run after the editor has been closed; the safe pointer is then null and the
    // chosen file is ignored.
    juce::Component::SafePointer<SorvelAudioProcessorEditor> safeThis (this);
    chooseMidiFile (part, [safeThis, part] (const juce::File& file)
    {
        if (safeThis != nullptr)
            safeThis->importFile (part, file);
    });
}

void SorvelAudioProcessorEditor::importFile (Part part, const juce::File& file)
{
    // With one track or none there is nothing to choose. An empty list still goes on to
    // importTrack, so that the processor's error reaches the status line.
    const auto tracks = processorRef.listImportTracks (file);
    if (tracks.size() < 2)
    {
        importTrack (part, file, std::nullopt);
        return;
    }

    showImportTrackMenu (importTrackMenu (part, tracks),
                         [safeThis = juce::Component::SafePointer<SorvelAudioProcessorEditor> (this), part, file] (int itemId)
                         {
                             // The menu answers 0 when it is dismissed; any other answer is a
                             // track number, because importTrackMenu uses those as item ids.
                             if (safeThis != nullptr && itemId > 0)
                                 safeThis->importTrack (part, file, itemId);
                         });
}

juce::PopupMenu SorvelAudioProcessorEditor::importTrackMenu (Part part, const std::vector<MidiTrackSummary>& tracks) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (juce::String ("Import the ") + partInfo (part).name + " from");

    // A track of drums alone is shown to every part, but only the drums can read it.
    const auto suggested = defaultMidiTrack (tracks, part);
    for (const auto& track : tracks)
        menu.addItem (track.number, describeMidiTrack (track), part == Part::Drums || ! track.onlyDrums,
                      suggested == track.number);
    return menu;
}

void SorvelAudioProcessorEditor::importTrack (Part part, const juce::File& file, std::optional<int> track)
{
    const auto result = processorRef.importPart (trackKindOf (part), file, track);
    // A failed import leaves before the selection and the view are touched.
    if (! result.imported.has_value())
    {
        setStatus (result.error);
        return;
    }

    // The selection was made among the notes that have just been replaced, so it goes before the
    // new ones are shown.
    pianoRolls[(size_t) partIndex (part)].clearSelection();
    refreshFromProcessor();

    auto text = juce::String ("Imported ") + partInfo (part).name + " from " + file.getFileName();
    if (track.has_value())
        text += ", track " + juce::String (*track);
    if (result.imported->wasCut)
        text += ", cut at 32 bars";
    setStatus (text);
}

void SorvelAudioProcessorEditor::updateLockButtons()
{
    // Without dontSendNotification each change would count as a click and run lockClicked, writing
    // the lock back and replacing the status text.
    for (size_t i = 0; i < lockButtons.size(); ++i)
        lockButtons[i].setToggleState (processorRef.isPartLocked (trackKindOf (allParts[i])), juce::dontSendNotification);
}

juce::String SorvelAudioProcessorEditor::generatedAllStatus() const
{
    juce::StringArray kept;
    for (const auto part : allParts)
        if (processorRef.isPartLocked (trackKindOf (part)))
            kept.add (partInfo (part).name);

    if (kept.isEmpty())
        return "Generated a new chord progression";
    return "Generated a new idea around your " + listOfNames (kept);
}

bool SorvelAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the name is tested here, and a drag of two or more files is refused whole.
    return files.size() == 1 && isMidiFileName (files[0]);
}

void SorvelAudioProcessorEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (! isInterestedInFileDrag (files))
        return;

    for (size_t i = 0; i < pianoRolls.size(); ++i)
    {
        // A hidden roll can keep its bounds, so visibility is tested too. The drop point is in the
        // editor's coordinates, which match getBounds only while the rolls are its direct
        // children.
        if (pianoRolls[i].isVisible() && pianoRolls[i].getBounds().contains (x, y))
        {
            importFile (allParts[i], juce::File (files[0]));
            return;
        }
    }

    setStatus ("Drop a MIDI file onto a part's piano roll to import it");
}

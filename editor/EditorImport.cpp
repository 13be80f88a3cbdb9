/*
 * Locks parts against GENERATE ALL and imports them from MIDI files, by button or by drop. Both
 * import routes meet in importFile, which either imports at once or opens a menu of tracks and
 * bars; importTrack then has the processor do the import and shows the outcome. Buttons, rolls and
 * allParts share one index, so a part's controls are found by its place in allParts. The locks
 * themselves live in the processor, and the buttons mirror them.
 */
#include "editor/PluginEditor.h"

#include "editor/Theme.h"
#include "processor/PluginProcessor.h"

#include <limits>

namespace
{
    // The import menu's item IDs: a track's number, plus this times the bar to read from.
    constexpr int importMenuBarUnit = 65536;

    bool isMidiFileName (const juce::String& path)
    {
        return path.endsWithIgnoreCase (".mid") || path.endsWithIgnoreCase (".midi");
    }

    // "Chords", "Chords and Bass", "Chords, Bass and Arp".
    juce::String listOfNames (const juce::StringArray& names)
    {
        // No names give an empty string and one name gives itself, so the code below can rely on
        // there being a last name to split off.
        if (names.size() <= 1)
            return names.joinIntoString ({});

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
        // The button flips its own state before onClick runs, so lockClicked reads the new state
        // rather than the old one.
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
    // The file is chosen later, by which time the editor may have been closed; the safe pointer
    // then reads as null and the choice is dropped.
    juce::Component::SafePointer<SorvelAudioProcessorEditor> safeThis (this);
    chooseMidiFile (part, [safeThis, part] (const juce::File& file)
    {
        if (safeThis != nullptr)
            safeThis->importFile (part, file);
    });
}

void SorvelAudioProcessorEditor::importFile (Part part, const juce::File& file)
{
    // A menu when there is a choice: of several tracks, or of the bars of one that plays
    // longer than one import reads.
    const auto tracks = processorRef.listImportTracks (file);
    // An empty list also goes straight to importTrack, so that the processor's error reaches the
    // status line. Testing for empty first keeps front() off an empty vector.
    if (tracks.size() < 2 && (tracks.empty() || tracks.front().barsFor (part).successiveWindows (2).size() < 2))
    {
        importTrack (part, file, std::nullopt);
        return;
    }

    showImportTrackMenu (importTrackMenu (part, tracks),
                         [safeThis = juce::Component::SafePointer<SorvelAudioProcessorEditor> (this), part, file] (int itemId)
                         {
                             // A menu dismissed without a choice returns 0.
                             if (safeThis == nullptr || itemId <= 0)
                                 return;

                             // Undoes the packing in importTrackMenu: track 2 from bar 36 is 2 +
                             // 36 * 65536 = 2359298, which divides to 36 and leaves 2. A plain
                             // track item divides to 0, which passes no first bar. This needs
                             // track numbers from 1 to 65535.
                             const auto firstBar = itemId / importMenuBarUnit;
                             safeThis->importTrack (part, file, itemId % importMenuBarUnit,
                                                    firstBar > 0 ? std::optional<int> (firstBar) : std::nullopt);
                         });
}

juce::PopupMenu SorvelAudioProcessorEditor::importTrackMenu (Part part, const std::vector<MidiTrackSummary>& tracks) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (juce::String ("Import the ") + partInfo (part).name + " from");

    // A track of drums alone is shown to every part, but only the drums can read it. A track
    // that plays longer than one import reads opens the bars it can be read from; the track
    // itself reads the first of them.
    const auto suggested = defaultMidiTrack (tracks, part);
    for (const auto& track : tracks)
    {
        const auto canRead = part == Part::Drums || ! track.onlyDrums;
        const auto ticked = suggested == track.number;
        // A track the part can't read gets no windows, so it falls into the plain item below and
        // is shown disabled.
        const auto windows = canRead ? track.barsFor (part).successiveWindows() : std::vector<ImportWindow>();

        if (windows.size() < 2)
        {
            menu.addItem (track.number, describeMidiTrack (track), canRead, ticked);
            continue;
        }

        juce::PopupMenu bars;
        bars.addSectionHeader ("Read bars");
        // Bars from 32767 up are left out, which keeps the packed ID within an int. The
        // description's first letter is replaced by a capital B, as it stands alone here.
        for (const auto& window : windows)
            if (window.firstBar < std::numeric_limits<int>::max() / importMenuBarUnit)
                bars.addItem (track.number + window.firstBar * importMenuBarUnit,
                              describeBars (window.firstBar, window.lastBar()).replaceSection (0, 1, "B"));
        // Giving the submenu an ID of its own makes its heading clickable as well as opening the
        // bars.
        menu.addSubMenu (describeMidiTrack (track), bars, true, juce::Image(), ticked, track.number);
    }
    return menu;
}

void SorvelAudioProcessorEditor::importTrack (Part part, const juce::File& file, std::optional<int> track, std::optional<int> firstBar)
{
    // Without a track or first bar, the choice is left to the processor.
    const auto result = processorRef.importPart (trackKindOf (part), file, track, firstBar);
    if (! result.imported.has_value())
    {
        // A failed import leaves the roll, its selection and the view untouched.
        setStatus (result.error);
        return;
    }

    // The selection belonged to the notes just replaced, so it goes before the new ones are shown.
    pianoRolls[(size_t) partIndex (part)].clearSelection();
    refreshFromProcessor();

    // "Imported Melody from bars 36–67 of track 2 of song.mid, the track plays on after bar 67"
    const auto& window = result.window;
    // The bars come from the result, not the request, so they are right even when no first bar was
    // asked for.
    auto text = juce::String ("Imported ") + partInfo (part).name + " from "
              + describeBars (window.firstBar, window.lastBar()) + " of "
              + (track.has_value() ? "track " + juce::String (*track) + " of " : juce::String()) + file.getFileName();
    if (result.imported->wasCut)
        text += ", the track plays on after bar " + juce::String (window.lastBar());
    setStatus (text);
}

void SorvelAudioProcessorEditor::updateLockButtons()
{
    // Set without notification, or onClick would send each lock back to the processor and
    // overwrite the status line.
    for (size_t i = 0; i < lockButtons.size(); ++i)
        lockButtons[i].setToggleState (processorRef.isPartLocked (trackKindOf (allParts[i])), juce::dontSendNotification);
}

juce::String SorvelAudioProcessorEditor::generatedAllStatus() const
{
    juce::StringArray kept;
    for (const auto part : allParts)
        if (processorRef.isPartLocked (trackKindOf (part)))
            kept.add (partInfo (part).name);

    // With Chords and Bass locked the sentence ends "around your Chords and Bass".
    if (kept.isEmpty())
        return "Generated a new chord progression";
    return "Generated a new idea around your " + listOfNames (kept);
}

bool SorvelAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    return files.size() == 1 && isMidiFileName (files[0]);
}

void SorvelAudioProcessorEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (! isInterestedInFileDrag (files))
        return;

    for (size_t i = 0; i < pianoRolls.size(); ++i)
    {
        // Only the roll on view may take the drop, since a hidden one can still have bounds under
        // the mouse.
        if (pianoRolls[i].isVisible() && pianoRolls[i].getBounds().contains (x, y))
        {
            importFile (allParts[i], juce::File (files[0]));
            return;
        }
    }

    setStatus ("Drop a MIDI file onto a part's piano roll to import it");
}

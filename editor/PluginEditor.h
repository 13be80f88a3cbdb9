#pragma once

#include "editor/ArrangeStripComponent.h"
#include "editor/ChordAlternativesList.h"
#include "editor/EditorLayout.h"
#include "editor/HistoryChooser.h"
#include "editor/IdeaCodeBar.h"
#include "editor/KeyboardStripComponent.h"
#include "editor/LibraryBrowser.h"
#include "editor/PianoRollComponent.h"
#include "editor/VelocityLaneComponent.h"
#include "editor/QuillfoldLookAndFeel.h"
#include "editor/MidiDragButton.h"
#include "editor/PanelMenuButton.h"
#include "export/MidiTrackChoice.h"
#include "model/MusicalState.h"
#include "model/Parts.h"
#include "processor/HostParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class SorvelAudioProcessor;

// The plug-in window: the header with the settings, the five part panels with
// their preview controls, the tools strip, one to five piano rolls (with KEYS on, the
// keyboard strip under the first), the five MIDI drag buttons and, beside them, DRAG
// ALL and SAVE; STAR and LIBRARY, whose browser of the library covers the piano rolls
// while it shows. It calls the processor
// directly and rebuilds its view from a copy of the processor's state; everything
// runs on the message thread. It starts from the processor's settings, and shows
// the whole idea again when the processor announces that the host restored one.
//
// Index i of every per-part member belongs to allParts[i]: 0 Chords,
// 1 Melody, 2 Bass, 3 Arp, 4 Drums.
class SorvelAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                         public juce::FileDragAndDropTarget,
                                         public juce::Timer,
                                         private juce::ChangeListener
{
public:
    explicit SorvelAudioProcessorEditor (SorvelAudioProcessor&);
    ~SorvelAudioProcessorEditor() override;

    // EditorPainting.cpp.
    void paint (juce::Graphics&) override;
    void resized() override;

    // 30 times a second: play heads, PLAY/STOP texts, CAPTURE and its sentences, the
    // volumes a host automates, the keys held and the chords they play and, when a
    // preview of every part starts or ends, the piano-roll arrangement.
    void timerCallback() override;

    // A .mid file dropped onto a part's piano roll is imported into that part
    // (EditorImport.cpp).
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    static constexpr int timerHz = 30;
    static const char* const websiteAddress;

    // Where the IMPORT chooser opens for the folder last imported from: that folder while
    // it is still there, else the user's music folder, else home; never the host's
    // working folder.
    static juce::File importStartFolder (const juce::File& saved);

private:
    friend struct EditorTestAccess;

    // Construction steps.
    void setUpHeader();
    void setUpPartControls();
    void setUpTools();
    void setUpDragButtons();
    void setUpPianoRolls();
    void bufferControls();

    // Commands (EditorCommands.cpp).
    void generateAllClicked();
    void generateCurrentClicked();
    void regenerateSelectionClicked();
    void previousClicked();
    void nextClicked();
    void historyChosen();
    // FEEL: densities, swing, STRUM (amount and direction) and HUMANIZE (timing, velocity
    // and the parts it reaches); the amounts are sliders inside the menu.
    void feelClicked();
    juce::PopupMenu feelMenu();
    juce::PopupMenu strumMenu();
    juce::PopupMenu humanizeMenu();
    void feelChosen (int itemId);
    // A slider of one of the feel's amounts, a control of its host parameter.
    std::unique_ptr<juce::PopupMenu::CustomComponent> feelSlider (const juce::String& caption, HostParameter parameter,
                                                                  std::int32_t Feel::* amount);
    void playAllClicked();
    void selectPart (int index);
    void playPart (Part part);
    void dragPartOut (Part part);
    void dragAllOut();
    void saveClicked();
    void saveInto (const juce::File& parent);
    juce::File saveStartFolder() const;
    juce::File importStartFolder() const;   // for the processor's last import folder
    std::vector<int> selectedItemsOfCurrentPart();
    void selectRegeneratedItems (const std::vector<int>& items);

    // Editing in the piano rolls (EditorEditing.cpp): each roll's edit goes to the
    // processor whole, and the view is refreshed from what the processor made of it.
    void setUpEditing();
    bool notesEdited (Part part, const std::vector<NoteEvent>& notes, bool continuesRun);
    bool chordsEdited (const std::vector<ChordEvent>& chords, bool continuesRun);
    void showEdit (Part part, bool taken);
    juce::String refusedEditStatus (Part part) const;

    // Locks and imports (EditorImport.cpp).
    void setUpLockAndImport();
    void lockClicked (Part part);
    void importClicked (Part part);
    void importFile (Part part, const juce::File& file);      // asks for the track and bars when there is a choice
    // Item IDs: a track's number reads it from where it starts to play; a track's number plus
    // 65536 times a bar reads it from that bar (its submenu offers the bars, when it plays
    // longer than one import reads).
    juce::PopupMenu importTrackMenu (Part part, const std::vector<MidiTrackSummary>& tracks) const;
    void importTrack (Part part, const juce::File& file, std::optional<int> track, std::optional<int> firstBar = {});
    void updateLockButtons();
    juce::String generatedAllStatus() const;   // names the parts GENERATE ALL kept

    // HOST SYNC, MIDI OUT, CAPTURE, and KEYS with its map (EditorHostSwitches.cpp).
    void setUpHostSwitches();
    void hostSyncClicked();
    void midiOutClicked();
    void captureClicked();
    void keysClicked();
    void keyMapChosen();
    void showHostSwitches();
    void followCapture();

    // Timer, while KEYS is on (EditorKeys.cpp): the keyboard strip names what the chord
    // keys play and lights the keys held, and the Chords roll lights the chord they play.
    void followKeys();

    // Folded part panels (EditorPanelMenus.cpp): each panel's menu button opens a menu of
    // what the panel no longer shows, its preview sound and volume, LOCK and IMPORT.
    enum PanelMenuItem { panelMenuLock = 1, panelMenuImport, panelMenuDegrees, panelMenuFirstSound = 100 };
    void setUpPanelMenus();
    juce::PopupMenu panelMenu (Part part);
    void panelMenuChosen (Part part, int itemId);
    void setUpDegreesSwitch();                 // DEGREES in unfolded windows
    void showChordDegrees (bool shouldShow);   // what DEGREES and the Chords menu's item both do

    // VOICING and VOICE (EditorVoicing.cpp): how chords are voiced, and voicing the current ones.
    void setUpVoicing();
    void voiceClicked();

    // Other chords for one chord's place (EditorChordAlternatives.cpp): the list of a chord's
    // alternatives over the window, each heard in context when hovered, swapped in when chosen.
    void setUpChordAlternatives();
    void showChordAlternatives (int chordIndex);
    void chordAlternativeChosen (int chordIndex, int alternativeIndex);
    juce::Rectangle<int> chordAlternativesTarget();
    void placeChordAlternatives();
    void closeChordAlternatives();

    // ARRANGE and SONG (EditorArrange.cpp): each gesture of the strip calls the processor,
    // then the rolls show the section shown and the status line says what happened or why not.
    void setUpArrange();
    void showArrangement();
    void arrangeDone (bool taken, const juce::String& done, const juce::String& refusal);
    juce::String songLimitRefusal() const;
    void showSectionClicked (int index);
    void addSectionChosen (SectionKind kind);
    void duplicateSectionChosen (int index);
    void deleteSectionChosen (int index);
    void moveSectionChosen (int from, int to);
    void sectionBarsChosen (int index, int bars);
    void songClicked();

    // STAR and LIBRARY (EditorLibrary.cpp): STAR keeps the idea in the library under its
    // default name; LIBRARY shows or hides the library's browser over the piano rolls.
    void setUpLibrary();
    LibraryBrowser::Actions libraryActions();
    void starClicked();
    void showLibrary (bool shown);

    // Timer: says in the status line when the host's last save of the project had to
    // leave something out (an idea too large for a project keeps its newest history).
    void followSaveMessage();
    // Timer: the volume sliders show the volumes a host automates.
    void followHostParameters();

    // Refreshing the view from the processor.
    void showPreviewSettings();
    void showRestoredIdea();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void refreshFromProcessor();
    void refreshHistory();
    void showFeelInRolls (const MusicalState& state);
    float shownSectionStep (float songStep) const;
    void updatePlayButtons();
    void updateRegenerateSelectionButton();
    void updatePartSelectButtons();
    // Shows the settings of the state in the header, announcing nothing.
    void showSettings (const MusicalState& state);
    void setStatus (const juce::String& text);
    bool openIdeaCode (const juce::String& code);   // PASTE CODE: whether the code's idea opened

    // EditorPainting.cpp: the background, frames, pictures and captions, kept as an image.
    void paintStaticLayer (juce::Graphics& g);
    void invalidateStaticLayer();

    bool isPlayingAll() const;
    // The part every command acts on: the part last clicked or played while it
    // is selected, so always a selected one. Ctrl+click on it hands it on.
    Part currentPart() const noexcept { return current; }
    void makeCurrent (Part part);
    PianoRollComponent& currentPianoRoll();
    void clearAllPianoRollSelections();
    std::array<bool, numParts> shownPianoRolls (bool playingAll) const;

    SorvelAudioProcessor& processorRef;

    // Declared before the children, so that it outlives them.
    QuillfoldLookAndFeel lookAndFeel;

    juce::Image bannerImage;   // invalid when it does not decode; painting then skips it
    juce::Image sideImage;     // invalid when it does not decode; the left strip is then left out

    juce::Image staticLayer;                    // paintStaticLayer's result for the current size; invalid when stale
    std::array<bool, numParts> staticLayerSelection {};   // the selected panels it shows

    juce::Label subtitleLabel;
    juce::Label statusLabel;

    juce::ComboBox keyBox;
    juce::ComboBox modeBox;
    juce::ComboBox styleBox;
    HistoryChooser historyBox;   // shows the entry the idea is at

    std::array<juce::TextButton, numParts> partSelectButtons;
    std::array<bool, numParts> selectedParts { true, false, false, false, false };   // at least one is always true
    Part current = Part::Chords;                                        // always a selected part

    juce::Slider barsSlider;

    juce::TextButton websiteButton { "WEBSITE" };
    IdeaCodeBar ideaCodeBar;   // the idea's code, COPY and PASTE CODE (openIdeaCode)
    juce::TextButton previousButton { "PREVIOUS" };
    juce::TextButton nextButton { "NEXT" };
    juce::TextButton generateAllButton { "GENERATE ALL" };
    juce::TextButton generateCurrentButton { "GENERATE CURRENT" };
    juce::TextButton regenerateSelectionButton { "REGENERATE SELECTION" };
    juce::TextButton playAllButton { "PLAY ALL" };
    std::array<juce::TextButton, numParts> playButtons;
    juce::ToggleButton loopButton { "LOOP" };
    juce::ToggleButton songButton { "SONG" };   // PLAY ALL, DRAG ALL and SAVE take the whole song
    juce::ToggleButton degreesButton { "DEGREES" };   // the chords' degrees under their names in the Chords roll
    ArrangeStripComponent arrangeStrip;
    juce::TextButton feelButton { "FEEL" };   // density of melody, bass, arpeggio and drums, swing, strum and humanize
    juce::ToggleButton hostSyncButton { "HOST SYNC" };   // the preview follows the host's tempo and transport
    juce::ToggleButton midiOutButton { "MIDI OUT" };     // the preview plays into the host's MIDI, not its own sound
    juce::TextButton captureButton { "CAPTURE" };        // toggle: records the chords played in; needs HOST SYNC
    juce::ComboBox voicingBox;                           // item id = ChordVoicing + 1
    juce::TextButton voiceButton { "VOICE" };            // voices the current chords as the chooser says
    juce::ToggleButton keysButton { "KEYS" };            // the MIDI input plays the idea
    juce::ComboBox keyMapBox;                            // item id = KeyMapKind + 1
    KeyboardStripComponent keyboardStrip;                // shown while KEYS is on
    bool lastCapturing = false;            // the processor was capturing at the last timer tick
    juce::String lastCaptureMessage;       // the capture sentence the status line last showed
    juce::String lastSaveMessage;          // the save sentence the status line last showed
    Feel shownFeel;                        // the feel the rolls draw their notes with

    juce::ShapeButton starButton { "STAR", {}, {}, {} };   // a star; its colours are set up with it
    juce::TextButton libraryButton { "LIBRARY" };          // on while the browser shows
    LibraryBrowser libraryBrowser { libraryActions() };    // hidden until LIBRARY

    std::array<juce::ComboBox, numParts> soundBoxes;
    std::array<juce::Slider, numParts> volumeSliders;
    bool compactPanels = false;   // the layout's: PLAY buttons then leave out their part's name

    std::array<juce::TextButton, numParts> lockButtons;     // toggles: the part is kept by GENERATE ALL
    std::array<juce::TextButton, numParts> importButtons;
    // Shown on folded panels only; each shows its part's LOCK.
    std::array<PanelMenuButton, numParts> panelMenuButtons { PanelMenuButton { "CHORDS MENU" }, PanelMenuButton { "MELODY MENU" },
                                                             PanelMenuButton { "BASS MENU" }, PanelMenuButton { "ARP MENU" },
                                                             PanelMenuButton { "DRUMS MENU" } };

    std::array<MidiDragButton, numParts> dragButtons;
    MidiDragButton dragAllButton { "DRAG ALL" };
    juce::TextButton saveButton { "SAVE" };
    std::array<PianoRollComponent, numParts> pianoRolls;
    std::array<VelocityLaneComponent, numParts> velocityLanes { VelocityLaneComponent { pianoRolls[0] }, VelocityLaneComponent { pianoRolls[1] },
                                                                VelocityLaneComponent { pianoRolls[2] }, VelocityLaneComponent { pianoRolls[3] },
                                                                VelocityLaneComponent { pianoRolls[4] } };

    bool lastAllPlaying = false;   // the preview played every part when the rolls were last arranged

    // The open list of a chord's alternatives, in its call-out box (which owns it), and its chord.
    juce::Component::SafePointer<juce::CallOutBox> alternativesBox;
    juce::Component::SafePointer<ChordAlternativesList> alternativesList;
    int alternativesChord = -1;

    // Hands exported files to the operating system's drag-and-drop; the call
    // returns while the system drag goes on. Tests put a recorder in its place.
    std::function<void (const juce::StringArray& files)> startExternalFileDrag = startSystemFileDrag;
    static void startSystemFileDrag (const juce::StringArray& files);

    // Asks the user for a folder without blocking the message thread: calls onChosen
    // later, on the message thread, with the chosen folder, and not at all when the
    // user cancels. Tests put a stand-in in its place.
    using FolderCallback = std::function<void (const juce::File&)>;
    std::function<void (const juce::File& startFolder, FolderCallback onChosen)> chooseSaveFolder =
        [this] (const juce::File& startFolder, FolderCallback onChosen)
        {
            // The chooser lives until the next one replaces it or the editor closes;
            // either way its callback is dropped with it.
            saveChooser = std::make_unique<juce::FileChooser> ("Choose where to save the idea", startFolder);
            saveChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                      [onChosen = std::move (onChosen)] (const juce::FileChooser& chooser)
                                      {
                                          if (const auto folder = chooser.getResult(); folder != juce::File())
                                              onChosen (folder);
                                      });
        };
    std::unique_ptr<juce::FileChooser> saveChooser;

    // Asks the user for a MIDI file and calls back with it, or not at all when the
    // user cancels; the call returns at once. Tests put a scripted chooser in its place.
    std::function<void (Part part, std::function<void (const juce::File&)> chosen)> chooseMidiFile =
        [this] (Part part, std::function<void (const juce::File&)> chosen)
        {
            fileChooser = std::make_unique<juce::FileChooser> (juce::String ("Import ") + partInfo (part).name,
                                                               importStartFolder(), "*.mid;*.midi");
            fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                      [chosen = std::move (chosen)] (const juce::FileChooser& chooser)
                                      {
                                          const auto file = chooser.getResult();
                                          if (file != juce::File())
                                              chosen (file);
                                      });
        };
    std::unique_ptr<juce::FileChooser> fileChooser;

    // Shows the menu of a file's tracks and calls back with the chosen item's ID, 0 when the
    // user dismisses it; the call returns at once. Tests put a scripted choice in its place.
    std::function<void (juce::PopupMenu menu, std::function<void (int)> chosen)> showImportTrackMenu =
        [] (juce::PopupMenu menu, std::function<void (int)> chosen)
        {
            menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), std::move (chosen));
        };

    // Shows a folded panel's menu under its button and calls back with the chosen item's ID,
    // 0 when the user dismisses it; the call returns at once. Tests put a scripted choice in its place.
    std::function<void (juce::PopupMenu menu, juce::Component& button, std::function<void (int)> chosen)> showPanelMenu =
        [] (juce::PopupMenu menu, juce::Component& button, std::function<void (int)> chosen)
        {
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button), std::move (chosen));
        };

    // Shows the part panels' tooltips.
    juce::TooltipWindow tooltipWindow { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvelAudioProcessorEditor)
};

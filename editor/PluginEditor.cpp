/*
 * Builds the editor window, connects its controls to the processor, lays them out and keeps them
 * in step with it. The processor holds the music and the preview settings: control callbacks write
 * to it, and the show and follow methods copy its values back without notification, so a refresh
 * is not taken for a user's change. Construction creates and wires the controls before the timer
 * and the change listener start, and destruction detaches both. Arrays of per-part controls share
 * one index, with allParts[i] giving the part. resized() places everything from one computed
 * layout, and the timer calls it again when a preview of all parts begins or ends.
 */
#include "editor/PluginEditor.h"

#include "editor/EditorPictures.h"
#include "editor/HostParameterControls.h"
#include "editor/Theme.h"
#include "model/MusicText.h"
#include "model/Parts.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

namespace
{
    // The initial size has to lie within the limits below: 850 is between 700 and 1600, and 600 is
    // between 500 and 1200.
    constexpr int initialWidth = 850;
    constexpr int initialHeight = 600;
    constexpr int minimumWidth = 700;
    constexpr int minimumHeight = 500;
    constexpr int maximumWidth = 1600;
    constexpr int maximumHeight = 1200;

    // Shared by setUpPartControls() and resized(), so a text box that was taken away comes back at
    // the same size.
    constexpr int volumeTextBoxW = 48;
    constexpr int volumeTextBoxH = 24;
    constexpr int keyIdOffset = 47;        // id 1 ("C") is MIDI note 48
    constexpr int minorId = 1;             // item id = Mode + 1

    // Accents of the play and drag buttons, by the part's accentIndex: Chords, Melody, Bass, Arp, Drums.
    const std::array<juce::Colour, numParts> partButtonAccents { Theme::amber, Theme::pink, Theme::cyan, Theme::green, Theme::coral };

    // The colour is looked up by the part's accentIndex, not by its place in allParts, so
    // accentIndex has to stay below numParts.
    juce::Colour buttonAccentOf (Part part) { return partButtonAccents[(size_t) partInfo (part).accentIndex]; }
    const juce::Colour historyAccent { 0xff596780 };

    const juce::String subtitleText { "IDEA COMPOSER" };
    const juce::String taglineText { "Pick a key and a style, then generate." };


    // The accent is only seen while the button's toggle state is on; switched off, all buttons
    // coloured here look alike.
    void setStandardColours (juce::TextButton& button, juce::Colour accent)
    {
        button.setColour (juce::TextButton::buttonColourId, Theme::button);
        button.setColour (juce::TextButton::buttonOnColourId, Theme::withAlpha (accent, 0.85f));
        button.setColour (juce::TextButton::textColourOffId, Theme::text);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }

    // Meant for buttons that act as click areas: resized() stretches each part select button over
    // its whole panel.
    void setTransparent (juce::TextButton& button)
    {
        const juce::Colour transparent { 0x00000000 };
        button.setColour (juce::TextButton::buttonColourId, transparent);
        button.setColour (juce::TextButton::buttonOnColourId, transparent);
        button.setColour (juce::TextButton::textColourOffId, transparent);
        button.setColour (juce::TextButton::textColourOnId, transparent);
        // The default look still tints a pressed or hovered button and draws an
        // outline, so the button is made fully transparent; it keeps catching clicks.
        button.setAlpha (0.0f);
    }
}

const char* const SorvelAudioProcessorEditor::websiteAddress = "https://zentrope.audio/quillfold";

//==============================================================================
SorvelAudioProcessorEditor::SorvelAudioProcessorEditor (SorvelAudioProcessor& p)
    : AudioProcessorEditor (&p), processorRef (p)
{
    setSize (initialWidth, initialHeight);
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);

    // Has to come before setUpPartControls(), which copies these flags into the toggle states of
    // the part buttons. The window opens with Chords as the only selected part.
    selectedParts = {};
    selectedParts[(size_t) partIndex (Part::Chords)] = true;

    bannerImage = EditorPictures::banner();
    sideImage = EditorPictures::side();
    // Child components inherit this look from the window. It is a member of the window, so the
    // destructor has to detach it before the members are destroyed.
    setLookAndFeel (&lookAndFeel);

    setUpHeader();
    setUpPartControls();
    setUpTools();
    setUpLockAndImport();
    setUpPanelMenus();
    setUpDegreesSwitch();
    setUpHostSwitches();
    setUpVoicing();
    setUpArrange();
    setUpLibrary();

    refreshHistory();
    generateAllButton.onClick = [this] { generateAllClicked(); };
    generateCurrentButton.onClick = [this] { generateCurrentClicked(); };
    regenerateSelectionButton.onClick = [this] { regenerateSelectionClicked(); };
    playAllButton.onClick = [this] { playAllClicked(); };
    // The part is captured by value, because the loop variable is gone by the time a click
    // arrives.
    for (size_t i = 0; i < playButtons.size(); ++i)
        playButtons[i].onClick = [this, part = allParts[i]] { playPart (part); };
    // No notes are picked yet. From here on, selection changes in the rolls update the button
    // through updateRegenerateSelectionButton().
    regenerateSelectionButton.setEnabled (false);

    for (size_t i = 0; i < dragButtons.size(); ++i)
        dragButtons[i].onDragStart = [this, part = allParts[i]] { dragPartOut (part); };
    dragAllButton.onDragStart = [this] { dragAllOut(); };
    saveButton.onClick = [this] { saveClicked(); };

    setUpPianoRolls();
    // Goes through the children that exist at this moment, so it has to follow the setup calls; a
    // control added later would not be buffered.
    bufferControls();

    // The interval is in whole milliseconds. JUCE delivers ticks on the message thread, so the
    // first one cannot interrupt the rest of the construction.
    startTimer (1000 / timerHz);
    refreshFromProcessor();
    // History indices count from 0 while item ids count from 1, because JUCE reserves id 0 for no
    // selection. An index of -1 would therefore select nothing and show the text "History".
    historyBox.setSelectedId (processorRef.getHistoryIndex() + 1, juce::dontSendNotification);
    // Registered last, so that a change message finds the controls already built and filled.
    processorRef.addChangeListener (this);
}

SorvelAudioProcessorEditor::~SorvelAudioProcessorEditor()
{
    closeChordAlternatives();
    libraryBrowser.setVisible (false);   // ends an audition
    // The processor keeps a plain pointer to its listeners and can outlive this window, so the
    // window has to take itself off the list.
    processorRef.removeChangeListener (this);
    stopTimer();
    // JUCE requires that no component still uses a look when it is destroyed, and lookAndFeel goes
    // away with this object.
    setLookAndFeel (nullptr);
}

//==============================================================================
void SorvelAudioProcessorEditor::setUpHeader()
{
    subtitleLabel.setText (subtitleText, juce::dontSendNotification);
    subtitleLabel.setColour (juce::Label::textColourId, Theme::text);
    subtitleLabel.setFont (juce::Font (23.0f, juce::Font::bold));
    addAndMakeVisible (subtitleLabel);

    statusLabel.setText (taglineText, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, Theme::textMuted);
    statusLabel.setMinimumHorizontalScale (1.0f);   // a text too long for the line ends in an ellipsis, never squashed
    addAndMakeVisible (statusLabel);

    setStandardColours (websiteButton, Theme::cyan);
    websiteButton.onClick = [] { juce::URL (websiteAddress).launchInDefaultBrowser(); };
    addAndMakeVisible (websiteButton);

    ideaCodeBar.onOpen = [this] (const juce::String& code) { return openIdeaCode (code); };
    ideaCodeBar.onSay = [this] (const juce::String& sentence) { setStatus (sentence); };
    addAndMakeVisible (ideaCodeBar);

    // The choosers show the processor's settings (showSettings, at the end of
    // construction) and speak only when the user changes them: opening the
    // window never changes what the processor holds.
    keyBox.addItemList (quillfold::pitchClassNames(), 1);
    keyBox.onChange = [this] { processorRef.setKey (keyBox.getSelectedId() + keyIdOffset); };
    addAndMakeVisible (keyBox);

    // Item ids are the mode's index plus 1, as id 0 means no selection. The callback takes the 1
    // off again and showSettings() adds it.
    modeBox.addItemList (modeNames(), minorId);
    modeBox.onChange = [this] { processorRef.setMode (modeFromIndex (modeBox.getSelectedId() - 1)); };
    addAndMakeVisible (modeBox);

    styleBox.addItemList (processorRef.getStyleNames(), 1);
    // The style travels by name rather than by index, which lets showSettings() display a name
    // that is not in the list.
    styleBox.onChange = [this] { processorRef.setStyle (styleBox.getText()); };
    addAndMakeVisible (styleBox);

    barsSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The step of 2 counts from fewestBars, so only that number plus a multiple of two can be
    // chosen.
    barsSlider.setRange (MusicalState::fewestBars, MusicalState::mostBars, 2.0);
    barsSlider.setTextValueSuffix (" bars");
    barsSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 58, 24);
    barsSlider.setColour (juce::Slider::trackColourId, Theme::withAlpha (Theme::purple, 0.55f));
    barsSlider.setColour (juce::Slider::thumbColourId, Theme::purple);
    barsSlider.setColour (juce::Slider::backgroundColourId, Theme::withAlpha (Theme::purple, 0.18f));   // the track's whole length shows
    // Runs on each value change during a drag, not only on release. The processor is told first,
    // so that it already holds the new length when the arrangement is shown.
    barsSlider.onValueChange = [this]
    {
        processorRef.setBars ((int) barsSlider.getValue());
        showArrangement();   // the shown section's block takes its length
    };
    addAndMakeVisible (barsSlider);
}

// Copies sounds, volumes, loop and song from the processor to the controls, never the other way.
// Sound 0 is item id 1, and the sound boxes' callbacks take the 1 off again.
void SorvelAudioProcessorEditor::showPreviewSettings()
{
    for (size_t i = 0; i < soundBoxes.size(); ++i)
    {
        soundBoxes[i].setSelectedId (processorRef.getTrackSound (trackKindOf (allParts[i])) + 1, juce::dontSendNotification);
        volumeSliders[i].setValue (processorRef.getTrackVolume (trackKindOf (allParts[i])), juce::dontSendNotification);
    }

    loopButton.setToggleState (processorRef.isLoopEnabled(), juce::dontSendNotification);
    songButton.setToggleState (processorRef.isSong(), juce::dontSendNotification);
    showHostSwitches();
}

// Notifications have to stay off here, as showing a value could otherwise alter it: key 60 shows
// as id 1, and the key chooser's callback would turn that into 1 + 47 = 48, an octave lower. The
// double remainder handles negative keys, since C++ gives -1 % 12 = -1: adding 12 makes 11, which
// shows as id 12.
void SorvelAudioProcessorEditor::showSettings (const MusicalState& state)
{
    // The key chooser names pitch classes; a key in another octave shows its pitch class.
    keyBox.setSelectedId (((state.key % 12) + 12) % 12 + 1, juce::dontSendNotification);
    modeBox.setSelectedId (static_cast<int> (modeOf (state)) + minorId, juce::dontSendNotification);
    // An unknown style name is shown as it is, with no item selected.
    styleBox.setText (state.style, juce::dontSendNotification);
    barsSlider.setValue (state.bars, juce::dontSendNotification);
    voicingBox.setSelectedId (static_cast<int> (state.voicing) + 1, juce::dontSendNotification);
}

void SorvelAudioProcessorEditor::setUpPartControls()
{
    for (size_t i = 0; i < partSelectButtons.size(); ++i)
    {
        auto& button = partSelectButtons[i];
        setTransparent (button);
        // The literal holds UTF-8 bytes beyond ASCII, which juce::String's plain character
        // constructor does not accept, so the encoding is named explicitly.
        button.setTooltip (panelNameOf (allParts[i]) + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 click to select, Ctrl+click for multi-select")));
        button.setToggleState (selectedParts[i], juce::dontSendNotification);
        button.onClick = [this, i] { selectPart ((int) i); };
        addAndMakeVisible (button);
    }

    setStandardColours (previousButton, historyAccent);
    previousButton.onClick = [this] { previousClicked(); };
    addAndMakeVisible (previousButton);

    setStandardColours (nextButton, historyAccent);
    nextButton.onClick = [this] { nextClicked(); };
    addAndMakeVisible (nextButton);

    historyBox.setTextWhenNothingSelected ("History");
    historyBox.onChange = [this] { historyChosen(); };
    historyBox.onLineChosen = [this] (int) { historyChosen(); };   // the line shown too
    addAndMakeVisible (historyBox);

    const auto soundNames = processorRef.getSoundNames();
    for (size_t i = 0; i < soundBoxes.size(); ++i)
    {
        auto& box = soundBoxes[i];
        box.addItemList (soundNames, 1);
        box.setSelectedId (processorRef.getTrackSound (trackKindOf (allParts[i])) + 1, juce::dontSendNotification);
        // The index is captured rather than a reference to the box, since the callback needs both
        // the box and its part. Item id 3 sets sound 2.
        box.onChange = [this, i] { processorRef.setTrackSound (trackKindOf (allParts[i]), soundBoxes[i].getSelectedId() - 1); };
        box.setTooltip (juce::String ("Preview sound of the ") + partInfo (allParts[i]).name);
        addAndMakeVisible (box);
    }

    for (size_t i = 0; i < volumeSliders.size(); ++i)
    {
        auto& slider = volumeSliders[i];
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setRange (0.0, 1.0, 0.01);
        // The text box shows and reads percentages.
        slider.textFromValueFunction = [] (double value) { return juce::String (juce::roundToInt (value * 100.0)); };
        // The inverse of the function above: 0.35 is shown as 35, and a typed 35 gives 0.35. Both
        // have to change together, or typed values would no longer match the shown ones.
        slider.valueFromTextFunction = [] (const juce::String& text) { return text.getDoubleValue() / 100.0; };
        slider.setTextValueSuffix (" %");
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, volumeTextBoxW, volumeTextBoxH);   // resized may take it away
        QuillfoldLookAndFeel::styleLevelSlider (slider);
        slider.setValue (processorRef.getTrackVolume (trackKindOf (allParts[i])), juce::dontSendNotification);
        hostParameterControls::bind (slider, processorRef, volumeParameterOf (allParts[i]),
                                     [this, i] (double volume) { processorRef.setTrackVolume (trackKindOf (allParts[i]), (float) volume); });
        slider.setTooltip (juce::String ("Preview volume of the ") + partInfo (allParts[i]).name);
        addAndMakeVisible (slider);
    }
}

// The generate and play buttons only get their colours and their place in the window here; the
// constructor assigns their clicks afterwards. Loop and feel are wired here.
void SorvelAudioProcessorEditor::setUpTools()
{
    setStandardColours (generateAllButton, Theme::purple);
    addAndMakeVisible (generateAllButton);

    setStandardColours (generateCurrentButton, Theme::cyan);
    addAndMakeVisible (generateCurrentButton);

    setStandardColours (regenerateSelectionButton, Theme::pink);
    addAndMakeVisible (regenerateSelectionButton);

    setStandardColours (playAllButton, Theme::green);
    addAndMakeVisible (playAllButton);

    for (size_t i = 0; i < playButtons.size(); ++i)
    {
        setStandardColours (playButtons[i], buttonAccentOf (allParts[i]));
        addAndMakeVisible (playButtons[i]);
    }
    updatePlayButtons();

    loopButton.setColour (juce::ToggleButton::textColourId, Theme::text);
    loopButton.setColour (juce::ToggleButton::tickColourId, Theme::green);
    loopButton.setToggleState (processorRef.isLoopEnabled(), juce::dontSendNotification);
    // JUCE flips a toggle button before it calls onClick, so the state read here is already the
    // new one.
    loopButton.onClick = [this] { processorRef.setLoopEnabled (loopButton.getToggleState()); };
    addAndMakeVisible (loopButton);

    setStandardColours (feelButton, Theme::amber);
    feelButton.setTooltip ("Density of melody, bass, arpeggio and drums, swing, strum and humanize");
    feelButton.onClick = [this] { feelClicked(); };
    addAndMakeVisible (feelButton);

    setUpDragButtons();
}

// Sets looks and tooltips only; the constructor assigns the drag handlers and the click of the
// save button.
void SorvelAudioProcessorEditor::setUpDragButtons()
{
    for (size_t i = 0; i < dragButtons.size(); ++i)
    {
        dragButtons[i].setButtonText ("DRAG " + panelNameOf (allParts[i]));
        setStandardColours (dragButtons[i], buttonAccentOf (allParts[i]));
        addAndMakeVisible (dragButtons[i]);
    }

    setStandardColours (dragAllButton, Theme::purple);
    dragAllButton.setTooltip ("Drag all five parts out as one MIDI file, one named track each");
    addAndMakeVisible (dragAllButton);

    setStandardColours (saveButton, Theme::purple);
    saveButton.setTooltip ("Save the five parts and the combined file into a new folder");
    addAndMakeVisible (saveButton);
}

void SorvelAudioProcessorEditor::setUpPianoRolls()
{
    for (size_t i = 0; i < pianoRolls.size(); ++i)
    {
        // Picking notes in a selected part's roll is a click on that part: it becomes current.
        pianoRolls[i].onSelectionChanged = [this, i]
        {
            // Clearing a selection also ends up here and must not change the current part. Nor do
            // notes picked in the roll of an unselected part, which is visible while all parts
            // preview.
            if (selectedParts[i] && ! pianoRolls[i].getSelection().empty())
                makeCurrent (allParts[i]);

            updateRegenerateSelectionButton();
        };
        // Added without being shown, because resized() decides which rolls are visible.
        addChildComponent (pianoRolls[i]);
    }

    setUpEditing();
    setUpChordAlternatives();
}

// The controls change far less often than the window repaints (the play heads
// move 30 times a second): each keeps its drawing as an image, renewed when it
// repaints, so its texts are not laid out again on every paint of the window.
// The piano rolls and their velocity lanes keep their own.
void SorvelAudioProcessorEditor::bufferControls()
{
    for (auto* child : getChildren())
    {
        // Rolls and lanes are recognised by address, as the list of children holds plain component
        // pointers.
        const auto isRoll = std::any_of (pianoRolls.begin(), pianoRolls.end(), [child] (auto& roll) { return child == &roll; })
                         || std::any_of (velocityLanes.begin(), velocityLanes.end(), [child] (auto& lane) { return child == &lane; });
        if (! isRoll)
            child->setBufferedToImage (true);
    }
}

//==============================================================================
std::array<bool, numParts> SorvelAudioProcessorEditor::shownPianoRolls (bool playingAll) const
{
    // While every part previews, every roll is shown; otherwise the selected parts'.
    if (! playingAll)
        return selectedParts;

    // selectedParts is left untouched, so the user's own choice of rolls returns when the preview
    // of all parts ends.
    std::array<bool, numParts> all {};
    all.fill (true);
    return all;
}

void SorvelAudioProcessorEditor::resized()
{
    // The arrangement below follows this reading, so the timer compares with it: a
    // preview of every part that starts and stops between two ticks (PLAY ALL, then a
    // stop elsewhere) would otherwise leave every roll shown.
    lastAllPlaying = isPlayingAll();
    const auto shown = shownPianoRolls (lastAllPlaying);
    // The number of rolls shown goes into the layout, which provides the cells that the loop at
    // the end of this method hands out.
    const auto numShown = (int) std::count (shown.begin(), shown.end(), true);
    const auto keys = processorRef.isKeys();
    const auto layout = computeEditorLayout (getWidth(), getHeight(), numShown, keys);

    subtitleLabel.setBounds (layout.subtitle);
    // Narrow headers have no room for it; the banner already names the product there.
    subtitleLabel.setVisible (layout.subtitleShown);
    statusLabel.setBounds (layout.status);
    keyBox.setBounds (layout.keyBox);
    modeBox.setBounds (layout.modeBox);
    styleBox.setBounds (layout.styleBox);
    barsSlider.setBounds (layout.barsSlider);
    websiteButton.setBounds (layout.website);
    ideaCodeBar.setBounds (layout.ideaCodeBar);

    const auto volumeTextBox = layout.volumeTextBoxes ? juce::Slider::TextBoxRight : juce::Slider::NoTextBox;

    for (size_t i = 0; i < (size_t) numParts; ++i)
    {
        partSelectButtons[i].setBounds (layout.panels[i]);
        soundBoxes[i].setBounds (layout.soundBoxes[i]);

        // Changes the style only when the layout switches between wide and narrow sliders. Without
        // a text box, a popup shows the value during a drag, so it stays readable in both cases.
        // The sliders start with a text box and no popup, which matches the wide case.
        if (volumeSliders[i].getTextBoxPosition() != volumeTextBox)
        {
            volumeSliders[i].setTextBoxStyle (volumeTextBox, false, volumeTextBoxW, volumeTextBoxH);
            volumeSliders[i].setPopupDisplayEnabled (! layout.volumeTextBoxes, false, this);
        }
        volumeSliders[i].setBounds (layout.volumeSliders[i]);
        playButtons[i].setBounds (layout.playButtons[i]);
        lockButtons[i].setBounds (layout.lockButtons[i]);
        importButtons[i].setBounds (layout.importButtons[i]);
        panelMenuButtons[i].setBounds (layout.panelMenus[i]);

        // Folded panels keep only PLAY and the menu button of their controls.
        for (auto* unfolded : std::initializer_list<juce::Component*> { &soundBoxes[i], &volumeSliders[i], &lockButtons[i], &importButtons[i] })
            unfolded->setVisible (! layout.folded);
        // Shown exactly when the four controls above are hidden, so a folded panel still offers a
        // menu button.
        panelMenuButtons[i].setVisible (layout.folded);
        dragButtons[i].setBounds (layout.dragButtons[i]);
    }

    // Stored before the call, so that updatePlayButtons() sees the new value; an ordinary resize
    // skips the refresh.
    if (compactPanels != layout.compactPanels)
    {
        compactPanels = layout.compactPanels;
        updatePlayButtons();
    }

    dragAllButton.setBounds (layout.dragAll);
    saveButton.setBounds (layout.save);

    generateAllButton.setBounds (layout.generateAll);
    loopButton.setBounds (layout.loop);
    songButton.setBounds (layout.song);
    arrangeStrip.setBounds (layout.arrangeStrip);
    arrangeStrip.setCompact (layout.arrangeCompact);
    starButton.setBounds (layout.star);
    libraryButton.setBounds (layout.library);
    statusLabel.setFont (juce::Font (layout.statusFontHeight));
    // The library browser gets the whole area of the piano rolls, so it covers them while it is
    // open.
    libraryBrowser.setBounds (layout.pianoRollPanel);
    feelButton.setBounds (layout.feel);
    degreesButton.setBounds (layout.degrees);
    // An empty rectangle from the layout means that the button has no place at this size.
    degreesButton.setVisible (! layout.degrees.isEmpty());
    generateCurrentButton.setBounds (layout.generateCurrent);
    regenerateSelectionButton.setBounds (layout.regenerateSelection);
    playAllButton.setBounds (layout.playAll);
    previousButton.setBounds (layout.previous);
    nextButton.setBounds (layout.next);
    historyBox.setBounds (layout.history);
    hostSyncButton.setBounds (layout.hostSync);
    midiOutButton.setBounds (layout.midiOut);
    captureButton.setBounds (layout.capture);
    voicingBox.setBounds (layout.voicing);
    voiceButton.setBounds (layout.voice);
    keysButton.setBounds (layout.keys);
    keyMapBox.setBounds (layout.keyMap);
    keyboardStrip.setBounds (layout.keyboardStrip);
    keyboardStrip.setVisible (keys);

    // Counts only the rolls shown, so they fill the cells without gaps: with rolls 0 and 2 shown,
    // roll 0 takes cell 0 and roll 2 takes cell 1. Hidden rolls keep their old bounds and use up
    // no cell.
    size_t cell = 0;
    for (size_t i = 0; i < pianoRolls.size(); ++i)
    {
        if (shown[i])
        {
            pianoRolls[i].setBounds (layout.rolls[cell]);
            velocityLanes[i].setBounds (layout.velocityLanes[cell]);
            ++cell;
        }

        pianoRolls[i].setVisible (shown[i]);
        velocityLanes[i].setVisible (shown[i]);
    }

    // Comes last, when the rolls already have their new bounds.
    placeChordAlternatives();
}

//==============================================================================
void SorvelAudioProcessorEditor::timerCallback()
{
    // The playing state, track and step are polled on each tick. A position of -1 stands for no
    // play head.
    const auto playing = processorRef.isPlaying();
    const auto track = processorRef.getPlayTrack();
    const auto all = playing && track == TrackKind::All;
    const auto position = playing ? shownSectionStep (processorRef.getPlayStep()) : -1.0f;

    for (size_t i = 0; i < pianoRolls.size(); ++i)
    {
        // A preview of one part moves the play head in that part's roll alone; the other rolls are
        // given -1, which clears a head left from an earlier preview.
        const auto follows = playing && (all || track == trackKindOf (allParts[i]));
        pianoRolls[i].setPlayhead (follows ? position : -1.0f);
    }

    updatePlayButtons();
    followCapture();
    followSaveMessage();
    followHostParameters();
    followKeys();
    ideaCodeBar.show (processorRef.getIdeaCode(), processorRef.isIdeaEdited());

    // Lays the window out again only when the preview of all parts starts or stops, not on each
    // tick.
    if (all != lastAllPlaying)
        resized();   // also notes the new state in lastAllPlaying
}

// With SONG on the preview plays the whole song: the rolls show the section shown, so their
// play heads run while it sounds, at its own steps, and stand aside for the others.
float SorvelAudioProcessorEditor::shownSectionStep (float songStep) const
{
    // A negative step means nothing is playing and passes through. Without SONG, the step already
    // counts from the start of what the rolls show.
    if (songStep < 0.0f || ! processorRef.isSong())
        return songStep;

    const auto song = processorRef.getSong();
    const auto shown = processorRef.getShownSection();
    // The shown index may not fit the list of sections just read, so it is checked before it is
    // used; the step then stays as it is.
    if (shown < 0 || shown >= (int) song.size())
        return songStep;

    const auto first = (float) (song[(size_t) shown].startBar * MusicalState::stepsPerBar);
    const auto length = (float) (song[(size_t) shown].bars * MusicalState::stepsPerBar);
    // The end is exclusive, so a step on the border belongs to the next section. A section of 4
    // bars starting at bar 4 covers the steps from 4 * stepsPerBar up to, but not including, 8 *
    // stepsPerBar, and its first step becomes 0.
    return songStep >= first && songStep < first + length ? songStep - first : -1.0f;
}

// Polled on each tick, so the last message is remembered and a text that stays the same is put in
// the status line once, leaving later status texts alone.
void SorvelAudioProcessorEditor::followSaveMessage()
{
    const auto message = processorRef.getSaveMessage();
    if (message.isNotEmpty() && message != lastSaveMessage)
        setStatus (message);
    // Empty messages are stored too, so the same text counts as new once an empty one has been
    // seen in between.
    lastSaveMessage = message;
}

// While the user drags a slider the processor holds what it shows, so that this changes
// nothing then; an unchanged value repaints nothing.
void SorvelAudioProcessorEditor::followHostParameters()
{
    // Brings in volumes changed outside this window, such as by host automation, without sending
    // them back as the user's changes.
    for (size_t i = 0; i < volumeSliders.size(); ++i)
        volumeSliders[i].setValue (processorRef.getTrackVolume (trackKindOf (allParts[i])), juce::dontSendNotification);

    // The feel the host automates moves the rolls' notes with it.
    if (processorRef.getFeel() != shownFeel)
        showFeelInRolls (processorRef.getState());
}

// The caller takes ownership of the returned editor, as JUCE expects from createEditor(). The
// editor keeps a reference to the processor, which therefore has to outlive it.
juce::AudioProcessorEditor* createQuillfoldEditor (SorvelAudioProcessor& processor)
{
    return new SorvelAudioProcessorEditor (processor);
}

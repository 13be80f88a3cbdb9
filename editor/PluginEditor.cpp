#include "editor/PluginEditor.h"

#include "editor/EditorPictures.h"
#include "editor/Theme.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

namespace
{
    constexpr int initialWidth = 850;
    constexpr int initialHeight = 600;
    constexpr int minimumWidth = 700;
    constexpr int minimumHeight = 500;
    constexpr int maximumWidth = 1600;
    constexpr int maximumHeight = 1200;

    const juce::StringArray keyNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    constexpr int keyIdOffset = 47;        // id 1 ("C") is MIDI note 48
    constexpr int initialKeyId = 7;        // F#
    constexpr int minorId = 1;
    constexpr double initialBars = 8.0;

    const juce::StringArray partNames { "Chords", "Melody", "Bass", "Arp" };
    const juce::StringArray panelNames { "CHORDS", "MELODY", "BASS", "ARP" };

    // Accents of the play and drag buttons, Chords, Melody, Bass, Arp.
    const std::array<juce::Colour, 4> partButtonAccents { Theme::amber, Theme::pink, Theme::cyan, Theme::green };
    const juce::Colour historyAccent { 0xff596780 };

    const juce::String subtitleText { "IDEA COMPOSER" };
    const juce::String taglineText { "Pick a key and a style, then generate." };

    TrackKind partKind (int index) { return static_cast<TrackKind> (index + 1); }

    void setStandardColours (juce::TextButton& button, juce::Colour accent)
    {
        button.setColour (juce::TextButton::buttonColourId, Theme::button);
        button.setColour (juce::TextButton::buttonOnColourId, Theme::withAlpha (accent, 0.85f));
        button.setColour (juce::TextButton::textColourOffId, Theme::text);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }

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

    selectedParts = { true, false, false, false };

    bannerImage = EditorPictures::banner();
    sideImage = EditorPictures::side();
    setLookAndFeel (&lookAndFeel);

    setUpHeader();
    setUpPartBox();
    setUpPartControls();
    setUpTools();

    refreshHistory();
    generateAllButton.onClick = [this] { generateAllClicked(); };
    generateCurrentButton.onClick = [this] { generateCurrentClicked(); };
    regenerateSelectionButton.onClick = [this] { regenerateSelectionClicked(); };
    playAllButton.onClick = [this] { playAllClicked(); };
    for (size_t i = 0; i < playButtons.size(); ++i)
        playButtons[i].onClick = [this, i] { playPart ((int) i + 1); };
    regenerateSelectionButton.setEnabled (false);

    for (size_t i = 0; i < dragButtons.size(); ++i)
        dragButtons[i].onDragStart = [this, name = partNames[(int) i]] { dragPartOut (name); };
    dragAllButton.onDragStart = [this] { dragAllOut(); };
    saveButton.onClick = [this] { saveClicked(); };

    setUpPianoRolls();

    startTimer (1000 / timerHz);
    refreshFromProcessor();
}

SorvelAudioProcessorEditor::~SorvelAudioProcessorEditor()
{
    stopTimer();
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
    addAndMakeVisible (statusLabel);

    setStandardColours (websiteButton, Theme::cyan);
    websiteButton.onClick = [] { juce::URL (websiteAddress).launchInDefaultBrowser(); };
    addAndMakeVisible (websiteButton);

    // The header's initial choices reach the processor asynchronously, as if the
    // user had made them: a new window always starts at F# minor, "Liquid DnB", 8 bars.
    keyBox.addItemList (keyNames, 1);
    keyBox.onChange = [this] { processorRef.setKey (keyBox.getSelectedId() + keyIdOffset); };
    keyBox.setSelectedId (initialKeyId, juce::sendNotificationAsync);
    addAndMakeVisible (keyBox);

    modeBox.addItem ("Minor", minorId);
    modeBox.addItem ("Major", 2);
    modeBox.onChange = [this] { processorRef.setMinor (modeBox.getSelectedId() == minorId); };
    modeBox.setSelectedId (minorId, juce::sendNotificationAsync);
    addAndMakeVisible (modeBox);

    styleBox.addItemList (processorRef.getStyleNames(), 1);
    styleBox.onChange = [this] { processorRef.setStyle (styleBox.getText()); };
    styleBox.setSelectedItemIndex (0, juce::sendNotificationAsync);
    addAndMakeVisible (styleBox);

    barsSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    barsSlider.setRange (2.0, 32.0, 2.0);
    barsSlider.setTextValueSuffix (" bars");
    barsSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 58, 24);
    barsSlider.setColour (juce::Slider::trackColourId, Theme::withAlpha (Theme::purple, 0.55f));
    barsSlider.setColour (juce::Slider::thumbColourId, Theme::purple);
    barsSlider.onValueChange = [this] { processorRef.setBars ((int) barsSlider.getValue()); };
    barsSlider.setValue (initialBars, juce::sendNotificationAsync);
    addAndMakeVisible (barsSlider);
}

void SorvelAudioProcessorEditor::setUpPartBox()
{
    partBox.addItemList (partNames, 1);
    partBox.setSelectedId (1, juce::dontSendNotification);
    partBox.setVisible (false);
}

void SorvelAudioProcessorEditor::setUpPartControls()
{
    for (size_t i = 0; i < partSelectButtons.size(); ++i)
    {
        auto& button = partSelectButtons[i];
        setTransparent (button);
        button.setTooltip (panelNames[(int) i] + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 click to select, Ctrl+click for multi-select")));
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
    addAndMakeVisible (historyBox);

    const auto soundNames = processorRef.getSoundNames();
    for (size_t i = 0; i < soundBoxes.size(); ++i)
    {
        auto& box = soundBoxes[i];
        box.addItemList (soundNames, 1);
        box.setSelectedId (processorRef.getTrackSound (partKind ((int) i)) + 1, juce::dontSendNotification);
        box.onChange = [this, i] { processorRef.setTrackSound (partKind ((int) i), soundBoxes[i].getSelectedId() - 1); };
        addAndMakeVisible (box);
    }

    for (size_t i = 0; i < volumeSliders.size(); ++i)
    {
        auto& slider = volumeSliders[i];
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setRange (0.0, 1.0, 0.01);
        // The text box shows and reads percentages.
        slider.textFromValueFunction = [] (double value) { return juce::String (juce::roundToInt (value * 100.0)); };
        slider.valueFromTextFunction = [] (const juce::String& text) { return text.getDoubleValue() / 100.0; };
        slider.setTextValueSuffix (" %");
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 48, 24);
        slider.setColour (juce::Slider::trackColourId, juce::Colour (0xff36415e));
        slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff0d1220));
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffb7c5ff));
        slider.setColour (juce::Slider::textBoxTextColourId, Theme::text);
        slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff202a46));
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
        slider.setValue (processorRef.getTrackVolume (partKind ((int) i)), juce::dontSendNotification);
        slider.onValueChange = [this, i] { processorRef.setTrackVolume (partKind ((int) i), (float) volumeSliders[i].getValue()); };
        addAndMakeVisible (slider);
    }
}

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
        playButtons[i].setButtonText ("PLAY " + panelNames[(int) i]);
        setStandardColours (playButtons[i], partButtonAccents[i]);
        addAndMakeVisible (playButtons[i]);
    }

    loopButton.setColour (juce::ToggleButton::textColourId, Theme::text);
    loopButton.setColour (juce::ToggleButton::tickColourId, Theme::green);
    loopButton.setToggleState (false, juce::dontSendNotification);
    loopButton.onClick = [this] { processorRef.setLoopEnabled (loopButton.getToggleState()); };
    addAndMakeVisible (loopButton);

    setUpDragButtons();
}

void SorvelAudioProcessorEditor::setUpDragButtons()
{
    for (size_t i = 0; i < dragButtons.size(); ++i)
    {
        dragButtons[i].setButtonText ("DRAG " + panelNames[(int) i]);
        setStandardColours (dragButtons[i], partButtonAccents[i]);
        addAndMakeVisible (dragButtons[i]);
    }

    setStandardColours (dragAllButton, Theme::purple);
    dragAllButton.setTooltip ("Drag all four parts out as one MIDI file, one named track each");
    addAndMakeVisible (dragAllButton);

    setStandardColours (saveButton, Theme::purple);
    saveButton.setTooltip ("Save the four parts and the combined file into a new folder");
    addAndMakeVisible (saveButton);
}

void SorvelAudioProcessorEditor::setUpPianoRolls()
{
    for (auto& roll : pianoRolls)
    {
        roll.onSelectionChanged = [this] { updateRegenerateSelectionButton(); };
        addChildComponent (roll);
    }
}

//==============================================================================
std::array<bool, 4> SorvelAudioProcessorEditor::shownPianoRolls (bool playingAll) const
{
    // While every part previews, all four rolls are shown; otherwise the selected parts'.
    if (playingAll)
        return { true, true, true, true };

    return selectedParts;
}

void SorvelAudioProcessorEditor::resized()
{
    // The arrangement below follows this reading, so the timer compares with it: a
    // preview of every part that starts and stops between two ticks (PLAY ALL, then a
    // stop elsewhere) would otherwise leave all four rolls shown.
    lastAllPlaying = isPlayingAll();
    const auto shown = shownPianoRolls (lastAllPlaying);
    const auto numShown = (int) std::count (shown.begin(), shown.end(), true);
    const auto layout = computeEditorLayout (getWidth(), getHeight(), numShown);

    subtitleLabel.setBounds (layout.subtitle);
    // Below 900 pixels the choosers start at the left edge, right where the subtitle
    // would be; the banner already names the product there.
    subtitleLabel.setVisible (layout.subtitle.getRight() <= layout.keyBox.getX());
    statusLabel.setBounds (layout.status);
    keyBox.setBounds (layout.keyBox);
    modeBox.setBounds (layout.modeBox);
    styleBox.setBounds (layout.styleBox);
    barsSlider.setBounds (layout.barsSlider);
    websiteButton.setBounds (layout.website);
    partBox.setBounds ({});

    for (size_t i = 0; i < 4; ++i)
    {
        partSelectButtons[i].setBounds (layout.panels[i]);
        soundBoxes[i].setBounds (layout.soundBoxes[i]);
        volumeSliders[i].setBounds (layout.volumeSliders[i]);
        playButtons[i].setBounds (layout.playButtons[i]);
        dragButtons[i].setBounds (layout.dragButtons[i]);
    }

    dragAllButton.setBounds (layout.dragAll);
    saveButton.setBounds (layout.save);

    generateAllButton.setBounds (layout.generateAll);
    loopButton.setBounds (layout.loop);
    generateCurrentButton.setBounds (layout.generateCurrent);
    regenerateSelectionButton.setBounds (layout.regenerateSelection);
    playAllButton.setBounds (layout.playAll);
    previousButton.setBounds (layout.previous);
    nextButton.setBounds (layout.next);
    historyBox.setBounds (layout.history);

    size_t cell = 0;
    for (size_t i = 0; i < pianoRolls.size(); ++i)
    {
        if (shown[i])
            pianoRolls[i].setBounds (layout.rollCells[cell++]);

        pianoRolls[i].setVisible (shown[i]);
    }
}

//==============================================================================
void SorvelAudioProcessorEditor::timerCallback()
{
    const auto playing = processorRef.isPlaying();
    const auto track = processorRef.getPlayTrack();
    const auto all = playing && track == TrackKind::All;
    const auto position = playing ? processorRef.getPlayStep() : -1.0f;

    for (size_t i = 0; i < pianoRolls.size(); ++i)
    {
        const auto follows = playing && (all || track == partKind ((int) i));
        pianoRolls[i].setPlayhead (follows ? position : -1.0f);
    }

    updatePlayButtons();

    if (all != lastAllPlaying)
        resized();   // also notes the new state in lastAllPlaying
}

juce::AudioProcessorEditor* createQuillfoldEditor (SorvelAudioProcessor& processor)
{
    return new SorvelAudioProcessorEditor (processor);
}

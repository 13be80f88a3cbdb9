// The preview's host switches in the tools strip, HOST SYNC and MIDI OUT; CAPTURE,
// which records the chords the user plays in while the host's transport runs; and
// KEYS, with the chooser of its map, which makes the notes played in play the idea.
// The processor holds them all; the editor shows what it holds.

#include "editor/HostParameterControls.h"
#include "editor/PluginEditor.h"

#include "editor/Theme.h"
#include "processor/PluginProcessor.h"

namespace
{
    void setSwitchColours (juce::ToggleButton& button)
    {
        button.setColour (juce::ToggleButton::textColourId, Theme::text);
        button.setColour (juce::ToggleButton::tickColourId, Theme::green);
    }

    // "Chords on channel 1, Melody 2, ..., Drums 10": each part's channel on MIDI OUT.
    juce::String partChannels()
    {
        juce::StringArray channels;
        for (const auto& info : partTable)
            channels.add (juce::String (info.name) + (channels.isEmpty() ? " on channel " : " ") + juce::String (info.midiChannel));
        return channels.joinIntoString (", ");
    }

    const juce::String keysTooltip { "Play the idea from a MIDI keyboard: the white keys from C3 (48) to B4 (71) play chords, "
                                     "a black key the chord of the white key below it in its first colour; below C3 a key plays "
                                     "a bass note through the bass's sound, from C5 (72) a melody note through the melody's" };
    const juce::String keyMapTooltip { "The chords the keys play: Idea, the idea's chords in the order they first appear from C3 "
                                       "(again an octave up when there are fewer than fourteen); Scale, I to VII on C3 to B3 "
                                       "and again on C4 to B4" };

    // Where the map puts the chords, for the status line.
    juce::String keyMapText (KeyMapKind kind)
    {
        return kind == KeyMapKind::Scale ? "the scale's chords, I to VII from C3 and again from C4" : "the idea's chords from C3";
    }
}

void SorvelAudioProcessorEditor::setUpHostSwitches()
{
    setSwitchColours (hostSyncButton);
    hostSyncButton.setTooltip ("Play the preview at the host's tempo, locked to its transport");
    hostSyncButton.onClick = [this] { hostSyncClicked(); };
    addAndMakeVisible (hostSyncButton);

    setSwitchColours (midiOutButton);
    midiOutButton.setTooltip ("Send the preview's notes to the host: " + partChannels());
    midiOutButton.onClick = [this] { midiOutClicked(); };
    addAndMakeVisible (midiOutButton);

    captureButton.setClickingTogglesState (true);
    captureButton.setColour (juce::TextButton::buttonColourId, Theme::button);
    captureButton.setColour (juce::TextButton::buttonOnColourId, Theme::withAlpha (Theme::pink, 0.85f));
    captureButton.setColour (juce::TextButton::textColourOffId, Theme::text);
    captureButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    captureButton.setTooltip ("Record the chords you play into the plug-in from the next bar line (needs HOST SYNC)");
    captureButton.onClick = [this] { captureClicked(); };
    addAndMakeVisible (captureButton);

    setSwitchColours (keysButton);
    keysButton.setTooltip (keysTooltip);
    keysButton.onClick = [this] { keysClicked(); };
    addAndMakeVisible (keysButton);

    for (const auto kind : { KeyMapKind::Idea, KeyMapKind::Scale })
        keyMapBox.addItem (keyMapKindName (kind), static_cast<int> (kind) + 1);
    keyMapBox.setTooltip (keyMapTooltip);
    keyMapBox.onChange = [this] { keyMapChosen(); };
    addAndMakeVisible (keyMapBox);

    // Shown while KEYS is on (resized).
    addChildComponent (keyboardStrip);

    showHostSwitches();
}

void SorvelAudioProcessorEditor::hostSyncClicked()
{
    const auto on = hostSyncButton.getToggleState();

    // CAPTURE needs the host's transport: it ends with the sync that drives it.
    if (! on && processorRef.isCapture())
        processorRef.setCapture (false);

    processorRef.setHostSync (on);
    showHostSwitches();
    setStatus (on ? "HOST SYNC on: the preview follows the host's tempo and transport"
                  : "HOST SYNC off: the preview plays at its own tempo");
}

void SorvelAudioProcessorEditor::midiOutClicked()
{
    const auto on = midiOutButton.getToggleState();
    processorRef.setMidiOut (on);
    showHostSwitches();
    setStatus (on ? "MIDI OUT on: the preview's notes go to the host, each part on its own channel"
                  : "MIDI OUT off: the preview plays its own sounds");
}

void SorvelAudioProcessorEditor::captureClicked()
{
    processorRef.setCapture (captureButton.getToggleState());

    // The button shows what the processor did, which may be less than was asked.
    const auto capturing = processorRef.isCapture();
    captureButton.setToggleState (capturing, juce::dontSendNotification);
    lastCapturing = capturing;
    lastCaptureMessage = processorRef.getCaptureMessage();

    if (lastCaptureMessage.isNotEmpty())
        setStatus (lastCaptureMessage);
    else
        setStatus (capturing ? "CAPTURE on: play the chords into the plug-in while the host plays"
                             : "CAPTURE off");
}

// KEYS shows or hides the keyboard strip, and with it the first roll's height.
void SorvelAudioProcessorEditor::keysClicked()
{
    const auto on = keysButton.getToggleState();
    hostParameterControls::asGesture (processorRef, HostParameter::keys, [this, on] { processorRef.setKeys (on); });
    showHostSwitches();
    resized();
    followKeys();
    setStatus (on ? "KEYS on: the keyboard plays " + keyMapText (processorRef.getKeyMap())
                  : juce::String ("KEYS off: the keyboard no longer plays the idea"));
}

void SorvelAudioProcessorEditor::keyMapChosen()
{
    const auto kind = keyMapBox.getSelectedId() - 1 == static_cast<int> (KeyMapKind::Scale) ? KeyMapKind::Scale : KeyMapKind::Idea;
    processorRef.setKeyMap (kind);
    followKeys();
    setStatus (juce::String ("Keys map: ") + keyMapKindName (kind) + ", " + keyMapText (kind));
}

// The switches as the processor holds them: on opening, after a click and after a restore.
void SorvelAudioProcessorEditor::showHostSwitches()
{
    hostSyncButton.setToggleState (processorRef.isHostSync(), juce::dontSendNotification);
    midiOutButton.setToggleState (processorRef.isMidiOut(), juce::dontSendNotification);
    captureButton.setEnabled (processorRef.isHostSync());
    captureButton.setToggleState (processorRef.isCapture(), juce::dontSendNotification);
    keysButton.setToggleState (processorRef.isKeys(), juce::dontSendNotification);
    keyMapBox.setSelectedId (static_cast<int> (processorRef.getKeyMap()) + 1, juce::dontSendNotification);
}

// On every timer tick: CAPTURE turns itself off when its recording ends, and the
// processor's sentence about it changes as it waits, records and finishes. A new
// sentence goes to the status line while capturing and once more as it ends;
// the same sentence is not shown again over another command's status.
void SorvelAudioProcessorEditor::followCapture()
{
    const auto capturing = processorRef.isCapture();
    if (captureButton.getToggleState() != capturing)
        captureButton.setToggleState (capturing, juce::dontSendNotification);

    if (capturing || lastCapturing)
    {
        const auto message = processorRef.getCaptureMessage();
        if (message.isNotEmpty() && message != lastCaptureMessage)
            setStatus (message);
        lastCaptureMessage = message;
    }

    lastCapturing = capturing;
}

// The preview's host switches in the tools strip, HOST SYNC and MIDI OUT, and
// CAPTURE, which records the chords the user plays in while the host's
// transport runs. The processor holds all three; the editor shows what it holds.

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

// The switches as the processor holds them: on opening, after a click and after a restore.
void SorvelAudioProcessorEditor::showHostSwitches()
{
    hostSyncButton.setToggleState (processorRef.isHostSync(), juce::dontSendNotification);
    midiOutButton.setToggleState (processorRef.isMidiOut(), juce::dontSendNotification);
    captureButton.setEnabled (processorRef.isHostSync());
    captureButton.setToggleState (processorRef.isCapture(), juce::dontSendNotification);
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

// The VOICING chooser and VOICE on the tools strip's caption row: how the processor
// voices new chords, and voicing the current ones as one history entry.

#include "editor/PluginEditor.h"

#include "editor/Theme.h"
#include "processor/PluginProcessor.h"

void SorvelAudioProcessorEditor::setUpVoicing()
{
    voicingBox.addItemList (chordVoicingNames(), 1);
    // A ComboBox uses id 0 for no selection, so an item's id is the voicing's value plus 1. It is
    // set without notification and before onChange exists, so setting up the box does not write
    // the voicing back.
    voicingBox.setSelectedId (static_cast<int> (processorRef.getVoicing()) + 1, juce::dontSendNotification);
    voicingBox.setTooltip ("How chords are voiced: new chords take it; VOICE voices the current ones");
    // Takes the offset off again: id 1 is index 0.
    voicingBox.onChange = [this] { processorRef.setVoicing (chordVoicingFromIndex (voicingBox.getSelectedId() - 1)); };
    addAndMakeVisible (voicingBox);

    voiceButton.setColour (juce::TextButton::buttonColourId, Theme::button);
    voiceButton.setColour (juce::TextButton::textColourOffId, Theme::text);
    voiceButton.setTooltip ("Voice the current chords as VOICING says; the arpeggio follows unless it is locked");
    voiceButton.onClick = [this] { voiceClicked(); };
    addAndMakeVisible (voiceButton);
}

void SorvelAudioProcessorEditor::voiceClicked()
{
    const auto voicing = processorRef.getVoicing();

    // On false only the status line changes: AsGenerated asks for a choice, any other voicing is
    // reported as already in place, and the refresh is skipped.
    if (! processorRef.voiceChords())
    {
        setStatus (voicing == ChordVoicing::AsGenerated ? "Choose a VOICING to voice the chords with"
                                                        : "The chords are voiced " + chordVoicingNames()[(int) voicing] + " already");
        return;
    }

    // The remark on the arpeggio is left out while that part is locked.
    setStatus ("Voiced the chords " + chordVoicingNames()[(int) voicing]
               + (processorRef.isPartLocked (TrackKind::Arp) ? juce::String() : "; the arpeggio follows them"));
    refreshFromProcessor();
}

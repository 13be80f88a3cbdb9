// While KEYS is on, 30 times a second: the keyboard strip under the first roll names the
// chord each chord key plays now (the map follows the idea) and lights the keys held, and
// the Chords roll lights the idea's chord that the latest chord key held plays.

#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

void SorvelAudioProcessorEditor::followKeys()
{
    auto& chordsRoll = pianoRolls[(size_t) partIndex (Part::Chords)];

    // The host's automation of "Keys" turns the switch, and the strip, with it.
    if (keysButton.getToggleState() != processorRef.isKeys())
    {
        keysButton.setToggleState (processorRef.isKeys(), juce::dontSendNotification);
        resized();
    }

    if (! processorRef.isKeys())
    {
        chordsRoll.setKeysChord (-1);
        return;
    }

    keyboardStrip.setChordNames (processorRef.getKeyChordNames());
    keyboardStrip.setHeldKeys (processorRef.getHeldKeys());

    // The roll's chord names are the idea's chords, one each, in order.
    const auto key = keyboardStrip.latestChordKey();
    chordsRoll.setKeysChord (key < 0 ? -1 : processorRef.getKeyIdeaChord (key));
}

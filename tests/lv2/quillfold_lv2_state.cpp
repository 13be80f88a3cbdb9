// Prints the plug-in state the scripted LV2 host restores: the text JUCE's LV2 wrapper
// stores under its StateString key (the saved idea in juce::MemoryBlock's base-64 form).
//
// The idea is two bars of one bass note a quarter note long at the start of each bar,
// so that every bar line of the song is heard as one note's start; HOST SYNC is on,
// and MIDI OUT too when the argument `midi-out` is given.

#include "session/SavedIdea.h"

#include <iostream>

int main (int argc, char** argv)
{
    const bool midiOut = argc > 1 && juce::String (argv[1]) == "midi-out";

    MusicalState state;
    state.bars = 2;
    state.bass = { { 45, 0, 4, 100 }, { 45, 16, 4, 100 } };

    SavedIdea idea;
    idea.state = state;
    idea.history = { { state, "Bar lines" } };
    idea.hostSync = true;
    idea.midiOut = midiOut;

    std::cout << SavedIdeaFormat::write (idea).toBase64Encoding() << std::endl;
    return 0;
}

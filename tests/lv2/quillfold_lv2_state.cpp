// Prints the plug-in state the scripted LV2 host restores: the text JUCE's LV2 wrapper
// stores under its StateString key (the saved idea in juce::MemoryBlock's base-64 form).
//
// The idea is two bars of one bass note a quarter note long at the start of each bar,
// so that every bar line of the song is heard as one note's start; HOST SYNC is on,
// and MIDI OUT too when the argument `midi-out` is given. With `keys`, the idea's chords are
// C major and A minor, a bar each, and KEYS and MIDI OUT are on, HOST SYNC off.

#include "session/SavedIdea.h"

#include <iostream>

int main (int argc, char** argv)
{
    const auto mode = argc > 1 ? juce::String (argv[1]) : juce::String();
    const bool keys = mode == "keys";

    MusicalState state;
    state.bars = 2;
    state.bass = { { 45, 0, 4, 100 }, { 45, 16, 4, 100 } };
    if (keys)
        state.chords = { { 60, { 60, 64, 67 }, 0, 16 }, { 57, { 57, 60, 64 }, 16, 16 } };

    SavedIdea idea;
    idea.state = state;
    idea.history = { { state, "Bar lines" } };
    idea.hostSync = ! keys;
    idea.midiOut = keys || mode == "midi-out";
    idea.keys = keys;

    std::cout << SavedIdeaFormat::write (idea).toBase64Encoding() << std::endl;
    return 0;
}
